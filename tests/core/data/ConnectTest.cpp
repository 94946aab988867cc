// The shared connection, the program folders and the compaction.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/LibraryDamage.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "support/KillPoints.h"
#include "support/OtherProgram.h"
#include "support/WriteLockHolder.h"

namespace {

class Connect : public tunora::test::DataTest {
 protected:
  // Runs body once as each program, on a fresh program folder each time.
  template <class Body>
  void AsEachProgram(std::initializer_list<core::Flavour> flavours, Body&& body) {
    for (const core::Flavour flavour : flavours) {
      SCOPED_TRACE(flavour == core::Flavour::Player ? "player" : "manager");
      TearDown();
      SetUp();
      core::SetFlavour(flavour);
      body(flavour);
    }
  }
};

qint64 SongCount() { return core::Conn().Scalar("SELECT count(*) FROM song").toLongLong(); }

}  // namespace

TEST_F(Connect, DataSourceNameIsVelmo) { EXPECT_EQ(modMain::g_Str(), "velmo"); }

TEST_F(Connect, ConnectDataOpensTheRegisteredFile) {
  const QString file = MakeSongDatabase("karaoke.mdb", 4);
  WriteDatabasePath(file);
  ASSERT_TRUE(modODBC::Set_ODBC());
  EXPECT_TRUE(modMain::ConnectData());
  EXPECT_EQ(core::Conn().FilePath(), file);
  EXPECT_EQ(SongCount(), 4);
  EXPECT_EQ(LogText(), "");
}

TEST_F(Connect, ManagerConnectsToItsFolderDatabase) {
  core::SetFlavour(core::Flavour::Manager);
  MakeSongDatabase("karaoke.mdb", 2);
  ASSERT_TRUE(modODBC::Set_ODBC());
  EXPECT_TRUE(modMain::ConnectData());
  EXPECT_EQ(SongCount(), 2);
}

TEST_F(Connect, FailedConnectDataIsLoggedOnceAndReturns) {
  home->write("karaoke.mdb", "this is a text file");
  WriteDatabasePath(home->file("karaoke.mdb"));
  ASSERT_TRUE(modODBC::Set_ODBC());
  EXPECT_FALSE(modMain::ConnectData());
  const QString log = LogText();
  EXPECT_EQ(log.count("modMain.ConnectData=-2147467259 '  Not a song database: "), 1) << log.toStdString();
  // Later operations fail on their own.
  EXPECT_THROW(core::Conn().Scalar("SELECT 1"), platform::BasicError);
}

// One row per database file start-up cannot use, in each program: the data
// source names it, ConnectData logs one entry with the description the
// location dialog classifies, returns, and leaves the file as it was. A
// damaged file (text in its place, cut short, emptied) is said in the one
// Thai box of a damaged library in each program; for any other the manager
// shows its error box.
TEST_F(Connect, UnusableDatabaseFilesAreLoggedOnceByConnectData) {
  const QString fail = QStringLiteral("  modMain.ConnectData=-2147467259 '  ");
  QByteArray jet(2048, '\0');
  jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
  struct Case {
    const char* name;
    QByteArray content;  // written as karaoke.mdb
    enum { File, Missing, Folder } kind;
    QString entry;  // the start of the log entry after its time
  };
  const Case cases[] = {
      {"text file", "[DataBase]\r\nDataBasePath=\r\n", Case::File, fail + "Not a song database: "},
      {"Access/Jet file", jet, Case::File, fail + "Not a song database: "},
      {"truncated", {}, Case::File, fail + "The database file is corrupt: "},
      {"empty file", QByteArray(""), Case::File, fail + "The database file is corrupt: "},
      {"missing file", {}, Case::Missing, fail + "Could not find file '(unknown)'. "},
      {"folder", {}, Case::Folder, fail + "Could not find file '(unknown)'. "},
  };
  for (const core::Flavour flavour : {core::Flavour::Player, core::Flavour::Manager}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (flavour == core::Flavour::Player ? " (player)" : " (manager)"));
      TearDown();
      SetUp();
      core::SetFlavour(flavour);
      const QString file = home->file("karaoke.mdb");
      QByteArray content = c.content;
      if (std::string(c.name) == "truncated") {
        MakeSongDatabase("karaoke.mdb", 300);
        content = home->read("karaoke.mdb");
        content.truncate(content.size() / 2);
      }
      if (c.kind == Case::File) home->write("karaoke.mdb", content);
      if (c.kind == Case::Folder) QDir(home->path()).mkdir("karaoke.mdb");
      WriteDatabasePath(file);
      ASSERT_TRUE(modODBC::Set_ODBC());

      EXPECT_FALSE(modMain::ConnectData());
      const QString log = LogText();
      EXPECT_EQ(log.count("\r\n- "), 1) << log.toStdString();
      const qsizetype at = log.indexOf(c.entry);
      ASSERT_GE(at, 0) << log.toStdString();
      // The classified kind only: a file that is no song database never reads as damaged.
      if (!c.entry.contains("corrupt")) {
        EXPECT_FALSE(log.mid(at).contains("corrupt", Qt::CaseInsensitive));
      }
      const bool damaged = c.kind == Case::File && std::string(c.name) != "Access/Jet file";
      if (damaged) {
        ASSERT_EQ(platform::ui::Script::Asked().size(), 1);
        EXPECT_EQ(platform::ui::Script::Asked()[0].prompt, core::DamagedLibraryText(file));
      } else {
        EXPECT_EQ(platform::ui::Script::Asked().size(), flavour == core::Flavour::Manager ? 1 : 0);
      }
      if (c.kind == Case::File) {
        EXPECT_EQ(home->read("karaoke.mdb"), content);
      } else if (c.kind == Case::Missing) {
        EXPECT_FALSE(QFile::exists(file));
      }
      EXPECT_FALSE(core::Conn().IsOpen());
    }
  }
}

// A database browser holding the library in an exclusive transaction: each
// program's start says so in Thai, Retry tries again, Cancel goes on without
// a connection; once the browser lets go the start connects without a word.
TEST_F(Connect, StartWhileAnotherProgramHoldsTheLibrarySaysSoAndRetries) {
  AsEachProgram({core::Flavour::Player, core::Flavour::Manager}, [&](core::Flavour) {
    const QString file = MakeSongDatabase("karaoke.mdb", 3);
    WriteDatabasePath(file);
    tunora::test::WriteLockHolder browser;
    ASSERT_TRUE(browser.StartHolding(file, QStringLiteral("BEGIN EXCLUSIVE"))) << browser.Output().toStdString();
    platform::ui::Script::Enable();
    platform::ui::Script::Answer("Retry");
    platform::ui::Script::Answer("Cancel");

    EXPECT_FALSE(modMain::ConnectAtStart());
    const QVector<platform::ui::Question> asked = platform::ui::Script::Asked();
    ASSERT_EQ(asked.size(), 2);
    for (const platform::ui::Question& box : asked) {
      EXPECT_EQ(box.buttons & 7, platform::ui::vbRetryCancel);
      EXPECT_EQ(box.prompt, QStringLiteral("เปิดฐานข้อมูลรายการเพลงไม่ได้ เพราะไฟล์ ") + file +
                                QStringLiteral(" กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง"));
    }
    EXPECT_FALSE(core::Conn().IsOpen());
    EXPECT_TRUE(LogText().contains("modMain.ConnectData=")) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("database is locked")) << LogText().toStdString();

    browser.Release();
    ASSERT_TRUE(browser.Committed(30000)) << browser.Output().toStdString();
    platform::ui::Script::Reset();
    EXPECT_TRUE(modMain::ConnectAtStart());
    EXPECT_EQ(platform::ui::Script::Asked().size(), 0);
    EXPECT_EQ(SongCount(), 3);
  });
}

// A library an earlier release used holds that release's change log (a
// table counting with AUTOINCREMENT, which makes SQLite's sequence table, and
// its triggers): whichever program opens it first drops all of it, without
// waiting on another program that holds the library (the next opening then
// drops it), and leaves the file whole for the stock shell.
TEST_F(Connect, EachProgramsOpeningDropsTheChangeLogOfEarlierReleasesWithoutWaiting) {
  AsEachProgram({core::Flavour::Player, core::Flavour::Manager}, [&](core::Flavour) {
    const QString file = MakeSongDatabase("karaoke.mdb", 3);
    WriteDatabasePath(file);
    {
      platform::db::Connection earlier;
      earlier.OpenFile(file);
      earlier.Execute("CREATE TABLE song_change (seq INTEGER PRIMARY KEY AUTOINCREMENT, song INTEGER, album TEXT)");
      earlier.Execute("CREATE TRIGGER song_change_song_update AFTER UPDATE ON song "
                      "BEGIN INSERT INTO song_change (song) VALUES (NEW.rowid); END");
      earlier.Execute("UPDATE song SET vote = 1 WHERE id = '10001'");
    }
    const auto left = [&] {
      platform::db::Connection look;
      look.OpenFile(file);
      return look.Scalar("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                         "WHERE name LIKE 'song_change%' OR name = 'sqlite_sequence' ORDER BY name)").toString();
    };
    ASSERT_EQ(left().toStdString(), "song_change song_change_song_update sqlite_sequence");
    int asked = 0;
    core::SetConnLockAnswer([&](int, bool) {
      ++asked;
      return platform::db::LockAnswer::GiveUp;
    });
    {
      tunora::test::WriteLockHolder browser;
      ASSERT_TRUE(browser.StartHolding(file)) << browser.Output().toStdString();
      ASSERT_TRUE(modODBC::Set_ODBC());
      EXPECT_TRUE(modMain::ConnectData());
      EXPECT_EQ(asked, 0) << "the opening waited for the other program's lock";
      EXPECT_EQ(SongCount(), 3);
      core::Conn().Close();
      browser.Release();
      ASSERT_TRUE(browser.Committed(30000)) << browser.Output().toStdString();
    }
    EXPECT_EQ(left().toStdString(), "song_change song_change_song_update sqlite_sequence");
    EXPECT_TRUE(modMain::ConnectData());
    core::SetConnLockAnswer({});
    EXPECT_EQ(left().toStdString(), "");
    core::Conn().Close();
    tunora::test::OtherProgram shell(file, "");
    shell.StartCommit("UPDATE song SET vote = 2 WHERE id = '10001';");
    for (const auto& outcome : shell.Finish()) EXPECT_TRUE(outcome.committed) << outcome.said.toStdString();
    platform::db::Connection check;
    check.OpenFile(file);
    EXPECT_EQ(check.Scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(check.Scalar("SELECT vote FROM song WHERE id = '10001'").toInt(), 2);
    EXPECT_EQ(LogText(), "");
  });
}

TEST_F(Connect, ChkFoderCreatesOnlyWhatIsMissing) {
  AsEachProgram({core::Flavour::Player, core::Flavour::Manager}, [&](core::Flavour) {
    QDir(home->path()).mkdir("song");
    QDir(home->path()).mkdir("picture");  // another letter case is the same folder
    EXPECT_EQ(modMain::chkFoder("song"), 0);
    EXPECT_EQ(modMain::chkFoder("Picture"), 0);
    EXPECT_EQ(modMain::chkFoder("soundFX"), -1);
    EXPECT_TRUE(QDir(home->file("soundFX")).exists());
    EXPECT_FALSE(QDir(home->file("Picture")).exists());
    EXPECT_EQ(LogText(), "");
  });
}

TEST_F(Connect, ChkFoderThatCannotCreateReportsAndLogs) {
  platform::FaultyFileSystem faulty;
  faulty.Fail("CreateFolder", "soundFX", platform::err::PermissionDenied);
  platform::SetFileSystem(&faulty);
  const int result = modMain::chkFoder("soundFX");
  platform::SetFileSystem(nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(QDir(home->file("soundFX")).exists());
  EXPECT_TRUE(LogText().contains("modMain.chkFoder=")) << LogText().toStdString();
}

// The manager's maintenance window calls it; the player holds the same code.
TEST_F(Connect, CompactDBShrinksKeepsDataAndReopens) {
  AsEachProgram({core::Flavour::Manager, core::Flavour::Player}, [&](core::Flavour) {
    const QString file = MakeSongDatabase("karaoke.mdb", 600);
    WriteDatabasePath(file);
    ASSERT_TRUE(modODBC::Set_ODBC());
    ASSERT_TRUE(modMain::ConnectData());
    core::Conn().Execute("DELETE FROM song WHERE CAST(substr(id, 2) AS INTEGER) > 5");
    const qint64 before = QFile(file).size();

    EXPECT_EQ(modODBC::CompactDB(), -1);
    EXPECT_LT(QFile(file).size(), before);
    EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
    ASSERT_TRUE(core::Conn().IsOpen());
    EXPECT_EQ(SongCount(), 5);
    EXPECT_EQ(core::Conn().Scalar("SELECT name FROM song WHERE id = ?1", {"10003"}).toString(),
              QString::fromUtf8("เพลง 3"));
    EXPECT_EQ(LogText(), "");
  });
}

TEST_F(Connect, CompactDBRefusesWhileAnotherProgramHasTheFile) {
  core::SetFlavour(core::Flavour::Manager);
  const QString file = MakeSongDatabase("karaoke.mdb", 10);
  ASSERT_TRUE(modODBC::Set_ODBC());
  ASSERT_TRUE(modMain::ConnectData());
  const QByteArray before = home->read("karaoke.mdb");
  {
    platform::db::Connection player;  // the player, say
    player.OpenFile(file);
    EXPECT_EQ(modODBC::CompactDB(), 0);
  }
  EXPECT_EQ(home->read("karaoke.mdb"), before);
  EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
  ASSERT_TRUE(core::Conn().IsOpen());
  EXPECT_EQ(SongCount(), 10);
  EXPECT_TRUE(LogText().contains("modODBC.CompactDB=-2147467259 '  ")) << LogText().toStdString();
}

// A compaction killed earlier left its copy (and the copy's journal): the
// next one clears them under its lock and compacts.
TEST_F(Connect, CompactDBClearsTheLeftoversOfAnEarlierRun) {
  core::SetFlavour(core::Flavour::Manager);
  MakeSongDatabase("karaoke.mdb", 10);
  home->write("DataCompact.mdb", "left over");  // matched without regard to case
  home->write("DataCompact.mdb-journal", "left over");
  // Not connected before: the compaction connects as start-up would.
  ASSERT_TRUE(modODBC::Set_ODBC());
  EXPECT_EQ(modODBC::CompactDB(), -1);
  EXPECT_FALSE(QFile::exists(home->file("DataCompact.mdb")));
  EXPECT_FALSE(QFile::exists(home->file("DataCompact.mdb-journal")));
  ASSERT_TRUE(core::Conn().IsOpen());
  EXPECT_EQ(SongCount(), 10);
  EXPECT_EQ(LogText(), "");
}

// Killed at chosen steps of the compaction in place (in a child process):
// its journal begun and half written, the library's first page written and
// half of it, each sync. The database stays whole with all its songs, and
// the next compaction succeeds and leaves nothing behind.
TEST_F(Connect, CompactDBKilledAnywhereLeavesTheDatabaseWholeAndTheRerunSucceeds) {
  struct Case {
    const char* where;
    const char* file;  // an SQLite write to die at
    int write;
  };
  const Case cases[] = {
      {"journal begun", "/karaoke\\.mdb-journal$", 1},
      {"journal half written", "/karaoke\\.mdb-journal$", 4},
      {"library's first page written", "/karaoke\\.mdb$", 1},
      {"library half written", "/karaoke\\.mdb$", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TearDown();
    SetUp();
    core::SetFlavour(core::Flavour::Manager);
    const QString file = MakeSongDatabase("karaoke.mdb", 600);
    {
      platform::db::Connection db;
      db.OpenFile(file);
      db.Execute("DELETE FROM song WHERE CAST(substr(id, 2) AS INTEGER) > 300");
    }
    ASSERT_TRUE(modODBC::Set_ODBC());
    core::Conn().Close();
    ASSERT_TRUE(tunora::test::KilledInChild([&] {
      core::Conn().OpenFile(file);
      tunora::test::KillAtSqliteWrite(QString::fromLatin1(c.file), c.write);
      modODBC::CompactDB();
    }));
    {
      platform::db::Connection db;
      db.OpenFile(file);
      EXPECT_EQ(db.Scalar("PRAGMA integrity_check").toString(), "ok");
      EXPECT_EQ(db.Scalar("SELECT count(*) FROM song").toInt(), 300);
    }
    EXPECT_EQ(modODBC::CompactDB(), -1);
    EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
    EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb-journal")));
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    ASSERT_TRUE(core::Conn().IsOpen());
    EXPECT_EQ(SongCount(), 300);
    EXPECT_EQ(core::Conn().Scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_FALSE(LogText().contains("modODBC.CompactDB")) << LogText().toStdString();
  }
}

// A database the compaction cannot read stays exactly as it was, with no
// copy left behind, and the compaction says it failed.
TEST_F(Connect, CompactDBLeavesAnUnusableDatabaseAsItIs) {
  struct Case {
    const char* name;
    bool truncated;
    QByteArray content;  // "" with truncated false and readOnly false: no file at all
    bool readOnly = false;  // an intact database whose owner-write bit is off
  };
  const Case cases[] = {
      {"text file", false, "[DataBase]\r\n"},
      {"truncated", true, {}},
      {"missing", false, {}},
      {"read-only", false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    core::SetFlavour(core::Flavour::Manager);
    QByteArray before = c.content;
    if (c.truncated) {
      MakeSongDatabase("karaoke.mdb", 300);
      before = home->read("karaoke.mdb");
      before.truncate(before.size() / 2);
    }
    if (c.readOnly) {
      const QString file = MakeSongDatabase("karaoke.mdb", 300);
      {
        platform::db::Connection c;
        c.OpenFile(file);
        c.Execute("DELETE FROM song");  // room to compact
      }
      platform::fso().SetReadOnly(file, true);
      before = home->read("karaoke.mdb");
    }
    if (!before.isEmpty()) home->write("karaoke.mdb", before);
    EXPECT_EQ(modODBC::CompactDB(), 0);
    EXPECT_EQ(home->read("karaoke.mdb"), before);
    EXPECT_EQ(QFile::exists(home->file("karaoke.mdb")), !before.isEmpty());
    EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
    EXPECT_EQ(LogText().count("modODBC.CompactDB="), 1) << LogText().toStdString();
  }
}

// Other programs that ignore the lock file (the stock sqlite3 shell, a fresh
// process per commit, as a script or a database browser) open the library at
// each step of a compaction and commit a row: with journal_mode=MEMORY, in a
// library in WAL mode, and with the default journal. Every commit is told
// "ok" (each waits its turn, none is refused as read-only) and is in the
// library afterwards; the library stays the same file with its mode, ACL,
// extended attributes and journal mode, and a second name of it reads the
// compacted content.
TEST_F(Connect, CompactDBKeepsEveryCommitOfOtherProgramsOpeningTheLibraryAtEachStep) {
  struct Case {
    const char* name;
    const char* journalMode;  // the other programs' own
    bool wal;                 // the library in WAL mode
  };
  const Case cases[] = {
      {"journal_mode=MEMORY", "memory", false},
      {"WAL", "", true},
      {"default journal", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    core::SetFlavour(core::Flavour::Manager);
    const QString file = MakeSongDatabase("karaoke.mdb", 600);
    {
      platform::db::Connection db;
      db.OpenFile(file);
      db.Execute("DELETE FROM song WHERE CAST(substr(id, 2) AS INTEGER) > 300");
      if (c.wal) {
        EXPECT_EQ(db.Scalar("PRAGMA journal_mode = WAL").toString(), "wal");
      }
    }
    const QString secondName = home->file("second-name.mdb");
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()), 0);
    ASSERT_TRUE(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
    ASSERT_TRUE(tunora::test::RunTool("setfacl", {"-m", "u:nobody:r", file}));
    ASSERT_TRUE(tunora::test::RunTool("setfattr", {"-n", "user.x", "-v", "1", file}));
    const QString access = tunora::test::AccessOf(file);
    ASSERT_TRUE(access.contains("user:nobody:r--") && access.contains("user.x")) << access.toStdString();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    ASSERT_TRUE(modODBC::Set_ODBC());
    ASSERT_TRUE(modMain::ConnectData());

    tunora::test::OtherProgram other(file, QString::fromLatin1(c.journalMode));
    int n = 0;
    {
      tunora::test::FileStepWatch watch("/karaoke\\.mdb(-journal|-wal)?$", [&](const QString&, const QString&) {
        other.StartCommit(QStringLiteral("INSERT INTO album (id, nameAlbum) VALUES ('%1', 'other')").arg(++n));
      });
      EXPECT_EQ(modODBC::CompactDB(), -1);
    }
    const QList<tunora::test::OtherProgram::Outcome> outcomes = other.Finish();
    EXPECT_GE(outcomes.size(), 4);
    for (const auto& outcome : outcomes) {
      EXPECT_TRUE(outcome.committed) << outcome.sql.toStdString() << ": " << outcome.said.toStdString();
      EXPECT_FALSE(outcome.said.contains("readonly")) << outcome.said.toStdString();
    }
    ASSERT_TRUE(core::Conn().IsOpen());
    EXPECT_EQ(core::Conn().Scalar("SELECT count(*) FROM album WHERE nameAlbum = 'other'").toInt(), n);
    EXPECT_EQ(SongCount(), 300);
    EXPECT_EQ(core::Conn().Scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_EQ(core::Conn().Scalar("PRAGMA journal_mode").toString(), c.wal ? "wal" : "delete");
    core::Conn().Close();
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_LT(after.st_size, before.st_size);
    EXPECT_EQ(tunora::test::AccessOf(file).toStdString(), access.toStdString());
    platform::db::Connection second;
    second.OpenFile(secondName);
    EXPECT_EQ(second.Scalar("SELECT count(*) FROM album WHERE nameAlbum = 'other'").toInt(), n);
  }
}
