#pragma once
// The overlay's song list as the last full read of a library left it, kept
// in the user's cache ("songlist-<hash of the library's path>.bin" in
// $XDG_CACHE_HOME/tunora) with what that read answered from:
//   - the library file's state: SQLite's change counter, which every commit
//     of any program moves, read under SQLite's own read lock, with the
//     file's device, inode, size, modification and change times; a state
//     whose times lie within the clock's grain of its read, or a file on a
//     file system whose times do not move with every change, is not kept;
//   - the stamp (FolderStamp) of every album folder whose listing told which
//     songs' files exist.
// A start takes the list from there only when the file is exactly as it was
// kept, or moved since only by this player's own play counts, each changing
// one row (TvSnapshotPlayCounts), and every folder is as it was. Any other
// change (another library or a copy put in its place, a write by any
// program, a folder changed, a library kept in write-ahead-log mode, a
// snapshot unreadable or cut short, a folder that does not answer in time)
// reads the library in full; a full read saves the list anew when nothing
// moved while it ran, its folders had settled, were listed whole and lie on
// the system's own file systems, which move their times on every change
// (FileSystemKind: not overlays, FUSE drivers, network shares or sticks
// other computers write). The snapshot is only ever a copy: losing it costs
// one full read.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/db/LibraryFileState.h"
#include "platform/fso/FolderStamp.h"

namespace platform::db {
class Connection;
}

namespace player {

class TvSongIndex;
class TvSnapshotReader;
class TvSnapshotWriter;

class TvSongListSnapshot {
 public:
  // An album folder as the read listed it.
  struct ListedFolder {
    QByteArray path;
    platform::FolderStamp stamp;
  };
  using ListedFolders = std::vector<ListedFolder>;

  // Takes the library's state now, before anything of it is read.
  explicit TvSongListSnapshot(platform::db::Connection& db);

  // The list as the snapshot holds it, when the library and every folder are
  // as they were then: true, `into` filled (its search not yet made ready).
  // False leaves `into` empty.
  bool Load(TvSongIndex& into);
  // Keeps the list a full read made, given the folders it listed (none: the
  // read answered beyond its listings or missed title keys, and nothing is
  // kept), when the library is still as it was before the read. A failure
  // to write keeps nothing and is not an error.
  void Save(const std::optional<ListedFolders>& folders, const TvSongIndex& list);

  // The lookups made without regard to case on the way to the folders a
  // read listed under other letters than the library's, or found in none:
  // each noted once as the folder looked in, the name looked up and the
  // folder it answered (none: not there in any letters). A later start
  // makes each lookup again rather than trusting the times of the folder
  // looked in, which, when it is the library's own, its lock and journal
  // files move at every start and commit.
  class CaseWalks {
   public:
    explicit CaseWalks(ListedFolders& into) : into_(into) {}
    // For a folder listed under other letters (`found`), or not there in
    // any (`found` empty): false when the walk does not end where the read
    // found it (the folder changed meanwhile).
    bool Note(const QString& folder, const QString& found);

   private:
    // The folder `spelt` names on the disk: itself when there as spelt,
    // another spelling found without regard to case, or empty when there in
    // no letters (both noted).
    QString Answer(const QString& in, const QString& name, const QString& spelt);

    ListedFolders& into_;
    std::unordered_map<QString, QString> answers_;  // by the path as spelt
  };

  // Where the snapshots are kept, and how many of them (the newest).
  static QString CacheFolder();
  static constexpr int kKeptSnapshots = 4;
  // The file this library's snapshot has: "songlist-<hash>" and kSuffix.
  QString SnapshotFile() const;
  static constexpr char kSuffix[] = ".bin";
  // What every file written into the cache is named while it is written
  // (then named in one step): a start removes what a killed writer left.
  static constexpr char kTemporaryPrefix[] = ".songlist-";

 private:
  // The list's own parts, written and read as they lie in memory.
  static void PutList(TvSnapshotWriter& out, const TvSongIndex& list);
  // False for a list whose parts do not fit together (a damaged file).
  static bool TakeList(TvSnapshotReader& in, TvSongIndex& list);
  static bool ListHolds(const TvSongIndex& list);
  // Whether every folder lies on a file system that moves its times on
  // every change (FileSystemKind).
  static bool OnFileSystemsThatKeepTimes(const ListedFolders& folders);
  // Removes what a start killed while it wrote a snapshot left.
  static void RemoveLeftovers();

  platform::db::Connection& db_;
  QString library_;
  std::optional<platform::db::LibraryFileState> state_;
};

}  // namespace player
