#include "platform/basic/Threads.h"

#include <atomic>

namespace platform::threads {
namespace {

std::atomic<bool> refusing{false};
std::atomic<int> refused{0};

}  // namespace

void RefuseStarts(bool refuse) {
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
