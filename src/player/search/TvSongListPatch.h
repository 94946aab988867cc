#pragma once
// A kept song list brought up to date with its library after a few changes,
// instead of a full read: the songs the library's change log names since
// the list was kept (SongChangeLog), and every song of an album that was
// added, removed or changed or whose folder's stamp moved, are read again
// (their albums' folders alone listed); every other song keeps the entries
// it has, in the order it has. Each row read again goes where the title
// index puts it: before the kept songs of the first row after it there.
// The changes, the rows and their places are read in one read transaction,
// so that the list stands for one state of the library. Anything the log
// cannot answer for is refused (a schema changed, which a VACUUM that may
// renumber rows does too, the log cut short, a folder changed that is no
// album's own, too many changes); the caller then reads in full. Rows
// another program added or retitled lack their title keys: theirs are made
// here, as the full read makes them, for their places.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SongChangeLog.h"
#include "platform/db/LibraryFileState.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListSnapshot.h"

namespace platform::db {
class Connection;
}

namespace player {

class TvSongListPatch {
 public:
  using Mark = core::schema::SongChangeLog::Mark;
  // More songs to read again than this: a full read is as quick.
  static constexpr std::size_t kMostSongs = 25'000;

  TvSongListPatch(platform::db::Connection& db, const Mark& since);

  // `kept`: the list as kept at the mark, every song's rowid known (it may
  // be moved into `into`); `changedFolders`: its album folders (as listed)
  // whose stamps moved since. True: `into` holds the list as a full read
  // would give it now. False: `into` is left empty. A failure of the
  // database throws platform::BasicError.
  bool Run(TvSongIndex& kept, const std::vector<QByteArray>& changedFolders, TvSongIndex& into);

  // What the list Run made stands for: the library's state and mark in its
  // read, and the folders it listed again, with their stamps (none: what
  // those listings answered cannot be kept).
  const platform::db::LibraryFileState& State() const { return *state_; }
  const Mark& MarkNow() const { return *mark_; }
  const std::optional<TvSongListSnapshot::ListedFolders>& ListedAgain() const { return listedAgain_; }
  // Whether some of the rows read again lacked their title keys (made here
  // for their places, to be filled in the library).
  bool MadeKeys() const { return madeKeys_; }

 private:
  // Within the read transaction: the rows to read again, ascending.
  bool ReadChanges(const std::vector<QByteArray>& changedFolders, std::vector<std::int64_t>& rows);
  // Adds the ids of the albums whose folder is one of `folders`; false when
  // a folder is no album's (a folder a lookup without regard to case went
  // through, or an album's gone).
  bool AddAlbumsOfFolders(const std::vector<QByteArray>& folders, std::vector<QByteArray>& ids);
  void AddSongsOfAlbums(const std::vector<QByteArray>& ids, std::vector<std::int64_t>& rows);
  // What a row's place in title order is decided by: its title key, its
  // code (NOCASE), its rowid.
  struct TitlePlace {
    std::string_view key, id;
    bool idNull = false;
    std::int64_t rowid = 0;
  };
  static bool Before(const TitlePlace& a, const TitlePlace& b);
  // A row read again, with what decides its place.
  struct Placed {
    std::string key, id;
    bool idNull = false;
    std::int64_t rowid = 0;
    TitlePlace Place() const { return {key, id, idNull, rowid}; }
  };
  // The rows read again, looked up for every row of the list (a bit per
  // rowid below kMostBitRows).
  static constexpr std::int64_t kMostBitRows = std::int64_t(1) << 26;
  void NoteChanged(const std::vector<std::int64_t>& rows);
  bool IsChanged(std::int64_t rowid) const;
  // The rows read again sorted by title key (made where missing) and code;
  // false for a key of a type the keys never have.
  bool TitleOrderOfChanged(const std::vector<std::int64_t>& rows, std::vector<Placed>& placed);
  // Where each kept song's row has its first song in the kept list.
  class KeptPlaces {
   public:
    explicit KeptPlaces(const TvSongIndex& kept);
    int Of(std::int64_t rowid) const;  // -1: none

   private:
    std::vector<int> first_;                          // by rowid, for dense rowids
    std::vector<std::pair<std::int64_t, int>> sorted_;  // otherwise
  };
  // Rows of the title index stepped over while seeking the places, all
  // seeks together, before the list is read in full instead (a walk of a
  // whole library of 200,000 songs).
  static constexpr std::int64_t kMostStepped = 200'000;
  // placed_ and placedAt_: the rows read again in title order, each with
  // the place in the kept list it goes before.
  bool PlaceInTitleOrder(const std::vector<std::int64_t>& rows, const TvSongIndex& kept);
  // The kept songs [from, to) but those of the rows read again, as pieces
  // of the list to be.
  void AddKeptPieces(const TvSongIndex& kept, int from, int to, std::vector<TvSongIndex::Piece>& pieces) const;
  // The kept list made the kept songs with the rows read again at their
  // places, in place.
  void Merge(TvSongIndex& kept, const TvSongIndex& fresh) const;

  platform::db::Connection& db_;
  const Mark since_;
  std::optional<platform::db::LibraryFileState> state_;
  std::optional<Mark> mark_;
  std::optional<TvSongListSnapshot::ListedFolders> listedAgain_;
  std::vector<Placed> placed_;
  std::vector<int> placedAt_;
  bool madeKeys_ = false;
  std::vector<std::int64_t> changedRows_;
  std::vector<std::uint64_t> changedBits_;
};

}  // namespace player
