#pragma once
// SQLite's orders of two values, as the song list's reads compare title keys
// and codes outside SQLite: BINARY (and a blob's) bytes as memcmp compares
// them, the shorter first when one begins the other; NOCASE the same with
// ASCII letters folded. Negative, zero or positive.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/basic/AsciiCase.h"

namespace player::tvorder {

inline int CompareBytes(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

inline int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    const auto x = static_cast<unsigned char>(platform::AsciiLower(a[k]));
    const auto y = static_cast<unsigned char>(platform::AsciiLower(b[k]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace player::tvorder
