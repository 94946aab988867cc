#include "player/search/TvSearchPool.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/basic/Threads.h"

namespace player {

namespace {

using Clock = std::chrono::steady_clock;

// What became of a part.
enum PartState : int { kRunning = 0, kDone = 1, kDoneAgain = 2 };

// How long the caller, out of parts, waits for the helpers' parts before
// running them itself: twice its own time for a part, and no less than this.
constexpr auto kLeastWait = std::chrono::microseconds(50);

}  // namespace

struct TvSearchPool::Job {
  std::shared_ptr<const Work> work;
  std::size_t parts = 0;
  std::atomic<std::size_t> next{0};
  std::unique_ptr<std::atomic<int>[]> state;  // a PartState per part
};

TvSearchPool::TvSearchPool(unsigned helpers) {
  threads_.reserve(helpers);
  // When the system refuses one, the threads already running do the work
  // with the caller.
  for (unsigned k = 0; k < helpers; ++k) {
    std::thread helper;
    if (!platform::TryStartThread(helper, [this] { Help(); })) break;
    threads_.push_back(std::move(helper));
  }
}

TvSearchPool::~TvSearchPool() {
  stop_.store(true);
  wake_.fetch_add(1);
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TvSearchPool::WaitIdle() const {
  while (!Idle()) std::this_thread::yield();
}

std::size_t TvSearchPool::Drain(Job& job) {
  std::size_t ran = 0;
  for (;;) {
    const std::size_t part = job.next.fetch_add(1);
    if (part >= job.parts) return ran;
    (*job.work)(part, 0);
    int running = kRunning;
    job.state[part].compare_exchange_strong(running, kDone);
    ++ran;
  }
}

void TvSearchPool::Run(std::size_t parts, std::shared_ptr<const Work> work, std::vector<int>& copy) {
  copy.assign(parts, 0);
  if (parts == 0) return;
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  job->parts = parts;
  job->state = std::make_unique<std::atomic<int>[]>(parts);
  for (std::size_t part = 0; part < parts; ++part) job->state[part].store(kRunning);
  const bool helped = parts > 1 && !threads_.empty();
  if (helped) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
    }
    wake_.fetch_add(1);
    wake_.notify_all();
  }
  const Clock::time_point start = Clock::now();
  const std::size_t ran = Drain(*job);
  if (helped) {
    // The parts still running are short: waiting awake for them costs less
    // than being woken, which an idle core can be slow to do.
    const Clock::time_point end = Clock::now();
    const Clock::duration own = ran > 0 ? (end - start) / Clock::rep(ran) : Clock::duration::zero();
    const Clock::time_point deadline = end + std::max<Clock::duration>(2 * own, kLeastWait);
    for (std::size_t part = 0; part < parts; ++part) {
      while (job->state[part].load() == kRunning && Clock::now() < deadline) {
      }
      if (job->state[part].load() != kRunning) continue;
      (*job->work)(part, 1);
      int running = kRunning;
      job->state[part].compare_exchange_strong(running, kDoneAgain);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    job_.reset();
  }
  for (std::size_t part = 0; part < parts; ++part) copy[part] = job->state[part].load() == kDone ? 0 : 1;
}

void TvSearchPool::Help() {
  // From the value the pool began with: a job or the stop may come before
  // the thread first runs.
  int seen = 0;
  for (;;) {
    wake_.wait(seen);
    seen = wake_.load();
    if (stop_.load()) return;
    std::shared_ptr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job = job_;
      if (job) busy_.fetch_add(1);
    }
    if (!job) continue;
    Drain(*job);
    job.reset();  // the work's data may go with it, before the pool is idle
    busy_.fetch_sub(1);
  }
}

}  // namespace player
