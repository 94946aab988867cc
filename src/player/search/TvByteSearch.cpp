#include "player/search/TvByteSearch.h"

#include <cstring>
#include <string>
#if defined(__x86_64__)
#include <immintrin.h>
#define TUNORA_X86 1
#endif

namespace player::tvpacked {

namespace {

// A few bytes compared in place: a library call per place costs more.
inline bool Same(const char* a, const char* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

// The rest place by place: the next one holding the first byte, then the others.
std::size_t FindPlain(const char* b, std::size_t last, std::string_view needle, std::size_t k) {
  while (k <= last) {
    const auto* at = static_cast<const char*>(std::memchr(b + k, needle[0], last - k + 1));
    if (!at) break;
    k = std::size_t(at - b);
    if (Same(at + 1, needle.data() + 1, needle.size() - 1)) return k;
    ++k;
  }
  return std::string::npos;
}

#ifdef TUNORA_X86
// Width places at once: those holding the needle's first byte with its last
// byte n - 1 further on; the bytes between are compared only there. Both
// loads stay within the text and the bytes readable after it.
__attribute__((target("sse2"))) std::size_t Find16(const char* b, std::size_t size, std::string_view needle,
                                                    std::size_t k, std::size_t readable) {
  const std::size_t n = needle.size(), last = size - n;
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i end = _mm_set1_epi8(needle[n - 1]);
  for (; k <= last && k + n + 15 <= size + readable; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + n - 1));
    auto places = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(there, end))));
    if (last - k < 15) places &= (2u << (last - k)) - 1;  // a needle past the text's end is no match
    for (; places != 0; places &= places - 1) {
      const std::size_t at = k + std::size_t(__builtin_ctz(places));
      if (Same(b + at + 1, needle.data() + 1, n - 2)) return at;
    }
  }
  return FindPlain(b, last, needle, k);
}

__attribute__((target("avx2"))) std::size_t Find32(const char* b, std::size_t size, std::string_view needle,
                                                    std::size_t k, std::size_t readable) {
  const std::size_t n = needle.size(), last = size - n;
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i end = _mm256_set1_epi8(needle[n - 1]);
  for (; k <= last && k + n + 31 <= size + readable; k += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k));
    const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + k + n - 1));
    auto places = unsigned(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(here, first), _mm256_cmpeq_epi8(there, end))));
    if (last - k < 31) places &= (2u << (last - k)) - 1;
    for (; places != 0; places &= places - 1) {
      const std::size_t at = k + std::size_t(__builtin_ctz(places));
      if (Same(b + at + 1, needle.data() + 1, n - 2)) return at;
    }
  }
  return Find16(b, size, needle, k, readable);
}

using FindWide = std::size_t (*)(const char*, std::size_t, std::string_view, std::size_t, std::size_t);
const FindWide kFindWide = [] {
  __builtin_cpu_init();  // this runs before main
  return __builtin_cpu_supports("avx2") ? Find32 : Find16;
}();
#endif

}  // namespace

std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t from, std::size_t readable) {
  const std::size_t n = needle.size(), size = text.size();
  if (n == 0) return from <= size ? from : std::string::npos;
  if (from > size || size - from < n) return std::string::npos;
  const char* b = text.data();
  if (n == 1) {
    const void* at = std::memchr(b + from, needle[0], size - from);
    return at ? std::size_t(static_cast<const char*>(at) - b) : std::string::npos;
  }
#ifdef TUNORA_X86
  return kFindWide(b, size, needle, from, readable);
#else
  (void)readable;
  return FindPlain(b, size - n, needle, from);
#endif
}

}  // namespace player::tvpacked
