#pragma once
// A kept song list brought up to date with its library after a few changes,
// instead of a full read: the songs the library's change log names since
// the list was kept (SongChangeLog), and every song of an album that was
// added, removed or changed or whose folder's stamp moved, are read again
// (their albums' folders alone listed); every other song keeps the entries
// it has. The title order comes from one walk of the title index (each
// row's rowid and code), taken in the same read transaction as the changes
// and the rows, so that the list stands for one state of the library. Each
// kept song is checked against the walk (its place and its code): a list
// that does not fit (rows renumbered) is refused, and so is anything the
// log cannot answer for (a schema changed, the log cut short, a folder
// changed that is no album's own, too many changes); the caller then reads
// in full. Rows another program added or retitled lack their title keys:
// theirs are made here, as the full read makes them, for their places.
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/SongChangeLog.h"
#include "platform/db/LibraryFileState.h"
#include "player/search/TvSongListSnapshot.h"

namespace platform::db {
class Connection;
}

namespace player {

class TvSongIndex;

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
  // order_: every row of the list in title order, the walk of the title
  // index with the rows read again put in their places.
  bool PlaceInTitleOrder(const std::vector<std::int64_t>& rows);
  std::string_view CodeAt(std::size_t place) const;
  // The kept songs in the walk's order, the rows read again at their places.
  bool Merge(const TvSongIndex& kept, const TvSongIndex& fresh, const std::vector<std::int64_t>& rows,
             TvSongIndex& into) const;
  static bool SameCode(const TvSongIndex& list, int i, std::string_view code);

  platform::db::Connection& db_;
  const Mark since_;
  std::optional<platform::db::LibraryFileState> state_;
  std::optional<Mark> mark_;
  std::optional<TvSongListSnapshot::ListedFolders> listedAgain_;
  // The title order now: each row's rowid, and its code (codes back to back).
  std::vector<std::int64_t> order_;
  std::vector<std::uint32_t> codeEnd_;
  std::string codes_;
  bool madeKeys_ = false;
  std::vector<std::int64_t> changedRows_;
  std::vector<std::uint64_t> changedBits_;
};

}  // namespace player
