#pragma once
// Where a typed text first stands in one song's packed search text
// (TvPackedText.h): the overlay's index reads every candidate song this way,
// sixteen places at a time where the processor compares sixteen bytes at once.
#include <cstddef>
#include <string_view>

namespace player::tvpacked {

// The first place at or after `from` where needle starts inside text, or
// npos. `readable` more bytes lie after the text (the next songs' texts):
// they may be read, never matched.
std::size_t FindFrom(std::string_view text, std::string_view needle, std::size_t from, std::size_t readable);

}  // namespace player::tvpacked
