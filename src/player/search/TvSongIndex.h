#pragma once
// The in-memory song list of the type-ahead overlay: every song whose media
// file exists, ordered by title, each with one lower-cased search text built as
//   id "@" album "$" path "%" start "*!*" stop "*+*" title " #% " artist " # " id
// (id, marks as stored; album, path, title and artist lower-cased). A match is
// a substring of that text, compared character for character.
//
// The texts are packed one byte per character (TvPackedText.h) with the
// length of each field beside them, so a separator inside a name never
// shifts a field. Find is the plain scan; FastFind gives exactly its matches
// in its order through an index of the bytes each song holds and by
// narrowing the matches of the text typed so far, keystroke by keystroke
// (many matches are narrowed on several cores at once, by helper threads
// started with the first large list and kept until the index goes).
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/search/TvRawAllocator.h"

namespace platform::db {
class Connection;
}

namespace player {

class TvSearchPool;

struct TvSong {
  QString id, title, artist, album, path, timeStart, timeStop;
  QString haystack;  // the search text
  // The queue row text without its number: title + " ";path;id;start;stop.
  QStringList queueCells() const;
  // "title  # artist # id" as the overlay shows it.
  QString displayLine() const;
};

class TvSongIndex {
 public:
  // Packed bytes, back to back, grown without being written first.
  using Bytes = std::vector<char, TvRawAllocator<char>>;
  TvSongIndex();
  ~TvSongIndex();
  TvSongIndex(TvSongIndex&&) noexcept;
  TvSongIndex& operator=(TvSongIndex&&) noexcept;

  // Reads every song with its album, keeps those whose file exists. A failed
  // query is logged ("frmFindMusicTV", "Form_Load") and leaves the list empty.
  void Load();
  // The same read on a connection of the caller's, on any thread: nothing is
  // logged, a failure throws platform::BasicError (the list is then partial).
  // The connection's page cache is left small.
  void Read(platform::db::Connection& db);
  // Gives the memory a read freed back to the system.
  static void ReleaseFreedMemory();
  // Every block of the size of a read's large buffers taken from the system
  // and given back when freed, for the rest of the process: by default each
  // large block freed raises that size, and a read's later large temporaries
  // then land in the heaps, which keep their pages after they are freed.
  static void KeepLargeBlocksApart();
  void Clear();
  void Add(const TvSong& song);  // builds its search text
  // Room for that many songs, their paths taking about pathBytes. With
  // textBytes, the songs' paths and search texts are known to take
  // pathBytes and textBytes (the most they take: a song whose texts do not
  // pack takes less): the room is that, never grown. (Its pages are not
  // taken ahead: on 2 cores that made the start slower than the faults as
  // the packing cores write them.)
  void Reserve(int songs, std::size_t pathBytes = 0, std::size_t textBytes = 0);
  // The bytes a song's search text takes packed, given the packed sizes of
  // its parts: id, album name, path, start, stop, title, artist.
  static std::size_t PackedTextBytes(std::size_t id, std::size_t album, std::size_t path, std::size_t start,
                                     std::size_t stop, std::size_t title, std::size_t artist);
  int size() const { return count_; }
  // The bytes the packed search texts and paths take, and the room held for them.
  struct Room {
    std::size_t text, textRoom, paths, pathRoom;
  };
  Room room() const { return {text_.size(), text_.capacity(), paths_.size(), paths_.capacity()}; }
  // Song i as the overlay uses it: id, marks and path as stored; title,
  // album and artist as searched (lower-cased).
  TvSong song(int i) const;
  QString searchText(int i) const;

  // Indexes of the songs whose search text contains the text, compared
  // character for character (the typed text is not lower-cased), in title
  // order: the plain scan of every song.
  QVector<int> Find(const QString& text) const;
  // The same matches in the same order, through the index.
  QVector<int> FastFind(const QString& text) const;

  static QString SearchText(const TvSong& song);

 private:
  // Reads the list through the members below, and keeps it.
  friend class TvSongListRead;
  friend class TvSongListSnapshot;
  // Field lengths in bytes of a packed song; the artist takes the rest.
  struct Fields {
    std::uint16_t id, album, path, start, stop, title;
  };
  // The matches of one typed text with, per match, where the text first
  // occurs in the song's bytes (kUnknown: not kept).
  struct Level {
    std::string needle;
    // Grown to their longest before a narrowing writes them.
    std::vector<std::uint32_t, TvRawAllocator<std::uint32_t>> ids;
    std::vector<std::uint16_t, TvRawAllocator<std::uint16_t>> pos;
    // Narrowings still holding the level (a helper late with its part may
    // read or write it); dropped with a release once a narrowing is over,
    // so that whoever sees 0 by an acquire load also sees what it wrote.
    std::atomic<int> jobs{0};
  };
  static constexpr std::uint16_t kUnknown = 0xFFFF;
  const char* bytes(int i) const { return text_.data() + start_[i]; }
  std::size_t length(int i) const { return start_[i + 1] - start_[i]; }
  bool packed(int i) const { return fallback_.find(i) == fallback_.end(); }
  const Level& MatchLevel(const std::string& needle) const;
  // Marks the bytes of the song just packed at textBefore.
  void IndexBytes(int i, std::size_t textBefore);
  // Adds the songs of another list after this one's, in their order.
  void Append(const TvSongIndex& part);
  // Adds songs [from, to) of another list after this one's, in their order.
  void AppendRange(const TvSongIndex& part, int from, int to);
  // Empties the list, keeping the room it had for the next songs.
  void ClearKeepingRoom();
  void Empty(bool keepRoom);
 public:
  // A song given as the load reads it: UTF-8 cells, its album's parts and
  // its file name already packed. False (nothing added) when a part does
  // not pack.
  struct PackedAlbum {
    std::string nameLower, folder, folderLower;
    bool packs = false;
  };
  bool AddPacked(std::string_view id, std::string_view title, std::string_view artist, std::string_view start,
                 std::string_view stop, const PackedAlbum& album, std::string_view fileName);

 private:
  // An empty level, with the room of one no longer kept where there is one.
  // (Levels are shared: a helper thread late with its part of a narrowing
  // still holds the level it reads and the one it writes.)
  using LevelPtr = std::shared_ptr<Level>;
  LevelPtr SpareLevel() const;
  void KeepSpare(LevelPtr level) const;
  LevelPtr FirstLevel(unsigned char byte) const;
  LevelPtr Narrow(const LevelPtr& from, const std::string& needle) const;
  // The matches of needle among from's matches begin..end, written to ids
  // and pos; returns how many.
  std::size_t NarrowPart(const Level& from, const std::string& needle, std::size_t begin, std::size_t end,
                         std::uint32_t* ids, std::uint16_t* pos) const;
  // The helper threads, started once the list is long enough to need them.
  TvSearchPool* Pool() const;
  // Before the list changes: no helper still reads it.
  void Settle();
  static constexpr unsigned kMaxNarrowThreads = 8;
  // Matches narrowed per part of the work; a list of one part is narrowed
  // on the calling thread alone.
  static constexpr std::size_t kSongsPerPart = 4'096;
  static constexpr std::size_t kSpareLevels = 10;
  // Levels made ready, as long as the list, when it has been read: as many
  // as are kept spare, so that a text typed that deep into matches of most
  // songs (an album name in every title) takes no fresh pages.
  static constexpr std::size_t kPreparedLevels = kSpareLevels;
  void PrepareLevels();
  // The helpers and the first levels made ready, once the list is read.
  void PrepareSearch();
  // A kept list no caller holds any more, made `size` long, for FastFind
  // to write and hand out; null when every kept list is still held.
  QVector<int>* KeptResult(std::size_t size) const;
  // FastFind's answers outlive the search: the overlay holds the last while
  // the next is sought. Two are kept with their room, so that a long list
  // of matches is written into pages the process has, keystroke after
  // keystroke, not into a block taken fresh from the system (a page fault
  // per page, costly in a virtual machine) and given back with the last.
  static constexpr std::size_t kKeptResults = 2;

  int count_ = 0;
  // Arrays of plain values: a resize leaves what it adds to be written
  // (the snapshot reads them in place).
  Bytes text_;                         // packed search texts, back to back
  std::vector<std::uint32_t, TvRawAllocator<std::uint32_t>> start_{0};
  std::vector<Fields, TvRawAllocator<Fields>> fields_;
  Bytes paths_;                        // packed paths as stored
  std::vector<std::uint32_t, TvRawAllocator<std::uint32_t>> pathStart_{0};
  std::unordered_map<int, TvSong> fallback_;  // songs whose text cannot be packed
  std::vector<int> fallbackIds_;               // ascending
  // Per byte value, one bit per song holding it.
  std::array<std::vector<std::uint64_t>, 256> holds_;
  std::size_t reservedWords_ = 0;
  mutable std::vector<LevelPtr> levels_;  // each needle a prefix of the next
  mutable std::vector<LevelPtr> spare_;   // levels dropped, their room kept
  mutable std::array<QVector<int>, kKeptResults> results_;
  mutable std::vector<int> textMatches_;  // FastFind's matches among fallback_, its room kept
  // Last, so that it goes first: its helpers read the members above.
  mutable std::unique_ptr<TvSearchPool> pool_;
};

}  // namespace player
