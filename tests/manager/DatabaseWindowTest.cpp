// The database window: dated backups made while the database is in use,
// restores that refuse what is no song database and keep the replaced file,
// and compaction; every refusal leaves karaoke.mdb byte for byte.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QHash>
#include <QSet>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

#include "platform/db/SqlFunctions.h"

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/LibraryDamage.h"
#include "core/mConfig.h"
#include "manager/library/LibraryBackup.h"
#include "manager/library/frmDataBase.h"
#include "manager/library/frmEditList.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "support/AsNobody.h"
#include "support/DamagedFile.h"
#include "support/WriteLockHolder.h"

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
  // What the program folder holds, but the log (a refusal may be logged).
  QStringList Entries() const {
    QStringList entries = QDir(home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.removeAll("log.txt");
    return entries;
  }
  // The box of a run of action that another program keeps from the library.
  QString InUseBox(const QString& action) const {
    return action + "ไม่สำเร็จ เพราะไฟล์ " + Database() +
           " กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง ฐานข้อมูลเดิมยังคงอยู่";
  }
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

// A chosen folder that is not there, or a file: one Thai box names it, and
// nothing is made.
TEST_F(ManagerDatabase, ABackupIntoWhatIsNoFolderIsSaidInThaiAndMakesNothing) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString gone = home->file("gone/Save");
  const QString file = home->file("notes.txt");
  home->write("notes.txt", "notes");
  const std::pair<QString, QString> cases[] = {{gone, "ไม่พบโฟลเดอร์ " + gone},
                                               {file, file + " เป็นไฟล์ ไม่ใช่โฟลเดอร์"}};
  for (const auto& [chosen, reason] : cases) {
    Script::Reset();
    Script::Answer(chosen);
    Script::Answer("OK");
    d->cmdBackUp->click();
    ASSERT_EQ(Script::Asked().size(), 2);
    EXPECT_EQ(Script::Asked()[1].prompt, "สำรองฐานข้อมูลไม่สำเร็จ เพราะ" + reason);
  }
  EXPECT_FALSE(QFileInfo::exists(home->file("gone")));
  EXPECT_EQ(home->read("notes.txt"), "notes");
  EXPECT_EQ(mConfig::read_ini("Database", "backup"), "");
  EXPECT_EQ(Log(), "");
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

// On exFAT or FAT32 (no rename without replace, no hard links) the restore
// keeps the old library and brings the backup back; nothing of the run (a
// lock file made to read the backup, a hidden copy) stays beside either.
TEST_F(ManagerDatabase, ARestoreOnADiskWithoutRenameWithoutReplaceNorLinksKeepsTheOldLibrary) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString chosen = home->file("Save");
  QDir().mkpath(chosen);
  Script::Answer(chosen);
  Script::Answer("OK");
  d->cmdBackUp->click();
  core::Conn().Execute("DELETE FROM song WHERE idAlbum = '0001'");
  platform::FaultyFileSystem disk;
  disk.Fail({"RenameNoReplace", [](const QString&) { return true; }, EINVAL});
  disk.Fail("LinkFile", "", platform::err::PermissionDenied);
  platform::SetFileSystem(&disk);

  const auto restored = manager::LibraryBackup::RestoreFrom(chosen + "/karaoke_backup/STK_03_07_2009.mdb",
                                                            QDateTime(QDate(2009, 3, 7), QTime(10, 15)));
  ASSERT_TRUE(restored.ok) << restored.message.toStdString();
  EXPECT_EQ(restored.keptCopy, home->file("karaoke_backup/before-restore-20090307-101500.mdb"));
  EXPECT_EQ(SongsIn(restored.keptCopy), 2);
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);
  core::Conn().Close();
  EXPECT_EQ(IntegrityOf(Database()), "ok");
  EXPECT_EQ(QDir(home->file("karaoke_backup")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"before-restore-20090307-101500.mdb"});
  EXPECT_EQ(QDir(chosen + "/karaoke_backup").entryList(QDir::Files | QDir::Hidden), QStringList{"STK_03_07_2009.mdb"});
  EXPECT_EQ(Log(), "");
}

// No database at all, a library cut short, and one whose schema does not
// read though every page is there: each kept byte for byte.
TEST_F(ManagerDatabase, ADamagedDatabaseIsKeptByteForByteBeforeTheRestore) {
  manager::frmDataBase* d = Open();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  core::Conn().Close();
  const QByteArray whole = home->read("Karaoke.mdb");
  const int pageSize = (uchar(whole[16]) << 8) | uchar(whole[17]);
  ASSERT_GT(whole.size(), 3 * pageSize);
  QByteArray schemaGarbled = whole;
  schemaGarbled.replace(pageSize - 600, 600, QByteArray(600, 'x'));  // the schema's rows end page 1
  const QByteArray damages[] = {QByteArray("SQLite format 3") + QByteArray(50, 'x'), whole.left(whole.size() - 1500),
                                schemaGarbled};
  for (const QByteArray& damaged : damages) {
    SCOPED_TRACE(damaged.size());
    core::Conn().Close();
    QDir(home->file("karaoke_backup")).removeRecursively();
    home->write("Karaoke.mdb", damaged);
    restarts = 0;
    if (!d) {  // closed by the restore before
      window->PanelCommand("M5(1)")->click();
      d = manager::frmDataBase::IfLoaded();
      ASSERT_NE(d, nullptr);
    }
    Restore(d, backup);
    d = manager::frmDataBase::IfLoaded();
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(SongsIn(Database()), 4);
    EXPECT_EQ(home->read("karaoke_backup/before-restore-20090307-101500.mdb"), damaged);
  }
}

// A library damaged before the manager starts: one Thai box names it and
// says where to restore it, nothing else is asked, the main window opens,
// the file stays byte for byte, and the database window restores a backup.
class DamagedAtTheStart : public ManagerDatabase, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedAtTheStart, IsSaidOnceKeptByteForByteAndRestoredFromTheDatabaseWindow) {
  MakeLibrary();
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  ASSERT_EQ(DamageFile(Database(), GetParam()), "");
  const QByteArray damaged = Bytes();

  window = StartManager();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(AskedPrompts(), QStringList{core::DamagedLibraryText(Database())});
  EXPECT_EQ(Bytes(), damaged);

  window->PanelCommand("M5(1)")->click();
  manager::frmDataBase* d = manager::frmDataBase::IfLoaded();
  ASSERT_NE(d, nullptr);
  Restore(d, backup);
  EXPECT_EQ(AskedPrompts().last(), "การกู้ข้อมูลเสร็จเรียบร้อยระบบจะทำการเริ่มใหม่");
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(SongsIn(Database()), 4);
  EXPECT_EQ(home->read("karaoke_backup/before-restore-20090307-101500.mdb"), damaged);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedAtTheStart, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return DamageName(info.param); });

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

// The commonest slip: the player is still open.
TEST_F(ManagerDatabase, CompactionIsRefusedWhileAnotherConnectionHoldsTheFile) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QByteArray before = Bytes();
  platform::db::Connection player;
  player.OpenFile(Database());
  Script::Answer("Yes");
  Script::Answer("OK");
  d->isButton1->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kCompactQuestion, InUseBox("กระชับฐานข้อมูล")}));
  EXPECT_EQ(Script::Asked().last().buttons, platform::ui::vbExclamation);
  EXPECT_EQ(Bytes(), before);
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);
  EXPECT_TRUE(Log().contains("in use by another program"));
  EXPECT_EQ(QDir(home->path()).entryList({"datacompact*"}, QDir::Files | QDir::Hidden), QStringList{});
}

// A small disk of its own (tmpfs) under the program folder.
class SmallDisk {
 public:
  SmallDisk(const QString& folder, const QByteArray& size) : folder_(folder) {
    // What the folder holds now comes along onto the new disk.
    QHash<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
      QFile f(folder + "/" + name);
      if (f.open(QIODevice::ReadOnly)) files.insert(name, f.readAll());
    }
    mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, ("size=" + size).constData()) == 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
      QFile f(folder + "/" + it.key());
      if (f.open(QIODevice::WriteOnly)) f.write(it.value());
    }
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // Fills the disk to the last byte with a file of its own.
  void Fill() const {
    const int fd = ::open(QFile::encodeName(folder_ + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
    const QByteArray chunk(64 * 1024, 'f');
    for (qsizetype size = chunk.size(); size > 0; size /= 2)
      while (::write(fd, chunk.constData(), size_t(size)) == size) {
      }
    ::close(fd);
  }

 private:
  QString folder_;
  bool mounted_ = false;
};

TEST_F(ManagerDatabase, CompactionOnAFullDiskSaysSoAndLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk";
  SmallDisk disk(home->path(), "16m");
  ASSERT_TRUE(disk.mounted());
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  core::Conn().Execute("DELETE FROM song WHERE id = '10001'");  // room to compact
  const QByteArray before = Bytes();
  const QStringList files = QDir(home->path()).entryList(QDir::Files | QDir::Hidden);
  disk.Fill();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->isButton1->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kCompactQuestion, "กระชับฐานข้อมูลไม่สำเร็จ เพราะดิสก์ที่เก็บไฟล์ " + Database() +
                                                               " เต็ม (เนื้อที่ว่างไม่พอ) ฐานข้อมูลเดิมยังคงอยู่"}));
  EXPECT_EQ(Bytes(), before);
  // Nothing new beside the library but the filler and the log (whose entry
  // finds no room either): no copy, no journal.
  const QStringList after = QDir(home->path()).entryList(QDir::Files | QDir::Hidden);
  EXPECT_EQ(QSet<QString>(after.begin(), after.end()),
            (QSet<QString>(files.begin(), files.end()) + QSet<QString>{"filler", "log.txt"}));
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 3);
  EXPECT_EQ(IntegrityOf(Database()), "ok");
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

// Another program (the stock sqlite3 shell, as a database browser or a sync
// script) keeps the library past the wait, with its write lock or a plain
// read transaction: compaction and restore each say so in one Thai box,
// change nothing and leave nothing behind.
TEST_F(ManagerDatabase, AnotherProgramHoldingTheLibraryPastTheWaitIsSaidInThai) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  core::Conn().Execute("DELETE FROM song WHERE id = '10001'");  // room to compact, a row to restore
  const QByteArray before = Bytes();
  const QStringList files = Entries();
  const struct {
    const char* name;
    const char* begin;
    const char* statements;
  } holders[] = {
      {"BEGIN IMMEDIATE", "BEGIN IMMEDIATE", ""},
      {"a plain read transaction", "BEGIN", "SELECT count(*) FROM sqlite_master;"},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.name);
    WriteLockHolder shell;
    ASSERT_TRUE(shell.Start(Database(), 120, holder.statements, holder.begin)) << shell.Output().toStdString();
    Script::Reset();
    Script::Answer("Yes");
    Script::Answer("OK");
    d->isButton1->click();
    EXPECT_EQ(AskedPrompts(), (QStringList{kCompactQuestion, InUseBox("กระชับฐานข้อมูล")}));
    EXPECT_EQ(Script::Asked().last().buttons, platform::ui::vbExclamation);

    Restore(d, backup);
    ASSERT_EQ(Script::Asked().size(), 3);
    EXPECT_EQ(Script::Asked()[2].prompt, InUseBox("กู้ข้อมูล"));
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(Entries(), files);
  }
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 3);  // connected again
  EXPECT_NE(manager::frmEditList::IfLoaded(), nullptr);
  EXPECT_EQ(restarts, 0);
}

TEST_F(ManagerDatabase, ARestoreOnAFullDiskSaysSoAndLeavesNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk";
  SmallDisk disk(home->path(), "16m");
  ASSERT_TRUE(disk.mounted());
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  core::Conn().Execute("DELETE FROM song WHERE id = '10001'");
  const QByteArray before = Bytes();
  const QStringList files = Entries();
  disk.Fill();
  Restore(d, backup);
  ASSERT_EQ(Script::Asked().size(), 3);
  EXPECT_EQ(Script::Asked()[2].prompt,
            "กู้ข้อมูลไม่สำเร็จ เพราะดิสก์ที่เก็บไฟล์ " + Database() + " เต็ม (เนื้อที่ว่างไม่พอ) ฐานข้อมูลเดิมยังคงอยู่");
  EXPECT_EQ(Bytes(), before);
  // Nothing new beside the library but the filler: no kept copy, no folder for it.
  const QStringList after = Entries();
  EXPECT_EQ(QSet<QString>(after.begin(), after.end()),
            QSet<QString>(files.begin(), files.end()) + QSet<QString>{"filler"});
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 3);
  EXPECT_EQ(restarts, 0);
}

// A backup asked into a folder on a disk mounted read-only, with or without
// its karaoke_backup folder there: the box names the read-only disk.
TEST_F(ManagerDatabase, ABackupIntoAReadOnlyDiskNamesTheDisk) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a disk";
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  for (const bool folderThere : {false, true}) {
    SCOPED_TRACE(folderThere ? "karaoke_backup there" : "no karaoke_backup");
    const QString chosen = home->file(folderThere ? "cdrom2" : "cdrom");
    if (folderThere) QDir().mkpath(chosen + "/karaoke_backup");
    QDir().mkpath(chosen);
    const QByteArray folder = QFile::encodeName(chosen);
    ASSERT_EQ(::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    Script::Reset();
    Script::Answer(chosen);
    Script::Answer("OK");
    d->cmdBackUp->click();
    ::umount2(folder.constData(), MNT_DETACH);
    EXPECT_EQ(AskedPrompts().value(1), "สำรองฐานข้อมูลไม่สำเร็จ: ไม่สามารถเขียนไฟล์ในโฟลเดอร์ " + chosen +
                                           "/karaoke_backup เพราะดิสก์ที่เก็บไฟล์ " + chosen +
                                           "/karaoke_backup/STK_03_07_2009.mdb เป็นแบบอ่านได้อย่างเดียว");
    EXPECT_EQ(Script::Asked().value(1).buttons, platform::ui::vbCritical);
    EXPECT_EQ(QDir(chosen + "/karaoke_backup").exists(), folderThere);
  }
  EXPECT_EQ(mConfig::read_ini("Database", "backup"), "");
  EXPECT_EQ(Log(), "");
}

// The library is a link, in a folder the user may write, to a file in a
// folder the user may not: SQLite's journal would go beside that file, so
// compaction and restore refuse at once naming that folder, as the
// ordinary user nobody meets it.
TEST_F(ManagerDatabase, ALibraryLinkedIntoAFolderTheUserCannotWriteIsRefusedNamingThatFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  MakeLibrary();
  const QString real = home->file("real");
  QDir().mkpath(real);
  ASSERT_TRUE(QFile::rename(Database(), real + "/Karaoke.mdb"));
  ASSERT_TRUE(QFile::link(real + "/Karaoke.mdb", Database()));
  ::chmod(QFile::encodeName(real + "/Karaoke.mdb").constData(), 0666);
  ::chown(QFile::encodeName(home->path()).constData(), kNobody, kNobody);  // the link's folder is the user's
  ::chmod(QFile::encodeName(home->path()).constData(), 0755);
  window = StartManager();
  ASSERT_NE(window, nullptr);
  window->PanelCommand("M5(1)")->click();
  auto* d = manager::frmDataBase::IfLoaded();
  ASSERT_NE(d, nullptr);
  const QString backup = home->file("backup.mdb");
  ASSERT_TRUE(QFile::copy(Database(), backup));
  ::chmod(QFile::encodeName(backup).constData(), 0644);
  const QByteArray before = Bytes();
  const QString asked = AsNobody([&] {
    Script::Reset();
    Script::Answer("Yes");
    Script::Answer("OK");
    d->isButton1->click();
    Script::Answer("Yes");
    Script::Answer("OK");
    d->cmdReData->click();
    return AskedPrompts().join(" | ");
  });
  const QString because = "ไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะโฟลเดอร์ " + real +
                          " ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้) ฐานข้อมูลเดิมยังคงอยู่";
  EXPECT_EQ(asked, QStringList({kCompactQuestion, "กระชับฐานข้อมูล" + because, kRestoreQuestion, "กู้ข้อมูล" + because})
                       .join(" | "));
  EXPECT_EQ(Bytes(), before);
  EXPECT_TRUE(QFileInfo(Database()).isSymLink());
  EXPECT_EQ(QDir(real).entryList(QDir::Files | QDir::Hidden), QStringList{"Karaoke.mdb"});
  EXPECT_FALSE(QDir(home->file("karaoke_backup")).exists());
}

}  // namespace
}  // namespace tunora::test
