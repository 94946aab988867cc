#include "platform/basic/LargePages.h"

#include <cstdint>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace platform {

void AdviseLargePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  const auto from = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (from + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t end = (from + bytes) & ~(kLargePage - 1);
  // Advice only: a refusal leaves the buffer as it was.
  if (data && end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void CommitPages(const void* data, std::size_t bytes) {
#if defined(__linux__)
  // Linux 5.14 and later; an older kernel refuses the advice.
#ifndef MADV_POPULATE_WRITE
  constexpr int MADV_POPULATE_WRITE = 23;
#endif
  constexpr std::uintptr_t kPage = 4096;
  const auto from = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t begin = (from + kPage - 1) & ~(kPage - 1);
  const std::uintptr_t end = (from + bytes) & ~(kPage - 1);
  if (data && end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace platform
