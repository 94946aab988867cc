#pragma once
// Helper threads started once that share the work of one search: the work
// is cut into numbered parts, and the calling thread and every helper take
// the next part left until none are. Nothing here makes the caller wait on
// a thread the system does not run: a helper slow to wake takes no part,
// and a part a helper is slow to finish is run again by the caller, in a
// second copy, and whichever copy ends first stands. A helper may thus
// still be inside the work after Run returned: the work owns what it
// writes, and the data it reads stays until Idle(). The threads stop and
// are joined when the pool goes.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace player {

class TvSearchPool {
 public:
  // work(part, copy): copy 0 is the part's first run, copy 1 the caller's
  // own run of a part a helper had not finished in time.
  using Work = std::function<void(std::size_t part, int copy)>;

  // Up to `helpers` threads beside the caller (fewer when the system
  // refuses more).
  explicit TvSearchPool(unsigned helpers);
  ~TvSearchPool();
  TvSearchPool(const TvSearchPool&) = delete;
  TvSearchPool& operator=(const TvSearchPool&) = delete;

  unsigned helpers() const { return unsigned(threads_.size()); }
  // Runs every part in [0, parts); copy[part] tells which copy's result
  // stands. One caller at a time.
  void Run(std::size_t parts, std::shared_ptr<const Work> work, std::vector<int>& copy);
  // No helper is inside a work: what the parts read may change.
  bool Idle() const { return busy_.load() == 0; }
  void WaitIdle() const;

 private:
  struct Job;
  void Help();
  // Takes and runs parts of the job until none is left; returns how many
  // it ran.
  static std::size_t Drain(Job& job);

  std::mutex mutex_;             // guards job_ and the count in busy_
  std::shared_ptr<Job> job_;     // the job being run, while Run runs
  std::atomic<int> wake_{0};     // changes when there is a job, or the stop
  std::atomic<int> busy_{0};     // helpers holding a job
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace player
