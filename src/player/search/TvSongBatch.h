#pragma once
// A batch of the song list's rows as copied out of SQLite, in title order:
// each row's cells (id, name, namesong, pathFileTo, TimeStart, TimeStop,
// idAlbum) back to back, each cell's length written before it, seven bits a
// byte; then, once the files have been looked for, per row the album that
// holds its file (kNoAlbum: none; kSeveralAlbums: the albums in several).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace player {

class TvSongBatch {
 public:
  static constexpr int kCells = 7;
  static constexpr int kIdCell = 0, kTitleCell = 1, kArtistCell = 2, kFileCell = 3, kStartCell = 4, kStopCell = 5,
                       kAlbumCell = 6;
  static constexpr std::int32_t kNoAlbum = -1, kSeveralAlbums = -2;
  using Cells = std::array<std::string_view, kCells>;

  // Room for that many rows, their cells taking at most cellBytes (0: rows
  // of a usual length); the pages of its first writtenBytes, which the rows
  // are known to fill, taken at once instead of a fault per page.
  void Reserve(std::size_t rows, std::size_t cellBytes = 0, std::size_t writtenBytes = 0);
  std::size_t CellBytes() const { return cells_.size(); }
  // Adds a row; cell(c) gives its cell c.
  template <class Cell>
  void AddRow(const Cell& cell) {
    rows_.push_back(std::uint32_t(cells_.size()));
    for (int c = 0; c < kCells; ++c) PutCell(cell(c));
  }
  std::size_t size() const { return rows_.size(); }
  Cells CellsOf(std::size_t row) const;

  // Where each row's file is: the look's answer, row by row.
  std::vector<std::int32_t> album;
  std::unordered_map<std::uint32_t, std::vector<int>> several;

 private:
  void PutCell(std::string_view cell);

  std::vector<std::uint32_t> rows_;  // where each row's cells begin in cells_
  std::string cells_;
};

}  // namespace player
