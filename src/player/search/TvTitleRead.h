#pragma once
// The songs of the library in title order (title key, then song code; songs
// alike in both in the title index's order, or, while keys are missing, in
// the order they were added), copied out into batches of the song list's
// rows (TvSongBatch). The rows are read a chunk at a time, each chunk a
// statement and read transaction of its own, so that another program's
// write waits for one chunk at most, never for the whole read:
//   - with every title key there, the title index is walked chunk after
//     chunk, each going on from the last key read, each batch a run of
//     title order;
//   - with keys missing, the rows are read once, in rowid chunks, into
//     batches in rowid order, each song's stored key and code kept beside
//     (the title where the key is missing, its key then made here on every
//     core, as thai_sort_key() makes it); sorted here, the title order is
//     given apart, as the rows' places in the batches.
// A song added or removed while the read runs may be left out; no song is
// listed twice. A failure throws platform::BasicError.
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "player/search/TvSongBatch.h"

struct sqlite3;

namespace player {

class TvSqlRows;

class TvTitleRead {
 public:
  enum class Keys {
    All,      // every title key there, the title index walked
    Some,     // the keys there used, the others made
    None      // no key column to trust: every key made
  };
  // Rows per chunk.
  static constexpr std::size_t kChunkRows = 4'096;
  // How the work on the songs whose keys are missing is cut: the keys made
  // at once (on every core), the songs enough for the title sort to take
  // one more part (the parts sorted side by side, then merged), and the
  // cores the sort runs on, a part each at most.
  struct Parts {
    std::size_t keyRows = 32'768;
    std::size_t sortRows = 8'192;
    unsigned sortCores = 1;
  };

  TvTitleRead(sqlite3* db, Keys keys, std::size_t batchRows, std::size_t chunkRows, Parts parts);
  // Called after each chunk's transaction has ended (for tests).
  void AfterEachChunk(std::function<void()> call) { afterChunk_ = std::move(call); }
  // Called with each batch as soon as it is whole, the read going on with
  // the next ones (a batch once given is not touched again by the read; the
  // last one is whole when Read returns).
  void AfterEachBatch(std::function<void(TvSongBatch&)> call) { afterBatch_ = std::move(call); }
  // The batches keep their places while more are added (a deque); every
  // batch but the last holds batchRows rows. `order` is left empty when the
  // batches follow title order; otherwise it lists the rows in title order,
  // a row by its place in the batches (batch * batchRows + row).
  void Read(std::deque<TvSongBatch>& into, std::vector<std::uint32_t>& order);

 private:
  // What a song's place in title order is decided by, as the read keeps it.
  struct Entry {
    std::int64_t rowid;
    std::uint64_t prefix;       // the key's first bytes, most keys told apart by them
    std::uint32_t keyAt, keyLength, idAt, idLength;  // in text_
    double keyNumber;
    std::uint8_t keyType;       // SQLite's order of types: null, number, text, blob
    bool idNull, titleNull;
  };

  // The key the title index walk read last, and the rows of it read.
  struct LastKey {
    int type = 0;  // SQLITE_NULL...; 0 before the first row
    std::string bytes;
    double number = 0;
    std::vector<std::int64_t> rowids;
    // rowids[0, earlier) were read by the chunks before this one, sorted:
    // only they can come again (a chunk reads a row once).
    std::size_t earlier = 0;
    bool Is(const TvSqlRows& rows, int c) const;
    void Take(const TvSqlRows& rows, int c);  // a new key: no row of it read yet
    void BindTo(TvSqlRows& rows, int index) const;
    // A new chunk begins: the rows read so far are the earlier ones.
    void NextChunk();
    bool ReadEarlier(std::int64_t rowid) const;
  };

  void WalkTitleIndex(std::deque<TvSongBatch>& into);
  void AppendRow(std::deque<TvSongBatch>& into, const TvSqlRows& rows, int firstCell);
  void ReadRowsAndKeys(std::deque<TvSongBatch>& into);
  void ReserveEntries();
  void KeepEntry(const TvSqlRows& rows);
  void MakeMissingKeys(const std::deque<TvSongBatch>& batches);
  std::vector<std::uint32_t> TitleOrder() const;
  bool Before(const Entry& a, const Entry& b) const;
  void ChunkDone();

  sqlite3* db_;
  const Keys keys_;
  const std::size_t batchRows_, chunkRows_;
  const Parts parts_;
  std::function<void()> afterChunk_;
  std::function<void(TvSongBatch&)> afterBatch_;
  std::vector<Entry> entries_;  // in rowid order
  std::string text_;            // the entries' keys and codes
  std::vector<std::uint32_t> missing_;  // the entries without a key, their titles in the batches
  std::size_t largestBatch_ = 0;        // the cell bytes of the largest batch so far
};

}  // namespace player
