// Work cut into parts: every part runs once, on threads or, when the system
// refuses threads, on the caller; a failure comes back to the caller once
// every part has ended; no parts means no work.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "platform/basic/Threads.h"

namespace {

struct RefusedThreads {
  explicit RefusedThreads(bool refuse) { platform::threads::RefuseStarts(refuse); }
  ~RefusedThreads() { platform::threads::RefuseStarts(false); }
};

TEST(RunParts, EveryPartRunsOnceWhetherOrNotThreadsStart) {
  for (const bool refused : {false, true}) {
    for (const std::size_t parts : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(8)}) {
      SCOPED_TRACE(testing::Message() << parts << " parts, threads " << (refused ? "refused" : "started"));
      RefusedThreads threads(refused);
      std::vector<std::atomic<int>> runs(parts + 1);
      platform::RunParts(parts, [&](std::size_t part) { runs.at(part).fetch_add(1); });
      for (std::size_t part = 0; part <= parts; ++part) EXPECT_EQ(runs[part].load(), part < parts ? 1 : 0) << part;
      EXPECT_EQ(platform::threads::RefusedStarts(), refused && parts > 0 ? int(parts) - 1 : 0);
    }
  }
}

TEST(RunParts, AFailureIsThrownOnceEveryPartHasEnded) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "threads refused" : "threads started");
    RefusedThreads threads(refused);
    std::atomic<int> ended{0};
    EXPECT_THROW(platform::RunParts(4,
                                    [&](std::size_t part) {
                                      ended.fetch_add(1);
                                      if (part == 2) throw std::runtime_error("part 2");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 4);
  }
  // No parts: a body that would throw never runs.
  EXPECT_NO_THROW(platform::RunParts(0, [](std::size_t) { throw std::runtime_error("ran"); }));
}

}  // namespace
