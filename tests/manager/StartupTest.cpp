// The manager's start-up and what its main window shows once it is up.
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "platform/db/Connection.h"
#include "platform/widgets/ListGrid.h"
#include "support/AsNobody.h"

namespace tunora::test {
namespace {

using ManagerStartUp = ManagerTest;

TEST_F(ManagerStartUp, ConnectsToTheFoldersKaraokeMdbMakesTheFoldersAndOpensTheFirstAlbum) {
  MakeLibrary(QStringLiteral("karaoke.mdb"));  // the manager names it "Karaoke.mdb"
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);

  EXPECT_TRUE(core::Conn().IsOpen());
  EXPECT_EQ(QDir(core::Conn().FilePath()).canonicalPath(), QDir(home->file("karaoke.mdb")).canonicalPath());
  for (const char* folder : {"song", "Picture", "soundFX"})
    EXPECT_TRUE(QDir(home->file(QString::fromLatin1(folder))).exists()) << folder;

  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "Sorvane Tunora 1.011");
  EXPECT_EQ(w->Label9->text(), "v1.011");
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);

  // Every album in id order; the first one is open.
  EXPECT_EQ(Column(*w->grdFind, 6), (QStringList{"0001", "0002", "0003"}));
  EXPECT_EQ(Column(*w->grdFind, 2), (QStringList{"ลูกทุ่งฮิต", "Rock Classics", "กรุงเทพ ป๊อป"}));
  EXPECT_EQ(w->grdFind->SelectedRow(), 0);
  EXPECT_EQ(Column(*w->grdList, 2), (QStringList{"10001", "10002"}));
  EXPECT_EQ(Column(*w->grdList, 3), (QStringList{"ยังรักกันอยู่ไหม", "คนบ้านเดียวกัน"}));
  EXPECT_EQ(Column(*w->grdList, 4), (QStringList{"ต่าย อรทัย", "ไผ่ พงศธร"}));
  EXPECT_EQ(w->jcTitleAlbum->text(), "[รหัส 0001]-[อัลบั้ม ลูกทุ่งฮิต]-[" + AlbumFolder("0001") + "]");
  EXPECT_EQ(w->txtidAlbum->text(), "0001");
  EXPECT_EQ(w->txtNameAlbum->text(), "ลูกทุ่งฮิต");
  EXPECT_EQ(w->g_IDAlbum, "0001");

  // Totals: four songs of 14 MB in all; album 0001's folder holds 2 MB of files.
  EXPECT_EQ(w->lblnumCount->text(), "4 เพลง");
  EXPECT_EQ(w->lblSizeAll->text(), "14.00 Mb.");
  EXPECT_EQ(w->lblSize->text(), "2.00 Mb.");

  // The songs group is shown with its caption, and nothing was asked or logged.
  EXPECT_TRUE(w->PicM[0]->isVisible());
  EXPECT_EQ(w->lblMmenu->text(), "รายการเพลง");
  EXPECT_EQ(w->RememberedCaption(), "รายการเพลง");
  EXPECT_TRUE(AskedPrompts().isEmpty()) << AskedPrompts().join(" | ").toStdString();
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerStartUp, WithoutADatabaseTheWindowStillOpensWithEmptyListsAndTheErrorBox) {
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(core::Conn().IsOpen());
  EXPECT_EQ(w->grdFind->ListCount(), 0);
  EXPECT_EQ(w->grdList->ListCount(), 0);
  EXPECT_EQ(w->jcTitleAlbum->text(), "");
  EXPECT_EQ(w->lblnumCount->text(), " เพลง");
  for (const char* folder : {"song", "Picture", "soundFX"})
    EXPECT_TRUE(QDir(home->file(QString::fromLatin1(folder))).exists()) << folder;

  // The failed connection and each failed read show the manager's error box
  // and are logged.
  const QStringList asked = AskedPrompts();
  ASSERT_FALSE(asked.isEmpty());
  EXPECT_TRUE(asked.first().contains("Could not find file")) << asked.first().toStdString();
  EXPECT_TRUE(Log().contains("modMain.ConnectData=")) << Log().toStdString();
  EXPECT_TRUE(Log().contains("clsAlbum.FindGetData=")) << Log().toStdString();
}

TEST_F(ManagerStartUp, AnEmptyLibraryOpensNoAlbumAndCountsNoSong) {
  MakeEmptyLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(core::Conn().IsOpen());
  EXPECT_EQ(w->grdFind->ListCount(), 0);
  EXPECT_EQ(w->grdList->ListCount(), 0);
  EXPECT_EQ(w->jcTitleAlbum->text(), "");
  EXPECT_EQ(w->lblnumCount->text(), " เพลง");
  EXPECT_EQ(w->lblSize->text(), "");
  EXPECT_EQ(w->txtidAlbum->text(), "0001");  // the holder names the next free album id
  EXPECT_TRUE(AskedPrompts().isEmpty());
  EXPECT_EQ(Log(), "");
}

// A settings store this user cannot write: its folder made by another user
// (with sudo; met as the user nobody), its disk read-only. The registration
// is logged and said once in Thai, naming the store and the cause, with no
// program-fault box, and the library opens all the same.
TEST_F(ManagerStartUp, ASettingsStoreThatTakesNoWriteIsSaidOnceAndTheLibraryOpens) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user and to mount disks";
  MakeLibrary();
  const QString library = home->file("Karaoke.mdb");
  const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
  const QByteArray registry = qgetenv("TUNORA_REGISTRY");
  // What the start shows and opens, one line each.
  const auto start = [&] {
    auto* w = StartManager();
    return QStringList{AskedPrompts().join(" | "), core::Conn().IsOpen() ? "open" : "closed",
                       w ? QString::number(w->grdFind->ListCount()) + " albums" : "no window",
                       Log().contains("modODBC.Register_Odbc=70") ? "logged" : "not logged: " + Log()};
  };
  const auto expected = [&](const QString& store, const QString& reason) {
    return QStringList{"ไม่สามารถบันทึกแหล่งข้อมูล velmo ลงในไฟล์ค่าตั้ง " + store + " ได้ เพราะ" + reason +
                           "\rโปรแกรมจะเปิดฐานข้อมูล " + library + " โดยตรง",
                       "open", "3 albums", "logged"};
  };

  // Folder made with sudo: root's, 0755; the program folder is nobody's to write.
  const QString sudo = home->file("sudo");
  ASSERT_TRUE(QDir().mkpath(sudo));
  ::chmod(encoded(home->path()).constData(), 0777);
  for (const char* name : {"Karaoke.mdb", "Karaoke.mdb.lock", "config.ini"})
    ::chown(encoded(home->file(QString::fromLatin1(name))).constData(), tunora::test::kNobody, tunora::test::kNobody);
  qputenv("TUNORA_REGISTRY", encoded(sudo + "/registry.ini"));
  const QString asNobody = tunora::test::AsNobody([&] { return start().join("\n"); });
  EXPECT_EQ(asNobody, expected(sudo + "/registry.ini",
                               "โฟลเดอร์ " + sudo + " ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)")
                          .join("\n"));

  // A read-only disk, as root.
  const QString disk = home->file("etc");
  ASSERT_TRUE(QDir().mkpath(disk));
  ASSERT_EQ(::mount(encoded(disk).constData(), encoded(disk).constData(), nullptr, MS_BIND, nullptr), 0);
  const bool readOnly =
      ::mount(nullptr, encoded(disk).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  qputenv("TUNORA_REGISTRY", encoded(disk + "/registry.ini"));
  const QStringList asRoot = readOnly ? start() : QStringList{"not mounted read-only"};
  ::umount2(encoded(disk).constData(), MNT_DETACH);
  qputenv("TUNORA_REGISTRY", registry);
  EXPECT_EQ(asRoot, expected(disk + "/registry.ini", "ดิสก์ที่เก็บไฟล์ " + disk + "/registry.ini เป็นแบบอ่านได้อย่างเดียว"));
}

}  // namespace
}  // namespace tunora::test
