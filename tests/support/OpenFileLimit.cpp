/*
 * Lowers this process's open-file limit for one test and puts the saved limits back in the
 * destructor; OpenDescriptors counts the entries of /proc/self/fd.
 */
#include "support/OpenFileLimit.h"

#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace tunora::test {

LoweredOpenFileLimit::LoweredOpenFileLimit(rlim_t files) {
  ::getrlimit(RLIMIT_NOFILE, &saved_);
  // Soft and hard are both capped at the old hard limit: files 64 under a hard limit of 4096 gives
  // 64/64, files 10000 gives 4096/4096.
  const rlimit lowered{std::min(files, saved_.rlim_max), std::min(files, saved_.rlim_max)};
  EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
}

LoweredOpenFileLimit::~LoweredOpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

int LoweredOpenFileLimit::OpenDescriptors() {
  return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

}  // namespace tunora::test
