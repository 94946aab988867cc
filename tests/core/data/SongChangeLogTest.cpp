// The library's song change log: what the stock sqlite3 shell's writes leave
// in it, what a reader is told since a mark, and every way a mark is refused
// (entries dropped, the schema changed, the library compacted or restored).
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "DataFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/SongChangeLog.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/fso/Fso.h"

using core::schema::Format;
using core::schema::SongChangeLog;
using platform::db::Connection;

namespace {

// What a reader is told: none, or the songs' rowids and the album ids.
struct Told {
  std::vector<std::int64_t> songs;
  std::vector<QByteArray> albums;
  bool operator==(const Told&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Told& told) {
  out << "songs {";
  for (const std::int64_t song : told.songs) out << ' ' << song;
  out << " } albums {";
  for (const QByteArray& album : told.albums) out << ' ' << album.toStdString();
  return out << " }";
}

std::optional<Told> AsTold(const std::optional<SongChangeLog::Changes>& changes) {
  if (!changes) return std::nullopt;
  return Told{changes->songs, changes->albumIds};
}

class SongChangeLogTest : public tunora::test::DataTest {
 protected:
  // A new library with two albums and three songs (rowids 1 to 3), open.
  void SetUp() override {
    DataTest::SetUp();
    file = home->file("karaoke.mdb");
    QString why;
    ASSERT_TRUE(core::schema::CreateDatabase(file, Format::Current, &why)) << why.toStdString();
    ASSERT_EQ(Shell("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('0001', 'Hits', '/music/a1'), "
                    "('0002', 'Oldies', '/music/a2');"
                    "INSERT INTO song (rowid, id, idAlbum, name, namesong, pathFileTo, vote) VALUES "
                    "(1, '10001', '0001', 'รักเธอ', 'artist', '/music/a1/1.mp3', 0), "
                    "(2, '10002', '0001', 'คิดถึง', 'artist', '/music/a1/2.mp3', 0), "
                    "(3, '10003', '0002', 'ฝนตก', 'artist', '/music/a2/3.mp3', 0);"),
              "");
    Open();
  }
  void TearDown() override {
    db.reset();
    DataTest::TearDown();
  }

  void Open() {
    db = std::make_unique<Connection>();
    db->OpenFile(file);
  }

  // The stock sqlite3 shell's output for the statements (as a script or a
  // database browser would run them), "failed: ..." when it refused one.
  QString Shell(const QString& sql) const { return ShellOn(file, sql); }
  static QString ShellOn(const QString& library, const QString& sql) {
    QProcess shell;
    shell.start(QStringLiteral("/usr/bin/sqlite3"), {QStringLiteral("-bail"), library, sql});
    if (!shell.waitForFinished(60000)) return QStringLiteral("sqlite3 did not finish");
    const QString err = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    if (shell.exitCode() != 0 || !err.isEmpty()) return QStringLiteral("failed: ") + err;
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
  }

  SongChangeLog::Mark MarkNow() {
    const std::optional<SongChangeLog::Mark> mark = SongChangeLog::MarkOf(*db);
    EXPECT_TRUE(mark) << "the log is not whole";
    return mark.value_or(SongChangeLog::Mark{});
  }
  std::optional<Told> Since(const SongChangeLog::Mark& mark, std::size_t most = 1000) {
    return AsTold(SongChangeLog::Since(*db, mark, most));
  }

  QString file;
  std::unique_ptr<Connection> db;
};

// Adds `count` songs in one statement, their rowids following the last.
QString InsertSongs(std::int64_t count) {
  return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO song (id, idAlbum, name, vote) SELECT printf('2%06d', i), '0001', "
                        "'เพลง ' || i, 0 FROM n;")
      .arg(count);
}

}  // namespace

// The stock shell writes as another program would; the reader is told
// exactly the rows whose listed columns changed, and nothing for the rest.
TEST_F(SongChangeLogTest, TellsWhatTheStockShellChanged) {
  const struct {
    const char* what;
    const char* sql;
    Told told;
  } cases[] = {
      {"a new song", "INSERT INTO song (rowid, id, idAlbum, name, vote) VALUES (10, '10010', '0001', 'ใหม่', 0)",
       {{10}, {}}},
      {"a song removed", "DELETE FROM song WHERE rowid = 2", {{2}, {}}},
      {"a new title", "UPDATE song SET name = 'เพลงใหม่' WHERE rowid = 1", {{1}, {}}},
      {"the artist's letter case only", "UPDATE song SET namesong = 'ARTIST' WHERE rowid = 3", {{3}, {}}},
      {"another file", "UPDATE song SET pathFileTo = '/music/a2/3b.mp3' WHERE rowid = 3", {{3}, {}}},
      {"the start mark", "UPDATE song SET TimeStart = '1500' WHERE rowid = 10", {{10}, {}}},
      {"a song moved to another album", "UPDATE song SET idAlbum = '0002' WHERE rowid = 1", {{1}, {}}},
      {"the play count only", "UPDATE song SET vote = vote + 1", {}},
      {"every column set to what it was", "UPDATE song SET name = name, pathFileTo = pathFileTo", {}},
      {"INSERT OR REPLACE on an existing rowid",
       "INSERT OR REPLACE INTO song (rowid, id, idAlbum, name, vote) VALUES (1, '10001', '0001', 'รักเธอ', 0)",
       {{1}, {}}},
      {"a song given another rowid", "UPDATE song SET rowid = 20 WHERE rowid = 3", {{3, 20}, {}}},
      {"several songs in one script",
       "BEGIN; UPDATE song SET name = 'ก' WHERE rowid = 1; UPDATE song SET name = 'ข' WHERE rowid = 1; "
       "DELETE FROM song WHERE rowid = 20; COMMIT;",
       {{1, 20}, {}}},
      {"an album renamed", "UPDATE album SET nameAlbum = 'Hits 2' WHERE id = '0001'", {{}, {"0001"}}},
      {"an album's folder in another letter case", "UPDATE album SET pathFile = '/MUSIC/A1' WHERE id = '0001'",
       {{}, {"0001"}}},
      {"an album's memo only", "UPDATE album SET memmo = 'note'", {}},
      {"an album given another id", "UPDATE album SET id = '0009' WHERE id = '0002'", {{}, {"0002", "0009"}}},
      {"an album's id in another letter case", "UPDATE album SET id = 'A1' WHERE id = '0009'; "
                                               "UPDATE album SET id = 'a1' WHERE id = 'A1'",
       {{}, {"0009", "A1", "a1"}}},
      {"an album removed", "DELETE FROM album WHERE id = '0001'", {{}, {"0001"}}},
      {"a new album", "INSERT INTO album (id, nameAlbum) VALUES ('0003', 'New')", {{}, {"0003"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SongChangeLog::Mark before = MarkNow();
    ASSERT_EQ(Shell(QString::fromUtf8(c.sql)), "");
    EXPECT_EQ(Since(before), c.told);
    EXPECT_EQ(MarkNow().schemaVersion, before.schemaVersion);
  }
}

// The log keeps the newest kKept entries: a mark that far back is still
// answered, one entry further is refused, and so is a reader that takes
// more than it asked for.
TEST_F(SongChangeLogTest, KeepsTheNewestEntriesAndRefusesAMarkBeyondThem) {
  constexpr std::int64_t kept = SongChangeLog::kKept;
  const SongChangeLog::Mark old = MarkNow();
  ASSERT_EQ(Shell(InsertSongs(kept)), "");
  const std::optional<SongChangeLog::Changes> all = SongChangeLog::Since(*db, old, kept);
  ASSERT_TRUE(all);
  ASSERT_EQ(std::int64_t(all->songs.size()), kept);
  EXPECT_EQ(all->songs.front(), 4);
  EXPECT_EQ(all->songs.back(), 3 + kept);
  EXPECT_FALSE(SongChangeLog::Since(*db, old, kept - 1)) << "more entries than the reader takes";

  const SongChangeLog::Mark recent = MarkNow();
  ASSERT_EQ(Shell(InsertSongs(1)), "");
  EXPECT_FALSE(Since(old, 2 * kept)) << "its first entry was dropped";
  EXPECT_EQ(Since(recent), (Told{{4 + kept}, {}}));
  EXPECT_EQ(Shell("SELECT count(*), min(seq) FROM song_change"),
            QStringLiteral("%1|%2").arg(kept).arg(MarkNow().last - kept + 1));

  // Emptied by a tool: the numbers go on, the old marks are refused.
  ASSERT_EQ(Shell("DELETE FROM song_change"), "");
  EXPECT_FALSE(Since(recent));
  const SongChangeLog::Mark emptied = MarkNow();
  EXPECT_EQ(emptied.last, recent.last + 1);
  EXPECT_EQ(Since(emptied), Told{});
  ASSERT_EQ(Shell("UPDATE song SET name = 'x' WHERE rowid = 2"), "");
  EXPECT_EQ(Since(emptied), (Told{{2}, {}}));
  EXPECT_FALSE(Since({emptied.schemaVersion, emptied.last + 5})) << "a mark ahead of the log";
}

// Any change of the log's objects makes the log not whole until Ensure
// makes it again, and the schema version it moves refuses every mark taken
// before: what was written meanwhile may not have been logged.
TEST_F(SongChangeLogTest, ASchemaChangeRefusesTheMarksBeforeIt) {
  const struct {
    const char* what;
    const char* sql;
    bool whole;  // the log still as ours makes it
  } cases[] = {
      {"a trigger dropped, then a title changed",
       "DROP TRIGGER song_change_song_update; UPDATE song SET name = 'ไม่ได้บันทึก' WHERE rowid = 1", false},
      {"a trigger of its name that does something else",
       "DROP TRIGGER song_change_album_delete; "
       "CREATE TRIGGER song_change_album_delete AFTER DELETE ON album BEGIN SELECT 1; END",
       false},
      {"the log's table dropped", "DROP TABLE song_change", false},
      {"a table of its name that reuses numbers",
       "DROP TABLE song_change; CREATE TABLE song_change (seq INTEGER PRIMARY KEY, song INTEGER, album TEXT)", false},
      {"a column added to the song table", "ALTER TABLE song ADD COLUMN extra TEXT", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const SongChangeLog::Mark before = MarkNow();
    ASSERT_EQ(Shell(QString::fromUtf8(c.sql)), "");
    EXPECT_EQ(SongChangeLog::MarkOf(*db).has_value(), c.whole);
    EXPECT_FALSE(Since(before));

    EXPECT_TRUE(SongChangeLog::Ensure(*db));
    const SongChangeLog::Mark after = MarkNow();
    EXPECT_NE(after.schemaVersion, before.schemaVersion);
    EXPECT_FALSE(Since(before));
    // The log made again logs the next write.
    ASSERT_EQ(Shell("DELETE FROM song WHERE rowid = 2"), "");
    EXPECT_EQ(Since(after), (Told{{2}, {}}));
  }
}

// A unique index lets INSERT OR REPLACE remove a row without its delete
// trigger firing: while one is there the log is not whole, and Ensure
// cannot mend it.
TEST_F(SongChangeLogTest, AUniqueIndexLeavesTheLogNotWhole) {
  ASSERT_EQ(Shell("CREATE UNIQUE INDEX song_code ON song (id)"), "");
  EXPECT_FALSE(SongChangeLog::MarkOf(*db));
  EXPECT_FALSE(SongChangeLog::Ensure(*db));
  ASSERT_EQ(Shell("DROP INDEX song_code"), "");
  EXPECT_TRUE(SongChangeLog::MarkOf(*db));
}

// The compaction rebuilds the file (VACUUM): a song table without an index
// gets new rowids, and the schema version it moves refuses the marks taken
// before.
TEST_F(SongChangeLogTest, TheCompactionRefusesTheMarksBeforeIt) {
  QStringList drops;
  for (auto rs = db->Query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'song'"); !rs.AtEnd();
       rs.MoveNext())
    drops << QStringLiteral("DROP INDEX %1;").arg(rs.Text(0));
  ASSERT_EQ(Shell(drops.join(' ')), "");
  const SongChangeLog::Mark before = MarkNow();
  ASSERT_EQ(Shell("DELETE FROM song WHERE rowid = 1"), "");
  EXPECT_EQ(Since(before), (Told{{1}, {}}));
  db.reset();

  core::SetFlavour(core::Flavour::Manager);
  WriteDatabasePath(file);
  ASSERT_TRUE(modODBC::Set_ODBC());
  ASSERT_TRUE(modMain::ConnectData());
  ASSERT_EQ(modODBC::CompactDB(), -1) << LogText().toStdString();
  core::Conn().Close();
  EXPECT_EQ(Shell("SELECT group_concat(rowid || ':' || id, ' ') FROM song"), "1:10002 2:10003");

  Open();
  const SongChangeLog::Mark after = MarkNow();
  EXPECT_NE(after.schemaVersion, before.schemaVersion);
  EXPECT_EQ(after.last, before.last + 1);
  EXPECT_FALSE(Since(before));
  EXPECT_EQ(Since(after), Told{});
}

// A restore writes an older content into the file: even once as many
// changes were logged since as the reader's mark counts, the mark is refused.
TEST_F(SongChangeLogTest, ARestoreRefusesTheMarksBeforeIt) {
  const QString backup = home->file("backup.mdb");
  platform::db::BackupTo(*db, backup);
  ASSERT_EQ(Shell("UPDATE song SET name = 'หลังสำรอง' WHERE rowid = 1"), "");
  const SongChangeLog::Mark before = MarkNow();
  db.reset();

  platform::db::DatabaseReplacement(file).ReplaceWith(backup);
  ASSERT_EQ(Shell("UPDATE song SET name = 'อีกชื่อ' WHERE rowid = 3"), "");
  Open();
  ASSERT_EQ(MarkNow().last, before.last);
  EXPECT_FALSE(Since(before));
}

// A library we may not or need not change is left as it is; Ensure says
// whether its log is whole.
TEST_F(SongChangeLogTest, EnsureLeavesReadOnlyAndOldLibrariesAsTheyAre) {
  const QString old = home->file("old.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(old, Format::Old));
  const QString dropped = home->file("dropped.mdb");
  ASSERT_TRUE(QFile::copy(file, dropped));
  ASSERT_EQ(ShellOn(dropped, "DROP TRIGGER song_change_song_insert"), "");
  db.reset();

  platform::FaultyFileSystem readOnlyDisk;
  readOnlyDisk.Fail(QStringLiteral("ReadOnlyDisk"), QStringLiteral("karaoke.mdb"), 0);
  readOnlyDisk.Fail(QStringLiteral("ReadOnlyDisk"), QStringLiteral("dropped.mdb"), 0);
  const struct {
    const char* what;
    QString library;
    bool whole;
  } cases[] = {
      {"read-only, its log whole", file, true},
      {"read-only, a trigger missing", dropped, false},
      {"the older format", old, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray before = platform::fso().ReadFile(c.library);
    platform::SetFileSystem(&readOnlyDisk);
    {
      Connection library;
      library.OpenFile(c.library);
      EXPECT_EQ(library.IsReadOnly(), c.library != old);
      EXPECT_EQ(SongChangeLog::Ensure(library), c.whole);
      EXPECT_EQ(SongChangeLog::MarkOf(library).has_value(), c.whole);
    }
    platform::SetFileSystem(nullptr);
    EXPECT_EQ(platform::fso().ReadFile(c.library), before);
    EXPECT_FALSE(QFile::exists(c.library + "-journal"));
  }
}

// The search indexes' keeper keeps the log too: made again where a tool
// dropped it, made only once the song table has every column its triggers
// name (a trigger naming a missing column would fail every write), and
// never asked of the older format.
TEST_F(SongChangeLogTest, TheSearchIndexesKeeperKeepsTheLog) {
  ASSERT_EQ(Shell("DROP TABLE song_change; DROP TRIGGER song_change_song_insert; "
                  "DROP TRIGGER song_change_album_update"),
            "");
  EXPECT_TRUE(core::schema::EnsureSearchIndexes(*db));
  EXPECT_TRUE(SongChangeLog::MarkOf(*db));

  // A current library without the title key column.
  db.reset();
  file = home->file("marks.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(file, Format::Old));
  Open();
  for (const QString& statement : core::schema::AddMarkColumnsStatements()) db->Execute(statement);
  ASSERT_EQ(core::schema::DetectFormat(*db), Format::Current);
  EXPECT_FALSE(SongChangeLog::Ensure(*db));
  EXPECT_EQ(Shell("INSERT INTO song (id, name) VALUES ('1', 'a'); UPDATE song SET name = 'b'; "
                  "SELECT count(*) FROM sqlite_master WHERE name LIKE 'song_change%'"),
            "0");
  EXPECT_TRUE(core::schema::EnsureSearchIndexes(*db));
  const SongChangeLog::Mark mark = MarkNow();
  ASSERT_EQ(Shell("UPDATE song SET name = 'c'"), "");
  EXPECT_EQ(Since(mark), (Told{{1}, {}}));

  // The older format keeps its indexes without a log.
  db.reset();
  file = home->file("old.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(file, Format::Old));
  Open();
  EXPECT_TRUE(core::schema::EnsureSearchIndexes(*db));
  EXPECT_EQ(Shell("SELECT count(*) FROM sqlite_master WHERE name LIKE 'song_change%'"), "0");
}

// A new library starts with a whole, empty log that the stock shell finds
// sound.
TEST_F(SongChangeLogTest, ANewLibraryHasAWholeEmptyLog) {
  const QString fresh = home->file("fresh.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(fresh, Format::Current));
  Connection library;
  library.OpenFile(fresh);
  const std::optional<SongChangeLog::Mark> mark = SongChangeLog::MarkOf(library);
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->last, 0);
  EXPECT_EQ(AsTold(SongChangeLog::Since(library, *mark, 0)), Told{});
  EXPECT_EQ(ShellOn(fresh, "PRAGMA integrity_check; SELECT count(*) FROM song_change"), "ok\n0");
}
