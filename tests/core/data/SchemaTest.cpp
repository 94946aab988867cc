// The schema tool: both formats, telling them apart, the column rules the
// library relies on, never overwriting a file, and its command line.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <sqlite3.h>
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "core/Schema.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include <cerrno>

using core::schema::Format;
using platform::db::Connection;

namespace {

class Schema : public tunora::test::DataTest {};

// An SQLite database that holds something else than songs.
bool MakeForeignDatabase(const QString& path) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "CREATE TABLE invoices (id INTEGER)", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

QStringList Names(Connection& c, const QString& type) {
  QStringList names;
  for (auto rs = c.Query("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite%' ORDER BY name",
                         {type});
       !rs.AtEnd(); rs.MoveNext())
    names << rs.Value(0).toString();
  return names;
}

}  // namespace

TEST_F(Schema, CreatesBothFormatsAndTellsThemApart) {
  const QString current = home->file("current.mdb");
  const QString old = home->file("old.mdb");
  QString why;
  ASSERT_TRUE(core::schema::CreateDatabase(current, Format::Current, &why)) << why.toStdString();
  ASSERT_TRUE(core::schema::CreateDatabase(old, Format::Old, &why)) << why.toStdString();
  EXPECT_EQ(core::schema::FileFormat(current), Format::Current);
  EXPECT_EQ(core::schema::FileFormat(old), Format::Old);

  Connection c;
  c.OpenFile(current);
  EXPECT_EQ(Names(c, "table"), QStringList({"album", "list", "runalbum", "runsong", "song"}));
  EXPECT_EQ(Names(c, "index"),
            QStringList({"album_id", "album_shown", "song_album_rows", "song_id", "song_idAlbum", "song_name_key",
                         "song_name_prefix", "song_pathFileTo", "song_vote", "song_vote_played"}));
  EXPECT_EQ(Names(c, "trigger"), QStringList({"song_name_sort_key_stale"}));
  Connection o;
  o.OpenFile(old);
  EXPECT_EQ(Names(o, "table"), QStringList({"album", "list", "runalbum", "runsong", "song"}));
  EXPECT_EQ(Names(o, "trigger"), QStringList());
  // No temporary file is left beside the new databases.
  EXPECT_EQ(QDir(home->path()).entryList({".*mdb*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Earlier releases kept a log of the song list's changes in the library:
// a table counting with AUTOINCREMENT (which makes SQLite's sequence table)
// and six triggers. The first opening that brings the search indexes up to
// date drops them, and changes nothing else: every other object as it was
// (the title-key trigger among them, and the sequence table where a table
// of the library's owner counts with it too), every row as it was, the file
// whole, and the library still written to as before.
TEST_F(Schema, TheChangeLogOfEarlierReleasesIsDroppedAndNothingElse) {
  for (const bool ownCounter : {false, true}) {
    SCOPED_TRACE(ownCounter ? "beside a table of the owner's counting with AUTOINCREMENT" : "the log alone counting");
    const QString file = home->file(ownCounter ? "counted.mdb" : "logged.mdb");
    ASSERT_TRUE(core::schema::CreateDatabase(file, Format::Current));
    Connection c;
    c.OpenFile(file);
    c.Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A1', 'อัลบั้ม', '/x')");
    c.Execute("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote, nameSortKey) "
              "VALUES ('1', 'A1', 'รัก', 'ก', 'a.dat', 3, 'key')");
    if (ownCounter) {
      c.Execute("CREATE TABLE owners_notes (n INTEGER PRIMARY KEY AUTOINCREMENT, note TEXT)");
      c.Execute("INSERT INTO owners_notes (note) VALUES ('x')");
    }
    const auto schema = [&] {
      QStringList objects;
      for (auto rs = c.Query("SELECT type, name, sql FROM sqlite_master ORDER BY name"); !rs.AtEnd(); rs.MoveNext())
        objects << rs.Value(0).toString() + " " + rs.Value(1).toString() + " " + rs.Value(2).toString();
      return objects.join('\n').toStdString();
    };
    const auto rows = [&] {
      QStringList all;
      for (const char* table : {"album", "song", "sqlite_sequence"}) {
        if (c.Scalar("SELECT count(*) FROM sqlite_master WHERE name = ?1", {QString(table)}).toInt() == 0) continue;
        for (auto rs = c.Query(QString("SELECT * FROM %1 ORDER BY rowid").arg(table)); !rs.AtEnd(); rs.MoveNext())
          for (int k = 0; k < rs.ColumnCount(); ++k) all << rs.Value(k).toString();
      }
      return all.join('|').toStdString();
    };
    const std::string schemaBefore = schema(), rowsBefore = rows();
    c.Execute("CREATE TABLE song_change (seq INTEGER PRIMARY KEY AUTOINCREMENT, song INTEGER, album TEXT)");
    for (const char* event : {"song_insert AFTER INSERT ON song", "song_delete AFTER DELETE ON song",
                              "song_update AFTER UPDATE ON song", "album_insert AFTER INSERT ON album",
                              "album_delete AFTER DELETE ON album", "album_update AFTER UPDATE ON album"})
      c.Execute(QString("CREATE TRIGGER song_change_%1 BEGIN INSERT INTO song_change (song) VALUES (1); END").arg(event));
    c.Execute("UPDATE song SET namesong = 'ข' WHERE id = '1'");
    ASSERT_EQ(c.Scalar("SELECT count(*) FROM song_change").toInt(), 1);
    c.Execute("UPDATE song SET namesong = 'ก' WHERE id = '1'");

    EXPECT_TRUE(core::schema::EnsureSearchIndexes(c));
    EXPECT_EQ(schema(), schemaBefore);
    EXPECT_EQ(rows(), rowsBefore);
    EXPECT_EQ(c.Scalar("PRAGMA integrity_check").toString(), "ok");
    // Written to as before, the title key still kept by its trigger.
    c.Execute("UPDATE song SET name = 'ใจ' WHERE id = '1'");
    EXPECT_TRUE(c.Scalar("SELECT nameSortKey IS NULL FROM song WHERE id = '1'").toBool());
    // Nothing left to drop: the next opening writes nothing.
    const auto changesBefore = sqlite3_total_changes(c.Handle());
    EXPECT_TRUE(core::schema::EnsureSearchIndexes(c));
    EXPECT_EQ(sqlite3_total_changes(c.Handle()), changesBefore);
  }
}

TEST_F(Schema, OldFormatBecomesCurrentWithTheMarkColumns) {
  const QString old = home->file("old.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(old, Format::Old));
  Connection c;
  c.OpenFile(old);
  EXPECT_THROW(c.Execute("UPDATE song SET TimeStart = ?1", {"0"}), platform::BasicError);
  for (const QString& statement : core::schema::AddMarkColumnsStatements()) c.Execute(statement);
  EXPECT_EQ(core::schema::DetectFormat(c), Format::Current);
}

TEST_F(Schema, ColumnsKeepTextAndCompareWithoutCase) {
  const QString file = home->file("karaoke.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(file, Format::Current));
  Connection c;
  c.OpenFile(file);
  c.Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, ?2, ?3)", {"0001", "Hits", "/music/A1"});
  c.Execute("INSERT INTO song (id, idAlbum, sizeFile, pathFileTo, vote, TimeStart) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            {"10001", "0001", "4.25", "Track.MP3", 0, "15000"});
  c.Execute("INSERT INTO runsong ([group], idRun) VALUES (?1, ?2)", {"0001", "0001"});
  EXPECT_EQ(c.Scalar("SELECT typeof(id) || ':' || id FROM album").toString(), "text:0001");
  EXPECT_EQ(c.Scalar("SELECT typeof(idRun) || ':' || idRun FROM runsong WHERE [group] = ?1", {"0001"}).toString(),
            "text:0001");
  EXPECT_EQ(c.Scalar("SELECT typeof(TimeStart) || ':' || TimeStart FROM song").toString(), "text:15000");
  // Jet compared these without case.
  EXPECT_EQ(c.Scalar("SELECT id FROM song WHERE pathFileTo = ?1", {"track.mp3"}).toString(), "10001");
  EXPECT_EQ(c.Scalar("SELECT id FROM album WHERE pathFile = ?1", {"/MUSIC/a1"}).toString(), "0001");
  EXPECT_EQ(c.Scalar("SELECT id FROM album WHERE nameAlbum = ?1", {"HITS"}).toString(), "0001");
  // The look-ups use the indexes.
  QString plan;
  for (auto rs = c.Query("EXPLAIN QUERY PLAN SELECT * FROM song WHERE id = ?1", {"10001"}); !rs.AtEnd(); rs.MoveNext())
    plan += rs.Value("detail").toString();
  EXPECT_TRUE(plan.contains("song_id")) << plan.toStdString();
}

// On a disk that can neither rename without replacing nor link (exFAT and
// FAT32 through FUSE): the new library still takes its name, never over a
// file there, and nothing hidden stays beside it.
TEST_F(Schema, CreatesALibraryOnADiskWithoutRenameWithoutReplaceNorLinks) {
  platform::FaultyFileSystem disk;
  disk.Fail({"RenameNoReplace", [](const QString&) { return true; }, EINVAL});
  disk.Fail("LinkFile", "", platform::err::PermissionDenied);
  platform::SetFileSystem(&disk);
  QDir().mkpath(home->file("stick"));
  const QString file = home->file("stick/karaoke.mdb");
  QString why;
  EXPECT_TRUE(core::schema::CreateDatabase(file, Format::Current, &why)) << why.toStdString();
  EXPECT_EQ(core::schema::FileFormat(file), Format::Current);
  const QByteArray before = home->read("stick/karaoke.mdb");
  EXPECT_FALSE(core::schema::CreateDatabase(file, Format::Old, &why));
  EXPECT_TRUE(why.contains("already exists")) << why.toStdString();
  EXPECT_EQ(home->read("stick/karaoke.mdb"), before);
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(QDir(home->file("stick")).entryList(QDir::Files | QDir::Hidden), QStringList{"karaoke.mdb"});
}

TEST_F(Schema, NeverOverwritesAndRefusesNonSongFiles) {
  const QString file = home->file("karaoke.mdb");
  ASSERT_TRUE(core::schema::CreateDatabase(file, Format::Current));
  const QByteArray before = home->read("karaoke.mdb");
  QString why;
  EXPECT_FALSE(core::schema::CreateDatabase(file, Format::Old, &why));
  EXPECT_TRUE(why.contains("already exists")) << why.toStdString();
  EXPECT_EQ(home->read("karaoke.mdb"), before);
  EXPECT_FALSE(core::schema::CreateDatabase(home->file("no/such/folder/k.mdb"), Format::Current, &why));

  home->write("notes.mdb", "just text");
  ASSERT_TRUE(MakeForeignDatabase(home->file("other.mdb")));
  EXPECT_EQ(core::schema::FileFormat(home->file("notes.mdb")), Format::NotSongDatabase);
  EXPECT_EQ(core::schema::FileFormat(home->file("other.mdb")), Format::NotSongDatabase);
  EXPECT_EQ(core::schema::FileFormat(home->file("missing.mdb")), Format::NotSongDatabase);
}

namespace {

struct ToolRun {
  int exitCode = -1;
  QString out, err;
};

ToolRun RunSchemaTool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral(TUNORA_SCHEMA_TOOL), arguments);
  ToolRun run;
  if (!tool.waitForFinished(30000)) return run;
  run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
  run.out = QString::fromUtf8(tool.readAllStandardOutput());
  run.err = QString::fromUtf8(tool.readAllStandardError());
  return run;
}

}  // namespace

// The command-line tool: makes either format, names the format of a file,
// never overwrites and says what was wrong.
TEST_F(Schema, ToolCreatesAndTellsFormatsFromTheCommandLine) {
  const QString current = home->file("karaoke.mdb");
  const QString old = home->file("old.mdb");
  home->write("text.mdb", "[DataBase]\r\n");
  struct Case {
    QStringList arguments;
    int exitCode;
    QString out;  // the whole standard output
    QString err;  // the start of the standard error, "" for none
  };
  const Case cases[] = {
      {{"create", current}, 0, "", ""},
      {{"create", old, "--old"}, 0, "", ""},
      {{"format", current}, 0, "current\n", ""},
      {{"format", old}, 0, "old\n", ""},
      {{"format", home->file("text.mdb")}, 1, "not a song database\n", ""},
      {{"create", current}, 1, "", "tunora-schema: " + current + ": the file already exists"},
      {{"create", home->file("no/such/folder.mdb")}, 1, "", "tunora-schema: "},
      {{"create", home->file("x.mdb"), "--older"}, 2, "", "usage: tunora-schema"},
      {{}, 2, "", "usage: tunora-schema"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const ToolRun run = RunSchemaTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, c.out);
    if (c.err.isEmpty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(run.err.startsWith(c.err)) << run.err.toStdString();
    }
  }
  EXPECT_FALSE(QFile::exists(home->file("x.mdb")));
  // What the tool made is a song database the programs open.
  Connection c;
  c.OpenFile(current);
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song").toInt(), 0);
}
