#include "platform/basic/LargePages.h"

#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

#ifdef __linux__
namespace {

// Gives the advice to the whole pages of `unit` bytes that lie within
// [data, data + bytes). Advice only: a refusal leaves the buffer as it was.
// False when the system refused the advice.
bool AdviseWholePages(const void* data, std::size_t bytes, std::uintptr_t unit, int advice) {
  const auto from = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (from + unit - 1) & ~(unit - 1);
  const std::uintptr_t end = (from + bytes) & ~(unit - 1);
  return !(data && end > begin) || madvise(reinterpret_cast<void*>(begin), end - begin, advice) == 0;
}

}  // namespace
#endif

void AdviseLargePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  AdviseWholePages(data, bytes, std::uintptr_t(2) << 20, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

bool CommitPages(const void* data, std::size_t bytes) {
#if defined(__linux__)
  // Linux 5.14 and later; an older kernel refuses the advice.
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  return AdviseWholePages(data, bytes, 4096, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
  return false;
#endif
}

}  // namespace platform
