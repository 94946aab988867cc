#pragma once
// What changed in a library's song list since a moment, whichever program
// wrote it: triggers in the file itself (plain SQL, so that a stock SQLite
// tool's writes fire them as ours do) append to the table song_change
//   - the rowid of every song added, removed, or changed in a column the
//     player's song list shows or orders by (id, idAlbum, name, namesong,
//     pathFileTo, TimeStart, TimeStop, nameSortKey; not its play count);
//   - the id of every album added, removed, or changed in its id, name or
//     folder (both ids when its id changed).
// Each entry has a number one past the last (AUTOINCREMENT: never given
// twice, even once the table is emptied); the log keeps the newest kKept,
// the triggers dropping the older ones. Only the current format (with the
// marks) has it. A reader that kept what it read with the library's Mark
// later asks what changed since, and reads only that.
// Whatever rebuilds or replaces the file's content moves its schema version
// (VACUUM, which may give a song table without an index new rowids; the
// backup API of a restore or an upgrade), so a mark taken before is refused.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::db {
class Connection;
}

namespace core::schema {

class SongChangeLog {
 public:
  static constexpr std::int64_t kKept = 20000;

  // Where the log of a library stands: its schema (PRAGMA schema_version:
  // any table, index or trigger made, dropped or changed moves it) and the
  // number of the last change logged (0: none yet).
  struct Mark {
    std::int64_t schemaVersion = 0;
    std::int64_t last = 0;
    bool operator==(const Mark&) const = default;
  };
  // The changes logged after a mark: the songs' rowids ascending, each
  // once; the album ids as stored (UTF-8), each once.
  struct Changes {
    std::vector<std::int64_t> songs;
    std::vector<QByteArray> albumIds;
  };

  // The statements that make the log (the table and its triggers) in a
  // library of the current format that lacks it.
  static QStringList CreateStatements();
  // Makes the log (or its triggers again, where one is missing or not
  // ours) in a writable library of the current format whose tables have
  // every column the triggers name (EnsureSearchIndexes adds the title key
  // first); any other library is left as it is. False when the log is not
  // whole afterwards (busy with another program: tried again next time).
  static bool Ensure(platform::db::Connection& db);
  // Within the caller's read transaction: the library's mark; none when the
  // log is missing or not whole (the table, or any trigger missing or not
  // as ours makes it), or while song or album has a unique index (INSERT OR
  // REPLACE would then remove rows without their delete trigger firing).
  static std::optional<Mark> MarkOf(platform::db::Connection& db);
  // Within the caller's read transaction: what was logged after `since`;
  // none when the schema has changed since (a trigger may have been
  // dropped meanwhile), the log no longer reaches back to it (dropped
  // beyond kKept, or emptied), the mark lies ahead of the log, or more than
  // `most` entries were logged since.
  static std::optional<Changes> Since(platform::db::Connection& db, const Mark& since, std::size_t most);
};

}  // namespace core::schema
