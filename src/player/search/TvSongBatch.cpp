/*
 * Stores rows of text cells in one byte string, each cell prefixed by its length, with an offset
 * per row into that string.
 */
#include "player/search/TvSongBatch.h"

#include <algorithm>
#include <vector>

#include "platform/basic/LargePages.h"

namespace player {

void TvSongBatch::Reserve(std::size_t rows, std::size_t cellBytes, std::size_t writtenBytes) {
  rows_.reserve(rows);
  cells_.reserve(cellBytes != 0 ? cellBytes : rows * 128);
  platform::CommitPages(rows_.data() + rows_.size(), (rows_.capacity() - rows_.size()) * sizeof(std::uint32_t));
  const std::size_t written = std::min(writtenBytes, cells_.capacity());
  if (written > cells_.size()) platform::CommitPages(cells_.data() + cells_.size(), written - cells_.size());
}

void TvSongBatch::PutCell(std::string_view cell) {
  std::size_t length = cell.size();
  // Length in seven-bit groups, low first, high bit set on all but the last: 300 is written as
  // 0xAC then 0x02.
  while (length >= 0x80) {
    cells_.push_back(char(0x80 | (length & 0x7F)));
    length >>= 7;
  }
  cells_.push_back(char(length));
  cells_.append(cell);
}

TvSongBatch::Cells TvSongBatch::CellsOf(std::size_t row) const {
  Cells cells;
  const char* at = cells_.data() + rows_[row];
  for (std::string_view& cell : cells) {
    std::size_t length = 0;
    // Reads each length back as PutCell wrote it, for each of the row's fixed number of cells.
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(*at++);
      length |= std::size_t(byte & 0x7F) << shift;
      if (byte < 0x80) break;
    }
    cell = std::string_view(at, length);
    at += length;
  }
  return cells;
}

}  // namespace player
