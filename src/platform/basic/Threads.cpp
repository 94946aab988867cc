/*
 * Counts the cores this process may run on, lowers the calling thread's niceness, and keeps a
 * process-wide switch that refuses and counts thread starts.
 */
#include "platform/basic/Threads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

unsigned UsableCores() {
  // std::thread::hardware_concurrency counts the machine's cores, pinned or not.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(CPU_COUNT(&set), 1));
  // Used only when the affinity mask cannot be read; hardware_concurrency may answer 0, hence the
  // floor of 1.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace platform

namespace platform::threads {
namespace {

std::atomic<bool> refusing{false};
std::atomic<int> refused{0};

constexpr int kLowestPriority = 19;  // the highest niceness

}  // namespace

void LowerThisThread(int steps) {
  const auto self = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int now = ::getpriority(PRIO_PROCESS, self);
  // -1 is a valid niceness, so only a set errno marks a failure.
  if (now == -1 && errno != 0) return;
  ::setpriority(PRIO_PROCESS, self, std::min(now + steps, kLowestPriority));
}

void RefuseStarts(bool refuse) {
  // The count restarts at each call, turning refusal on or off.
  refused.store(0);
  refusing.store(refuse);
}

int RefusedStarts() { return refused.load(); }

bool StartRefused() {
  if (!refusing.load(std::memory_order_relaxed)) return false;
  refused.fetch_add(1);
  return true;
}

}  // namespace platform::threads
