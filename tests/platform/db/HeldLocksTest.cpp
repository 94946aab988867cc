// SQLite's locks that this process holds on a library stay held while other
// code of the process looks at the file: a new connection, the header check,
// a kept byte copy. Another program (the stock sqlite3 shell) is the judge:
// it is kept out of a write we are making, and a library in write-ahead-log
// mode that we have open keeps its log when it closes.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "DbFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseCopy.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseFileBytes.h"
#include "platform/db/DatabaseReplacement.h"
#include "support/OtherProgram.h"
#include "support/TempHome.h"

using platform::db::Connection;
using tunora::test::RunShellOnce;
using tunora::test::TempHome;

namespace {

struct Beside {
  const char* name;
  std::function<void(const QString& library, const QString& folder)> run;
};

// What code of ours does with the library while one of its connections holds a lock.
const Beside kBeside[] = {
    {"another connection opens and closes",
     [](const QString& library, const QString&) {
       Connection other;
       other.OpenFile(library);
     }},
    {"the header check", [](const QString& library, const QString&) { platform::db::CheckDatabaseFile(library); }},
    {"a byte copy is kept",
     [](const QString& library, const QString& folder) {
       platform::db::KeepCopy(library, folder, QStringLiteral("kept-"), QDateTime::currentDateTime());
     }},
};

// A library of 50 rows of t(x) in a folder of its own (rows of 200 bytes:
// a short x is one written by a test).
QString NewLibrary(const TempHome& home, const QString& name) {
  const QString library = home.file(name + "/karaoke.mdb");
  EXPECT_TRUE(QDir().mkpath(home.file(name)));
  EXPECT_TRUE(tunora::test::MakeFilledFile(library, 50));
  return library;
}

}  // namespace

TEST(HeldLocks, AWriteUnderWayKeepsAnotherProgramOut) {
  TempHome home;
  for (const Beside& beside : kBeside) {
    SCOPED_TRACE(beside.name);
    const QString library = NewLibrary(home, beside.name);
    Connection ours;
    ours.OpenFile(library);
    ours.Begin();
    ours.Execute("INSERT INTO t VALUES ('ours')");
    // On another thread, as the player reads its list or counts a play aside.
    std::thread([&] { beside.run(library, QFileInfo(library).absolutePath() + "/kept"); }).join();
    const QString said = RunShellOnce(library, "INSERT INTO t VALUES ('theirs');");
    EXPECT_TRUE(said.contains("database is locked")) << said.toStdString();
    ours.Commit();
    ours.Close();
    EXPECT_EQ(RunShellOnce(library, "PRAGMA integrity_check; SELECT group_concat(x) FROM t WHERE length(x) < 10;"),
              "ok\nours");
  }
}

TEST(HeldLocks, ALibraryInWalModeKeepsItsLogWhileWeHaveItOpen) {
  TempHome home;
  for (const Beside& beside : kBeside) {
    SCOPED_TRACE(beside.name);
    const QString library = NewLibrary(home, beside.name);
    ASSERT_EQ(RunShellOnce(library, "PRAGMA journal_mode = WAL;"), "wal");
    Connection ours;
    ours.OpenFile(library);
    ours.Execute("INSERT INTO t VALUES ('ours 1')");
    beside.run(library, QFileInfo(library).absolutePath() + "/kept");
    // A program that takes itself for the last one to close the library
    // writes the log into the file and removes it, under our feet.
    EXPECT_EQ(RunShellOnce(library, "INSERT INTO t VALUES ('theirs'); SELECT count(*) FROM t;"), "52");
    EXPECT_TRUE(QFileInfo::exists(library + "-wal"));
    EXPECT_TRUE(QFileInfo::exists(library + "-shm"));
    ours.Execute("INSERT INTO t VALUES ('ours 2')");
    ours.Close();
    EXPECT_EQ(RunShellOnce(library, "PRAGMA integrity_check; SELECT group_concat(x, ',') FROM "
                                    "(SELECT x FROM t WHERE length(x) < 10 ORDER BY x);"),
              "ok\nours 1,ours 2,theirs");
  }
}

// Another program's commit that grows the library writes the header's page
// count before the pages it names: the restore judges the file's length
// under SQLite's read lock, so that no commit lands between its looks.
TEST(HeldLocks, ARestoreJudgesTheLibrarysLengthUnderSqlitesLock) {
  TempHome home;
  const QString library = NewLibrary(home, "library");
  const QString backup = home.file("backup.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(backup, {"CREATE TABLE t (x TEXT)", "INSERT INTO t VALUES ('saved')"}));
  QString said;
  platform::db::SetBetweenLengthReadsForTests([&](const QString& path) {
    if (path != library || !said.isEmpty()) return;
    said = RunShellOnce(library, "INSERT INTO t SELECT x FROM t; SELECT 'grown';");
  });
  QString kept;
  {
    platform::db::DatabaseReplacement replacement(library);
    kept = replacement.ReplaceKeeping(backup, platform::db::DatabaseReplacement::Source::Unchecked,
                                      home.file("kept"), "before-restore-", QDateTime::currentDateTime());
  }
  platform::db::SetBetweenLengthReadsForTests({});
  EXPECT_TRUE(said.contains("database is locked")) << said.toStdString();
  EXPECT_EQ(RunShellOnce(library, "SELECT group_concat(x) FROM t;"), "saved");
  EXPECT_EQ(RunShellOnce(kept, "PRAGMA integrity_check; SELECT count(*) FROM t;"), "ok\n50");
}
