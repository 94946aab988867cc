// The lock that keeps a replacement away from an open database, and the
// replacement itself.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "DbFixture.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/fso/Fso.h"
#include "support/TempHome.h"

using platform::BasicError;
using platform::db::Connection;
using platform::db::DatabaseLock;
using platform::db::DatabaseReplacement;
using tunora::test::TempHome;

namespace {

// Whether some process holds an exclusive flock on `lockFile`, asked of the
// kernel's lock table (/proc/locks) without taking any lock: a probe that
// took the lock itself could meet the compaction's own try and turn it away.
bool HeldExclusively(const QString& lockFile) {
  struct stat info;
  if (::stat(QFile::encodeName(lockFile).constData(), &info) != 0) return false;
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return false;
  const QString inode = QStringLiteral(":%1 ").arg(qulonglong(info.st_ino));
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QString text = QString::fromLatin1(line);
    if (text.contains(QLatin1String("FLOCK")) && text.contains(QLatin1String(" WRITE ")) && text.contains(inode))
      return true;
  }
  return false;
}

QString Rows(const QString& file) {
  Connection c;
  c.OpenFile(file);
  return c.Scalar("SELECT count(*) || ':' || min(x) FROM t").toString();
}

// Rows of t counted through a handle of its own, which ignores the lock file
// as another database tool would.
int RawCount(const QString& file) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      count = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return count;
}

}  // namespace

TEST(DatabaseLock, OpenConnectionKeepsReplacementAway) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 3));
  {
    Connection c;
    c.OpenFile(file);
    EXPECT_TRUE(QFile::exists(file + ".lock"));
    DatabaseLock exclusive;
    EXPECT_FALSE(exclusive.LockExclusive(file));
    try {
      DatabaseReplacement replacement(file);
      FAIL() << "replacement taken while a connection is open";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), platform::err::DbFail);
      EXPECT_TRUE(e.description().contains("in use by another program")) << e.description().toStdString();
    }
    // Two connections share the file.
    Connection second;
    EXPECT_NO_THROW(second.OpenFile(file));
  }
  DatabaseLock exclusive;
  EXPECT_TRUE(exclusive.LockExclusive(file));
  // While a replacement holds it, a connection waits and then gives up.
  Connection late;
  EXPECT_THROW(late.OpenFile(file), BasicError);
  exclusive.Release();
  EXPECT_NO_THROW(late.OpenFile(file));
}

TEST(DatabaseReplacement, WritesNewContentIntoTheExistingFile) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  const QString backup = home.file("backup.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 50));
  ASSERT_TRUE(tunora::test::MakeSqliteFile(backup, {"CREATE TABLE t (x TEXT)", "INSERT INTO t VALUES ('from backup')"}));
  {
    DatabaseReplacement replacement(file);
    replacement.ReplaceWith(backup);
  }
  EXPECT_EQ(Rows(file), "1:from backup");
  EXPECT_EQ(Rows(backup), "1:from backup");
}

TEST(DatabaseReplacement, UnusableSourceLeavesTheDatabaseWhole) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 20));
  const QByteArray before = tunora::test::ReadBytes(file);
  const QString good = home.file("good.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(good, 400));
  const QByteArray goodBytes = tunora::test::ReadBytes(good);
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("half.mdb"), goodBytes.left(goodBytes.size() / 2)));
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("text.mdb"), "not a database at all"));
  // A whole header and schema, but data pages that do not read.
  QByteArray damaged = goodBytes;
  damaged.replace(damaged.size() / 2, 3 * 4096, QByteArray(3 * 4096, '\xA5'));
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("damaged.mdb"), damaged));
  for (const char* source : {"half.mdb", "text.mdb", "damaged.mdb", "missing.mdb"}) {
    SCOPED_TRACE(source);
    DatabaseReplacement replacement(file);
    EXPECT_THROW(replacement.ReplaceWith(home.file(source)), BasicError);
  }
  EXPECT_EQ(tunora::test::ReadBytes(file), before);
}

// The compaction works in the file itself: a second name of the library
// reads the compacted content, and the rows stay.
TEST(DatabaseReplacement, CompactsInPlace) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 400));
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"DELETE FROM t WHERE rowid > 20"}));
  const QString link = home.file("second-name.mdb");
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
  const qint64 before = QFile(file).size();
  {
    DatabaseReplacement replacement(file);
    replacement.Compact();
  }
  EXPECT_LT(QFile(file).size(), before);
  EXPECT_EQ(QFile(link).size(), QFile(file).size());
  EXPECT_EQ(RawCount(file), 20);
  EXPECT_EQ(RawCount(link), 20);
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter("karaoke.mdb-"), QStringList());
}

// A program that ignores the lock file holds a write transaction when the
// compaction has begun and commits while it runs: the compaction waits for
// SQLite's lock or finds the row there, and the row stays.
TEST(DatabaseReplacement, CompactionKeepsAWriteCommittedWhileItRan) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 400));
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"DELETE FROM t WHERE rowid > 50"}));
  sqlite3* outside = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &outside, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_busy_timeout(outside, 20000);
  ASSERT_EQ(sqlite3_exec(outside, "BEGIN IMMEDIATE; INSERT INTO t VALUES ('committed meanwhile')", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  int committed = -1;
  std::thread writer([&] {
    // Once the compaction holds the lock file, it is under way.
    while (!HeldExclusively(file + QStringLiteral(".lock"))) std::this_thread::yield();
    committed = sqlite3_exec(outside, "COMMIT", nullptr, nullptr, nullptr);
  });
  QString failure;
  try {
    DatabaseReplacement replacement(file);
    replacement.Compact();
  } catch (const BasicError& e) {
    failure = e.description();
  }
  writer.join();
  sqlite3_close_v2(outside);
  EXPECT_EQ(committed, SQLITE_OK);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(RawCount(file), 51);
}

TEST(DatabaseReplacement, RefusesAReadOnlyDatabase) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 10));
  const QString source = home.file("backup.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(source, 20));
  platform::fso().SetReadOnly(file, true);
  const QByteArray before = tunora::test::ReadBytes(file);
  try {
    DatabaseReplacement replacement(file);
    replacement.ReplaceWith(source);
    FAIL() << "replaced a read-only database";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), platform::err::PermissionDenied);
    EXPECT_TRUE(e.description().endsWith(" is read-only")) << e.description().toStdString();
  }
  EXPECT_EQ(tunora::test::ReadBytes(file), before);
}

// Another program (a handle that ignores the lock file) holds the library's
// exclusive lock past the wait: the library is in use, never taken for a
// damaged one (which would be kept without the write lock and written over
// as such). The other program lets go the moment a replacement that took it
// for damaged would start keeping it: taken for damaged, the library would
// then be written over. In use, the replacement says so, keeps no copy and
// leaves the library as it was.
TEST(DatabaseReplacement, ALibraryLockedPastTheWaitIsInUseNotDamaged) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 10));
  const QString source = home.file("backup.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(source, 20));
  const QByteArray before = tunora::test::ReadBytes(file);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const QString folder = home.file("karaoke_backup");
  std::atomic<bool> replacementEnded{false};
  std::atomic<bool> letGoForAKeptCopy{false};
  std::thread otherProgram([&] {
    // Only a replacement keeping the file as a damaged one makes the folder.
    while (!replacementEnded && !QFileInfo::exists(folder)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (replacementEnded) return;
    letGoForAKeptCopy = true;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  QString failure;
  try {
    DatabaseReplacement replacement(file);
    replacement.ReplaceKeeping(source, DatabaseReplacement::Source::Unchecked, folder, "before-restore-",
                               QDateTime(QDate(2009, 3, 7), QTime(10, 15)));
  } catch (const BasicError& e) {
    failure = e.description();
  }
  replacementEnded = true;
  otherProgram.join();
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(letGoForAKeptCopy) << "the library was kept as a damaged one";
  EXPECT_TRUE(failure.endsWith(file + ": database is locked")) << failure.toStdString();
  EXPECT_EQ(tunora::test::ReadBytes(file), before);
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// Restoring over a damaged database is what a restore is for.
TEST(DatabaseReplacement, RestoresOverADamagedOrMissingDatabase) {
  TempHome home;
  const QString backup = home.file("backup.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(backup, {"CREATE TABLE t (x TEXT)", "INSERT INTO t VALUES ('saved')"}));
  const QString good = home.file("good.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(good, 400));
  const QByteArray goodBytes = tunora::test::ReadBytes(good);
  struct Case {
    const char* name;
    QByteArray bytes;
    bool exists;
    bool inPlace;  // a database (SQLite reads its header): written where it is, never renamed over
  };
  const Case cases[] = {
      {"truncated.mdb", goodBytes.left(goodBytes.size() / 3), true, true},
      {"empty.mdb", QByteArray(), true, true},
      {"text.mdb", "garbage", true, false},
      {"missing.mdb", QByteArray(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString target = home.file(c.name);
    if (c.exists) {
      ASSERT_TRUE(tunora::test::WriteBytes(target, c.bytes));
      ASSERT_TRUE(tunora::test::WriteBytes(target + "-journal", "stale journal of the old file"));
    }
    struct stat old {};
    ::stat(QFile::encodeName(target).constData(), &old);
    {
      DatabaseReplacement replacement(target);
      replacement.ReplaceWith(backup);
    }
    EXPECT_EQ(Rows(target), "1:saved");
    struct stat now {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &now), 0);
    if (c.inPlace) {
      EXPECT_EQ(now.st_ino, old.st_ino);
    }
    EXPECT_FALSE(QFile::exists(target + "-journal"));
  }
  EXPECT_EQ(Rows(backup), "1:saved");
  // No temporary file is left in the folder.
  EXPECT_EQ(QDir(home.path()).entryList({".*.mdb.*"}, QDir::Files | QDir::Hidden), QStringList());
}
