// The database window's backup and restore killed at each of their writes (in
// a child process): an earlier backup of the same name and the kept copy of
// the replaced database are whole or absent, never half; the next run clears
// what the killed one left and finishes. A backup that another process is
// still writing keeps its hidden file.
#include <QDir>
#include <QFile>
#include <csignal>
#include <memory>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/LibraryBackup.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlFunctions.h"
#include "platform/fso/Fso.h"
#include "support/KillPoints.h"

namespace tunora::test {
namespace {

using manager::LibraryBackup;

const QDate kDay(2009, 3, 7);
const QDateTime kNow(kDay, QTime(10, 15, 0));

// The songs of a database that reads through and through; -1 for anything
// else. Read-write, so that a journal a kill left is rolled back first.
qint64 SongsIn(const QString& file) {
  if (!QFile::exists(file)) return -1;
  sqlite3* db = nullptr;
  qint64 songs = -1;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    platform::db::RegisterSqlFunctions(db);  // the title index sorts in Thai order
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok") {
      sqlite3_finalize(st);
      st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM song", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        songs = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(db);
  return songs;
}

// Hidden names in a folder: the temporary files of killed runs.
QStringList Hidden(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

QStringList KeptCopies(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("before-restore-*")}, QDir::Files);
}

// A disk on which the process dies once the first chunk of a chunked copy
// is written.
class DyingDisk : public platform::FileSystem {
 protected:
  void AfterChunk(const QString&, qint64) override { ::raise(SIGKILL); }
};

class BackupKillTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    database = home->file(QStringLiteral("Karaoke.mdb"));
    chosen = home->file(QStringLiteral("Save"));
    QDir().mkpath(chosen);
    backupFolder = LibraryBackup::BackupFolderOf(chosen);
    keptFolder = home->file(QStringLiteral("karaoke_backup"));
  }
  // A backup of the library as it is now, the connection closed again.
  QString Backup() {
    core::Conn().OpenFile(database);
    const QString file = LibraryBackup::MakeBackup(chosen, kDay);
    core::Conn().Close();
    return file;
  }
  // The library back to the given bytes, without a journal or kept copies.
  void PutBack(const QByteArray& bytes) {
    QFile::remove(database + QStringLiteral("-journal"));
    home->write(QStringLiteral("Karaoke.mdb"), bytes);
    QDir(keptFolder).removeRecursively();
  }
  // The library without the songs of album 0001 (2 songs left): its bytes.
  QByteArray WithoutTheFirstAlbum() {
    core::Conn().OpenFile(database);
    core::Conn().Execute(QStringLiteral("DELETE FROM song WHERE idAlbum = '0001'"));
    core::Conn().Close();
    return home->read(QStringLiteral("Karaoke.mdb"));
  }
  // Whether a kept copy holds these bytes.
  bool SomeKeptCopyIs(const QByteArray& bytes) const {
    for (const QString& kept : KeptCopies(keptFolder))
      if (home->read("karaoke_backup/" + kept) == bytes) return true;
    return false;
  }
  // After a rerun: nothing hidden beside the library or in either backup folder.
  void ExpectNothingLeft() {
    EXPECT_EQ(Hidden(home->path()), QStringList());
    EXPECT_EQ(Hidden(keptFolder), QStringList());
    EXPECT_EQ(Hidden(backupFolder), QStringList());
  }

  QString database, chosen, backupFolder, keptFolder;
};

TEST_F(BackupKillTest, ABackupKilledAtAnyWriteLeavesTheEarlierBackupWholeAndTheRerunClearsUp) {
  const QString earlier = Backup();
  const QByteArray earlierBytes = home->read(QStringLiteral("Save/karaoke_backup/STK_03_07_2009.mdb"));
  ASSERT_EQ(SongsIn(earlier), 4);
  core::Conn().OpenFile(database);
  core::Conn().Execute(QStringLiteral("DELETE FROM song WHERE id = '10001'"));
  core::Conn().Close();

  int write = 0;
  for (bool killed = true; killed && write < 200;) {
    ++write;
    SCOPED_TRACE(write);
    killed = KilledInChild([&] {
      KillAtSqliteWrite(QStringLiteral("/Save/karaoke_backup/[^/]+$"), write);
      Backup();
    });
    if (killed) {
      EXPECT_EQ(home->read(QStringLiteral("Save/karaoke_backup/STK_03_07_2009.mdb")), earlierBytes);
      EXPECT_FALSE(Hidden(backupFolder).isEmpty());  // the killed run's hidden file
    }
    EXPECT_EQ(Backup(), earlier);
    EXPECT_EQ(SongsIn(earlier), 3);
    ExpectNothingLeft();
    home->write(QStringLiteral("Save/karaoke_backup/STK_03_07_2009.mdb"), earlierBytes);
  }
  EXPECT_GT(write, 3);  // killed at several writes before a run went through
  EXPECT_LT(write, 200);
}

TEST_F(BackupKillTest, ABackupThatAnotherProcessIsWritingKeepsItsFile) {
  PausedChild other([&] {
    PauseAtSqliteWrite(QStringLiteral("/\\.STK_[^/]*\\.tmp$"), 2);
    Backup();
  });
  ASSERT_TRUE(other.paused());
  const QStringList writing = Hidden(backupFolder);
  ASSERT_FALSE(writing.isEmpty());

  const QString file = Backup();
  EXPECT_EQ(SongsIn(file), 4);
  EXPECT_EQ(Hidden(backupFolder), writing);

  EXPECT_TRUE(other.Resume());
  EXPECT_EQ(SongsIn(file), 4);
  ExpectNothingLeft();
}

TEST_F(BackupKillTest, ARestoreKilledAtAnyWriteKeepsTheOldFileWholeOrNotAtAll) {
  const QString backup = Backup();
  const QByteArray before = WithoutTheFirstAlbum();

  int write = 0;
  for (bool killed = true; killed && write < 200;) {
    ++write;
    SCOPED_TRACE(write);
    killed = KilledInChild([&] {
      KillAtSqliteWrite(QStringLiteral("/karaoke_backup/[^/]+$|/Karaoke\\.mdb(-journal)?$"), write);
      LibraryBackup::RestoreFrom(backup, kNow);
    });
    for (const QString& kept : KeptCopies(keptFolder)) EXPECT_EQ(SongsIn(keptFolder + "/" + kept), 2) << kept.toStdString();
    const qint64 songs = SongsIn(database);
    EXPECT_TRUE(songs == 2 || songs == 4) << songs;

    const LibraryBackup::RestoreResult rerun = LibraryBackup::RestoreFrom(backup, kNow);
    core::Conn().Close();
    EXPECT_TRUE(rerun.ok) << rerun.message.toStdString();
    EXPECT_EQ(SongsIn(database), 4);
    ASSERT_FALSE(KeptCopies(keptFolder).isEmpty());
    for (const QString& kept : KeptCopies(keptFolder)) {
      const qint64 keptSongs = SongsIn(keptFolder + "/" + kept);
      EXPECT_TRUE(keptSongs == 2 || keptSongs == 4) << kept.toStdString() << ": " << keptSongs;
    }
    ExpectNothingLeft();
    PutBack(before);
  }
  EXPECT_GT(write, 3);
  EXPECT_LT(write, 200);
}

// A damaged library is kept byte for byte, then replaced by a new file moved
// into its place: a kill in either step leaves the damaged file as it was.
TEST_F(BackupKillTest, ARestoreOverADamagedLibraryKilledAnywhereIsFinishedByTheRerun) {
  const QString backup = Backup();
  const QByteArray damaged = QByteArray("SQLite format 3") + QByteArray(50, 'x');
  struct Kill {
    bool inKeptCopy;  // else at an SQLite write of the new file
    int write;
  };
  QList<Kill> kills = {{true, 1}};
  for (int n = 1; n <= 40; ++n) kills.append({false, n});
  int runsThrough = 0;
  for (const Kill& kill : kills) {
    SCOPED_TRACE(kill.inKeptCopy ? 0 : kill.write);
    PutBack(damaged);
    const bool killed = KilledInChild([&] {
      DyingDisk disk;
      if (kill.inKeptCopy) platform::SetFileSystem(&disk);
      else KillAtSqliteWrite(QStringLiteral("/karaoke_backup/[^/]+$|/\\.?Karaoke\\.mdb[^/]*$"), kill.write);
      LibraryBackup::RestoreFrom(backup, kNow);
    });
    if (!killed) {
      ++runsThrough;
      continue;
    }
    EXPECT_EQ(home->read(QStringLiteral("Karaoke.mdb")), damaged);
    for (const QString& kept : KeptCopies(keptFolder)) EXPECT_EQ(home->read("karaoke_backup/" + kept), damaged);
    EXPECT_FALSE(Hidden(home->path()).isEmpty() && Hidden(keptFolder).isEmpty());

    const LibraryBackup::RestoreResult rerun = LibraryBackup::RestoreFrom(backup, kNow);
    core::Conn().Close();
    EXPECT_TRUE(rerun.ok) << rerun.message.toStdString();
    EXPECT_EQ(SongsIn(database), 4);
    ASSERT_EQ(KeptCopies(keptFolder).size(), kill.inKeptCopy ? 1 : 2);
    for (const QString& kept : KeptCopies(keptFolder)) EXPECT_EQ(home->read("karaoke_backup/" + kept), damaged);
    ExpectNothingLeft();
  }
  EXPECT_GT(runsThrough, 0);                 // the last writes were reached
  EXPECT_GT(kills.size() - runsThrough, 3);  // and several kills before them
}

// A damaged library (cut short: its header counts pages the file no longer
// has; or its schema garbled) is restored by a run killed at each step of its
// file work, at its SQLite writes or in the middle of its kept copy; the
// rerun restores the backup, and some kept copy is the damaged file byte for
// byte: nothing else holds what the library had.
TEST_F(BackupKillTest, ARestoreOverADamagedLibraryKilledAnywhereKeepsItByteForByte) {
  const QString backup = Backup();
  const QByteArray whole = WithoutTheFirstAlbum();
  ASSERT_GT(whole.size(), 3 * 4096);
  const QString files = QStringLiteral("/karaoke_backup/[^/]+$|/\\.?Karaoke\\.mdb[^/]*$");
  enum class Kill { InKeptCopy, AtStep, AtWrite };
  const int pageSize = (uchar(whole[16]) << 8) | uchar(whole[17]);
  QByteArray schemaGarbled = whole;
  schemaGarbled.replace(pageSize - 600, 600, QByteArray(600, 'x'));  // the schema's rows end page 1
  // Cut inside a page or at a page's end; every page there, the schema garbled.
  for (const QByteArray& damaged : {whole.left(whole.size() - 1500), whole.left(whole.size() - pageSize), schemaGarbled}) {
    for (const Kill kind : {Kill::InKeptCopy, Kill::AtStep, Kill::AtWrite}) {
      // Every step; the writes between two steps sparser as they go on.
      int n = 0;
      for (bool killed = true; killed && n < 100000;) {
        n += kind == Kill::AtWrite ? 1 + n / 16 : 1;
        SCOPED_TRACE(QStringLiteral("%1 bytes, kill %2 at %3").arg(damaged.size()).arg(int(kind)).arg(n).toStdString());
        PutBack(damaged);
        killed = KilledInChild([&] {
          DyingDisk disk;
          std::unique_ptr<FileStepWatch> watch;
          int steps = 0;
          if (kind == Kill::InKeptCopy) platform::SetFileSystem(&disk);
          if (kind == Kill::AtWrite) KillAtSqliteWrite(files, n);
          if (kind == Kill::AtStep)
            watch = std::make_unique<FileStepWatch>(files, [&](const QString&, const QString&) {
              if (++steps == n) ::raise(SIGKILL);
            });
          LibraryBackup::RestoreFrom(backup, kNow);
        });
        if (!killed) {
          EXPECT_NE(kind, Kill::InKeptCopy) << "the copy was never made in chunks";
          break;
        }
        if (kind == Kill::InKeptCopy) killed = false;  // one point only
        const LibraryBackup::RestoreResult rerun = LibraryBackup::RestoreFrom(backup, kNow);
        core::Conn().Close();
        EXPECT_TRUE(rerun.ok) << rerun.message.toStdString();
        EXPECT_EQ(SongsIn(database), 4);
        EXPECT_TRUE(SomeKeptCopyIs(damaged)) << KeptCopies(keptFolder).join(' ').toStdString();
        ExpectNothingLeft();
      }
      if (kind == Kill::InKeptCopy) continue;
      EXPECT_LT(n, 100000);  // a run went through
      EXPECT_GT(n, 10);
    }
  }
}

// A restore over a library cut short inside a page whose writing fails
// half-way: SQLite takes back what it wrote, but cannot give the cut page
// its bytes again. The copy kept before the first write is all that holds
// the library's bytes: it stays, whatever the failed run leaves.
TEST_F(BackupKillTest, ARestoreFailingHalfWayOverADamagedLibraryKeepsItsBytes) {
  const QString backup = Backup();
  const QByteArray whole = home->read(QStringLiteral("Karaoke.mdb"));
  const QByteArray damaged = whole.left(whole.size() - 1500);
  int failedRuns = 0;
  int n = 1;
  for (; n < 200; ++n) {
    SCOPED_TRACE(n);
    PutBack(damaged);
    KilledInChild([&] {
      FailAtSqliteWrite(QStringLiteral("/Karaoke\\.mdb$"), n);
      if (LibraryBackup::RestoreFrom(backup, kNow).ok) ::raise(SIGKILL);  // tells the parent it went through
    });
    if (SongsIn(database) == 4 && home->read(QStringLiteral("Karaoke.mdb")) != damaged) break;
    ++failedRuns;
    EXPECT_TRUE(home->read(QStringLiteral("Karaoke.mdb")) == damaged || SomeKeptCopyIs(damaged));
  }
  EXPECT_LT(n, 200);  // failing past the last write, the restore went through
  EXPECT_GT(failedRuns, 3);
}

}  // namespace
}  // namespace tunora::test
