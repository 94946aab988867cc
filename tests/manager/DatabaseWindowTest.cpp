// The database window: dated backups made while the database is in use,
// restores that refuse what is no song database and keep the replaced file,
// and compaction; every refusal leaves karaoke.mdb byte for byte.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <chrono>
#include <sqlite3.h>
#include <thread>

#include "platform/db/SqlFunctions.h"

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/mConfig.h"
#include "manager/library/LibraryBackup.h"
#include "manager/library/frmDataBase.h"
#include "manager/library/frmEditList.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"

namespace tunora::test {
namespace {

using platform::ui::Script;

const QString kRestoreQuestion =
    QStringLiteral("หากคุณกำลังเปิดไฟล์ Karaoke.mdb อยู่ กรุณาปิดโปรแกรมก่อนการกู้ข้อมูล! \r\rคุณต้องการกู้ข้อมูลใช่หรือไม่?");
const QString kCompactQuestion = QStringLiteral(
    "หากคุณกำลังเปิดไฟล์ Karaoke.mdb อยู่ กรุณาปิดโปรแกรมก่อนการกระชับฐานข้อมูล! \r\rคุณต้องการกระชับฐานข้อมูลใช่หรือไม่?");

// The first value of a statement, read through a plain SQLite handle (no
// lock file of our own beside the file).
QString FirstValue(const QString& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  platform::db::RegisterSqlFunctions(db);  // the title index sorts in Thai order
  sqlite3_stmt* st = nullptr;
  QString value;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return value;
}
QString IntegrityOf(const QString& file) { return FirstValue(file, "PRAGMA integrity_check"); }
qint64 SongsIn(const QString& file) { return FirstValue(file, "SELECT count(*) FROM song").toLongLong(); }

class ManagerDatabase : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    manager::frmDataBase::SetClock([] { return QDateTime(QDate(2009, 3, 7), QTime(10, 15, 0)); });
    manager::frmDataBase::SetRestartHook([this] { ++restarts; });
  }
  void TearDown() override {
    manager::frmDataBase::SetClock(nullptr);
    manager::frmDataBase::SetRestartHook(nullptr);
    ManagerTest::TearDown();
  }
  manager::frmDataBase* Open() {
    MakeLibrary();
    window = StartManager();
    EXPECT_NE(window, nullptr);
    media->commands.clear();
    window->PanelCommand("M5(1)")->click();
    EXPECT_EQ(media->commands.value(0), "close KOVELTA");
    return manager::frmDataBase::IfLoaded();
  }
  QString Database() const { return home->file("Karaoke.mdb"); }
  QByteArray Bytes() const { return home->read("Karaoke.mdb"); }
  // Runs a restore of file with every question answered Yes.
  void Restore(manager::frmDataBase* d, const QString& file) {
    Script::Reset();
    Script::Answer("Yes");
    Script::Answer(file);
    Script::Answer("OK");
    d->cmdReData->click();
  }
  manager::frmEditList* window = nullptr;
  int restarts = 0;
};

TEST_F(ManagerDatabase, BackupIsAWholeDatedCopyMadeWhileAnotherConnectionWrites) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString chosen = home->file("Save");
  QDir().mkpath(chosen);
  // Another program is in the middle of a write.
  platform::db::Connection other;
  other.OpenFile(Database());
  other.Begin();
  other.Execute("DELETE FROM song");

  Script::Answer(chosen);
  Script::Answer("OK");
  d->cmdBackUp->click();
  other.Rollback();

  const QString backup = chosen + "/karaoke_backup/STK_03_07_2009.mdb";
  ASSERT_TRUE(QFile::exists(backup));
  EXPECT_EQ(IntegrityOf(backup), "ok");
  EXPECT_EQ(SongsIn(backup), 4);
  EXPECT_EQ(Script::Asked()[0].kind, "Folder");
  EXPECT_EQ(Script::Asked()[0].title, "<<<<  ค้นหาไฟล์  >>>>");
  EXPECT_EQ(Script::Asked()[1].prompt, "สำรองไฟล์ " + backup + " เสร็จสมบูรณ์ ");
  EXPECT_EQ(Script::Asked()[1].buttons, platform::ui::vbInformation);
  EXPECT_EQ(mConfig::read_ini("Database", "backup"), chosen + "/karaoke_backup");
  EXPECT_EQ(QDir(chosen + "/karaoke_backup").entryList(QDir::Files | QDir::Hidden), QStringList{"STK_03_07_2009.mdb"});

  // The same day again replaces the file; cancelling makes nothing.
  core::Conn().Execute("DELETE FROM song WHERE id = '10001'");
  Script::Answer(chosen + "/");
  Script::Answer("OK");
  d->cmdBackUp->click();
  EXPECT_EQ(SongsIn(backup), 3);
  Script::Reset();
  Script::Answer("cancel");
  d->cmdBackUp->click();
  EXPECT_EQ(Script::Asked().size(), 1);
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerDatabase, AnUnwritableBackupFolderSaysSoAndLeavesNothing) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString chosen = home->file("Save");
  QDir().mkpath(chosen + "/karaoke_backup");
  platform::FaultyFileSystem faulty;
  faulty.Fail("Write", "karaoke_backup", platform::err::PermissionDenied);
  platform::SetFileSystem(&faulty);
  Script::Answer(chosen);
  Script::Answer("OK");
  d->cmdBackUp->click();
  platform::SetFileSystem(nullptr);
  ASSERT_EQ(Script::Asked().size(), 2);
  EXPECT_TRUE(Script::Asked()[1].prompt.startsWith("สำรองฐานข้อมูลไม่สำเร็จ: ไม่สามารถเขียนไฟล์ในโฟลเดอร์ " + chosen +
                                                   "/karaoke_backup"));
  EXPECT_EQ(Script::Asked()[1].buttons, platform::ui::vbCritical);
  EXPECT_TRUE(QDir(chosen + "/karaoke_backup").entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(mConfig::read_ini("Database", "backup"), "");
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);  // the manager runs on
}

TEST_F(ManagerDatabase, ABackupFolderConfigIniCannotKeepIsMadeAndSaidSo) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString chosen = home->file("歌曲");
  QDir().mkpath(chosen);
  Script::Answer(chosen);
  d->cmdBackUp->click();
  EXPECT_TRUE(QFile::exists(chosen + "/karaoke_backup/STK_03_07_2009.mdb"));
  ASSERT_EQ(Script::Asked().size(), 3);
  EXPECT_TRUE(Script::Asked()[1].prompt.contains("config.ini"));
  EXPECT_EQ(Script::Asked()[1].buttons, platform::ui::vbExclamation);
}

TEST_F(ManagerDatabase, RefusedRestoresLeaveTheDatabaseByteForByte) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QByteArray before = Bytes();
  QByteArray jet(4096, '\0');
  jet.replace(4, 15, "Standard Jet DB");
  QFile::link(Database(), home->file("link.mdb"));
  const struct {
    QString file;
    QString says;
  } cases[] = {
      {home->write("notes.mdb", "just some text\n"), "ไม่ใช่ฐานข้อมูลเพลง"},
      {home->write("cut.mdb", before.left(2000)), "ไม่ใช่ฐานข้อมูลเพลง"},
      {home->write("old.mdb", jet), "Access"},
      {Database(), "ฐานข้อมูลที่ใช้งานอยู่"},
      {home->file("link.mdb"), "ฐานข้อมูลที่ใช้งานอยู่"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    Restore(d, c.file);
    ASSERT_EQ(Script::Asked().size(), 3);
    EXPECT_EQ(Script::Asked()[0].prompt, kRestoreQuestion);
    EXPECT_EQ(Script::Asked()[1].prompt, "Microsoft Acess File|*.mdb");
    EXPECT_TRUE(Script::Asked()[2].prompt.contains(c.says)) << Script::Asked()[2].prompt.toStdString();
    EXPECT_EQ(Script::Asked()[2].buttons, platform::ui::vbCritical);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);  // connected again
  }
  // No to the question, Cancel in the file dialog: nothing happens.
  Script::Reset();
  Script::Answer("No");
  d->cmdReData->click();
  Script::Answer("Yes");
  Script::Answer("cancel");
  d->cmdReData->click();
  EXPECT_EQ(Script::Asked().size(), 3);
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(QDir(home->file("karaoke_backup")).exists());
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerDatabase, RestoreIsRefusedWhileAnotherProgramHasTheDatabase) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  core::Conn().Execute("DELETE FROM song WHERE id = '10001'");
  const QByteArray before = Bytes();
  platform::db::Connection player;
  player.OpenFile(Database());
  Restore(d, backup);
  ASSERT_EQ(Script::Asked().size(), 3);
  EXPECT_TRUE(Script::Asked()[2].prompt.contains("กำลังถูกใช้งานโดยโปรแกรมอื่น"));
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 3);
  EXPECT_EQ(restarts, 0);
}

TEST_F(ManagerDatabase, RestoreBringsBackEveryRowKeepsTheOldFileAndRestarts) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString chosen = home->file("Save");
  QDir().mkpath(chosen);
  Script::Answer(chosen);
  Script::Answer("OK");
  d->cmdBackUp->click();
  core::Conn().Execute("DELETE FROM song WHERE idAlbum = '0001'");
  core::Conn().Execute("INSERT INTO album (id, nameAlbum) VALUES ('0009', 'ใหม่')");

  Restore(d, chosen + "/karaoke_backup/STK_03_07_2009.mdb");
  EXPECT_EQ(Script::Asked()[1].kind, "Open");
  EXPECT_EQ(AskedPrompts().last(), "การกู้ข้อมูลเสร็จเรียบร้อยระบบจะทำการเริ่มใหม่");
  EXPECT_EQ(Script::Asked().last().buttons, platform::ui::vbInformation);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(SongsIn(Database()), 4);
  EXPECT_EQ(IntegrityOf(Database()), "ok");
  const QString kept = home->file("karaoke_backup/before-restore-20090307-101500.mdb");
  ASSERT_TRUE(QFile::exists(kept));
  EXPECT_EQ(SongsIn(kept), 2);
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerDatabase, ADamagedDatabaseIsKeptByteForByteBeforeTheRestore) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  core::Conn().Close();
  const QByteArray damaged = QByteArray("SQLite format 3") + QByteArray(50, 'x');
  home->write("Karaoke.mdb", damaged);
  Restore(d, backup);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(SongsIn(Database()), 4);
  EXPECT_EQ(home->read("karaoke_backup/before-restore-20090307-101500.mdb"), damaged);
}

TEST_F(ManagerDatabase, CompactionKeepsEveryRowAndEndsTheManager) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  Script::Answer("No");
  d->isButton1->click();
  EXPECT_EQ(AskedPrompts(), QStringList{kCompactQuestion});
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);

  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->isButton1->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kCompactQuestion,
                                         "การกระชับและซ่อมแซมฐานข้อมูล เสร็จเรียบร้อย ! กรุณาเข้าใช้ระบบอีกครั้ง"}));
  EXPECT_EQ(manager::frmEditList::IfLoaded(), nullptr);  // the manager ended
  EXPECT_EQ(SongsIn(Database()), 4);
  EXPECT_EQ(IntegrityOf(Database()), "ok");
  EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
}

// A database tool that ignores the lock file is in the middle of a write
// when the compaction is asked for and commits beside it: the compaction
// waits for SQLite's lock or finds the row there; it is done and the tool's
// row stays.
TEST_F(ManagerDatabase, CompactionKeepsTheRowOfAToolIgnoringTheLockThatCommitsBesideIt) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  sqlite3* tool = nullptr;
  ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(Database()).constData(), &tool, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
  sqlite3_busy_timeout(tool, 20000);
  ASSERT_EQ(sqlite3_exec(tool, "BEGIN IMMEDIATE; INSERT INTO album (id, nameAlbum) VALUES ('0009', 'tool')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  int committed = -1;
  std::thread writer([&] { committed = sqlite3_exec(tool, "COMMIT", nullptr, nullptr, nullptr); });
  Script::Answer("Yes");
  Script::Answer("OK");
  d->isButton1->click();
  writer.join();
  sqlite3_close_v2(tool);
  EXPECT_EQ(committed, SQLITE_OK);
  EXPECT_EQ(AskedPrompts(), (QStringList{kCompactQuestion,
                                         "การกระชับและซ่อมแซมฐานข้อมูล เสร็จเรียบร้อย ! กรุณาเข้าใช้ระบบอีกครั้ง"}));
  EXPECT_EQ(FirstValue(Database(), "SELECT nameAlbum FROM album WHERE id = '0009'"), "tool");
  EXPECT_EQ(IntegrityOf(Database()), "ok");
  EXPECT_FALSE(QFile::exists(home->file("datacompact.mdb")));
}

TEST_F(ManagerDatabase, CompactionIsRefusedWhileAnotherConnectionHoldsTheFile) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QByteArray before = Bytes();
  platform::db::Connection player;
  player.OpenFile(Database());
  Script::Answer("Yes");
  Script::Answer("OK");  // CompactDB's error box
  d->isButton1->click();
  EXPECT_EQ(Bytes(), before);
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);
  EXPECT_TRUE(Log().contains("in use by another program"));
}

// The library's disk is mounted read-only while the manager runs: compaction
// and restore say the library is read-only, never that another program has
// it, and leave it byte for byte.
TEST_F(ManagerDatabase, OnAReadOnlyDiskCompactionAndRestoreSayReadOnly) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  const QByteArray before = Bytes();
  static platform::FaultyFileSystem readOnlyDisk;  // outlives the windows, which TearDown closes
  readOnlyDisk.Clear();
  readOnlyDisk.Fail(platform::FaultyFileSystem::Rule{
      "ReadOnlyDisk", [this](const QString& path) { return path.startsWith(home->path()); }, 0});
  platform::SetFileSystem(&readOnlyDisk);

  const QString because = "ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะดิสก์ที่เก็บไฟล์ " + Database() +
                          " เป็นแบบอ่านได้อย่างเดียว ฐานข้อมูลเดิมยังคงอยู่";
  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->isButton1->click();
  ASSERT_EQ(Script::Asked().size(), 2);
  EXPECT_EQ(Script::Asked()[1].prompt, "กระชับฐานข้อมูล" + because);
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(Bytes(), before);
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);

  // Refused before a backup file is asked for.
  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->cmdReData->click();
  ASSERT_EQ(Script::Asked().size(), 2);
  EXPECT_EQ(Script::Asked()[1].prompt, "กู้ข้อมูล" + because);
  // The same refusal where the restore is asked without the window.
  EXPECT_EQ(manager::LibraryBackup::RestoreFrom(backup, QDateTime::currentDateTime()).message, "กู้ข้อมูล" + because);
  EXPECT_EQ(Bytes(), before);
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);  // connected again
  EXPECT_EQ(restarts, 0);
  EXPECT_FALSE(QDir(home->file("karaoke_backup")).exists());
  platform::SetFileSystem(nullptr);
}

}  // namespace
}  // namespace tunora::test
