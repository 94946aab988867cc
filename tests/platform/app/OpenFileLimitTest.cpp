#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/app/OpenFileLimit.h"

namespace {

// A session's soft limit of 1,024 below a larger hard limit is raised to the
// hard one; a soft limit already at the hard one stays.
TEST(OpenFileLimit, TheSoftLimitIsRaisedToTheHardOne) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max <= 1024) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  const rlimit desktop{1024, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
  EXPECT_TRUE(platform::RaiseOpenFileLimit());
  rlimit now{};
  ::getrlimit(RLIMIT_NOFILE, &now);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  EXPECT_TRUE(platform::RaiseOpenFileLimit());
  ::getrlimit(RLIMIT_NOFILE, &now);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

// A program run and waited for (ffmpeg making the demo songs) begins with
// the limit the session gave, while this program keeps the raised one.
TEST(OpenFileLimit, AProgramStartedGetsTheLimitThisProgramStartedWith) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max <= 1024) GTEST_SKIP() << "the hard limit leaves nothing to raise";
  const rlimit desktop{1024, saved.rlim_max};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
  ASSERT_TRUE(platform::RaiseOpenFileLimit());
  QProcess shell;
  platform::StartWithStartingOpenFileLimit(shell);
  shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -Sn; ulimit -Hn")});
  ASSERT_TRUE(shell.waitForFinished(-1));
  EXPECT_EQ(shell.readAllStandardOutput().split('\n').mid(0, 2),
            (QList<QByteArray>{"1024", QByteArray::number(qulonglong(saved.rlim_max))}));
  rlimit now{};
  ::getrlimit(RLIMIT_NOFILE, &now);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &saved);
}

}  // namespace
