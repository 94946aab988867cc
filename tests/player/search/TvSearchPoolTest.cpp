// The overlay's helper threads: every part of a job runs, a helper that
// stops in the middle of a part does not hold the caller (the caller runs
// that part itself and its copy stands), and the threads stop at the end.
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "player/search/TvSearchPool.h"

namespace player::test {
namespace {

TEST(TvSearchPool, EveryPartOfEveryJobRuns) {
  TvSearchPool pool(3);
  for (std::size_t parts : {1u, 2u, 7u, 100u}) {
    auto results = std::make_shared<std::vector<std::vector<std::size_t>>>(2, std::vector<std::size_t>(parts, 0));
    auto work = std::make_shared<const TvSearchPool::Work>(
        [results](std::size_t part, int copy) { (*results)[std::size_t(copy)][part] = part * part + 1; });
    std::vector<int> copy;
    pool.Run(parts, work, copy);
    ASSERT_EQ(copy.size(), parts);
    for (std::size_t part = 0; part < parts; ++part)
      EXPECT_EQ((*results)[std::size_t(copy[part])][part], part * part + 1) << parts << " parts, part " << part;
  }
}

TEST(TvSearchPool, APartAHelperIsStuckInIsRunByTheCaller) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto stuck = std::make_shared<std::atomic<int>>(-1);
  auto results = std::make_shared<std::vector<std::vector<int>>>(2, std::vector<int>(64, 0));
  const std::thread::id caller = std::this_thread::get_id();
  {
    TvSearchPool pool(3);
    auto work = std::make_shared<const TvSearchPool::Work>([=](std::size_t part, int copy) {
      if (std::this_thread::get_id() != caller) {
        int none = -1;
        // The first part a helper takes stays unfinished until the caller is back.
        if (stuck->compare_exchange_strong(none, int(part)))
          while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      } else if (copy == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // time for the helpers to wake
      }
      (*results)[std::size_t(copy)][part] = int(part) + 1;
    });
    std::vector<int> copy;
    pool.Run(64, work, copy);  // returns although a helper is stuck
    for (std::size_t part = 0; part < 64; ++part)
      EXPECT_EQ((*results)[std::size_t(copy[part])][part], int(part) + 1) << part;
    if (stuck->load() >= 0) {
      EXPECT_EQ(copy[std::size_t(stuck->load())], 1);
      EXPECT_FALSE(pool.Idle());
    }
    release->store(true);
    pool.WaitIdle();
    EXPECT_TRUE(pool.Idle());
  }  // the helpers stop and are joined here
}

}  // namespace
}  // namespace player::test
