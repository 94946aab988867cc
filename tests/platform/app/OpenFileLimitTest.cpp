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

}  // namespace
