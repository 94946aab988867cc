// The manager's start-up and what its main window shows once it is up.
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "platform/db/Connection.h"
#include "platform/widgets/ListGrid.h"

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

}  // namespace
}  // namespace tunora::test
