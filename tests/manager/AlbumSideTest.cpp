// The album side of the main window: search modes, opening an album, the
// texts it shows, and renaming every file of the library.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/AlbumTexts.h"
#include "manager/library/frmEditList.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using ManagerAlbumSide = ManagerTest;

TEST_F(ManagerAlbumSide, SearchModesFilterByPrefixInTheirOrder) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  struct Case {
    QPushButton* button;
    QString caption;
    QString text;
    QStringList ids;
  };
  const Case cases[] = {
      {w->cmdFindName, " ชื่ออัลบั้ม:", "ลูก", {"0001"}},
      {w->cmdFindName, " ชื่ออัลบั้ม:", "   Rock  ", {"0002"}},          // blanks around a prefix
      {w->cmdFindName, " ชื่ออัลบั้ม:", "   ", {"0003", "0001", "0002"}},  // every album, Thai name order
      {w->cmdFindName, " ชื่ออัลบั้ม:", "O'Brien", {}},                   // an apostrophe is only a character
      {w->cmdFindID, " รหัสอัลบั้ม:", "000", {"0001", "0002", "0003"}},
      {w->cmdFindID, " รหัสอัลบั้ม:", "0003", {"0003"}},
      {w->cmdFindArtis, " ประเภท:", "ป๊", {"0003"}},
      {w->cmdFindArtis, " ประเภท:", "ลูกทุ่ง", {"0001"}},
  };
  for (const Case& c : cases) {
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_EQ(w->lblFind->text(), c.caption);
    w->txtFind->setText(c.text);
    EXPECT_EQ(Column(*w->grdFind, 6), c.ids) << c.text.toStdString();
    w->txtFind->clear();
  }
  EXPECT_TRUE(AskedPrompts().isEmpty()) << AskedPrompts().join(" | ").toStdString();
  // Searching leaves the open album, its songs and title alone.
  EXPECT_EQ(w->txtidAlbum->text(), "0001");
  EXPECT_EQ(w->grdList->ListCount(), 2);
}

// A file name is used exactly as stored, blanks at either end included: the
// file is found (no missing-file mark) and the heading shows its folder.
TEST_F(ManagerAlbumSide, FileNamesWithBlanksAtTheirEndsAreFoundAsNamed) {
  MakeLibrary();
  const QString folder = AlbumFolder("0001");
  ASSERT_TRUE(QFile::rename(folder + "/a.mp3", folder + "/ a.mp3"));
  ASSERT_TRUE(QFile::rename(folder + "/b.mp3", folder + "/b.mp3  "));
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  core::Conn().Execute("UPDATE song SET pathFileTo = ' a.mp3' WHERE id = '10001'");
  core::Conn().Execute("UPDATE song SET pathFileTo = 'b.mp3  ' WHERE id = '10002'");
  core::Conn().Close();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->txtidAlbum->text(), "0001");
  EXPECT_EQ(Column(*w->grdList, 6), (QStringList{" a.mp3", "b.mp3  "}));
  EXPECT_EQ(Column(*w->grdList, 7), (QStringList{folder + "/ a.mp3", folder + "/b.mp3  "}));
  for (int row = 0; row < 2; ++row) EXPECT_EQ(w->grdList->CellPicture(row, 1), 4) << row;  // present
  EXPECT_EQ(w->jcTitleAlbum->text(), "[รหัส 0001]-[อัลบั้ม ลูกทุ่งฮิต]-[" + folder + "]");
  // The preview opens the file by its own name.
  w->grdList->SetSelectedRow(0);
  w->grdList_Click();
  media->openedPaths.clear();
  w->cmdControl_Click(1);
  EXPECT_EQ(media->openedPaths, QStringList{folder + "/ a.mp3"});
  EXPECT_TRUE(AskedPrompts().isEmpty()) << AskedPrompts().join(" | ").toStdString();
}

TEST_F(ManagerAlbumSide, SwitchingTheModeKeepsTheListUntilTheTextChanges) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->lblFind->text(), "      ชื่ออัลบั้ม :");
  EXPECT_EQ(w->SearchMode(), 1);
  w->txtFind->setText("Rock");
  ASSERT_EQ(Column(*w->grdFind, 6), QStringList{"0002"});
  QTest::mouseClick(w->cmdFindID, Qt::LeftButton);
  EXPECT_EQ(w->SearchMode(), 0);
  EXPECT_EQ(Column(*w->grdFind, 6), QStringList{"0002"});
  w->txtFind->setText("0");
  EXPECT_EQ(Column(*w->grdFind, 6), (QStringList{"0001", "0002", "0003"}));
}

TEST_F(ManagerAlbumSide, TypingDuringARefillWaitsForItsEndAndTheListHoldsOneFillsRows) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  // A keystroke arriving while a refill runs is taken up after it, never inside it.
  QTimer::singleShot(0, w, [w] { w->txtFind->setText("Rock"); });
  w->txtFind->setText(" ");
  QStringList ids = Column(*w->grdFind, 6);
  EXPECT_EQ(ids.size(), 3);
  EXPECT_EQ(ids.removeDuplicates(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(Column(*w->grdFind, 6), QStringList{"0002"});
  EXPECT_EQ(w->txtFind->text(), "Rock");

  // The same for the delete's reload.
  QTimer::singleShot(0, w, [w] { w->txtFind->setText(""); });
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("No");
  w->grdFind->SetSelectedRow(0);
  w->DelAllAlbum();
  ids = Column(*w->grdFind, 6);
  EXPECT_EQ(ids, (QStringList{"0001", "0003"}));
  QCoreApplication::processEvents();
  ids = Column(*w->grdFind, 6);
  EXPECT_EQ(ids.size(), 2);
  EXPECT_EQ(ids.removeDuplicates(), 0);
}

TEST_F(ManagerAlbumSide, OpeningAnAlbumShowsItsSongsTitleFolderAndSize) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);

  // Album 0002's only song has no file: the title shows the file's full path.
  w->grdFind->SetSelectedRow(1);
  emit w->grdFind->Click();
  EXPECT_EQ(Column(*w->grdList, 3), QStringList{"Hotel California"});
  EXPECT_EQ(w->grdList->CellPicture(0, 1), 5);
  const QString missing = AlbumFolder("0002") + "/hotel.mp3";
  EXPECT_EQ(w->jcTitleAlbum->text(), "[รหัส 0002]-[อัลบั้ม Rock Classics]-[" + missing + "]");
  EXPECT_EQ(w->lblSize->text(), "");  // an empty folder
  EXPECT_EQ(w->txtidAlbum->text(), "0002");
  EXPECT_EQ(w->txtNameAlbum->text(), "Rock Classics");
  EXPECT_EQ(w->lblShowFile->text(), " - ");
  EXPECT_TRUE(media->commands.contains("close KOVELTA"));  // any preview stops

  // Album 0003's file is there: the title shows its folder.
  w->grdFind->SetSelectedRow(2);
  emit w->grdFind->Click();
  EXPECT_EQ(w->grdList->CellPicture(0, 1), 4);
  EXPECT_EQ(w->jcTitleAlbum->text(), "[รหัส 0003]-[อัลบั้ม กรุงเทพ ป๊อป]-[" + AlbumFolder("0003") + "]");
  EXPECT_EQ(w->lblSize->text(), "1.00 Mb.");
}

// Each open shows the folder as it is then: files added, removed or grown by
// another program right after the last open show on the next one.
TEST_F(ManagerAlbumSide, OpeningAgainShowsTheFolderAsOtherProgramsLeftIt) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  const QString folder = AlbumFolder("0001");
  const auto open = [&] {
    w->grdFind->SetSelectedRow(0);
    emit w->grdFind->Click();
    return QStringList{w->lblSize->text(), QString::number(w->grdList->CellPicture(0, 1)),
                       QString::number(w->grdList->CellPicture(1, 1))};
  };
  const auto write = [&](const QString& name, int bytes) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(bytes, 'x'));
  };
  EXPECT_EQ(open(), (QStringList{"2.00 Mb.", "4", "4"}));
  ASSERT_TRUE(QFile::remove(folder + "/b.mp3"));
  write("a.mp3", 3 * 1024 * 1024);
  write("c.mp3", 512 * 1024);
  EXPECT_EQ(open(), (QStringList{"3.50 Mb.", "4", "5"}));
  write("b.mp3", 1024 * 1024);
  ASSERT_TRUE(QFile::remove(folder + "/a.mp3"));
  EXPECT_EQ(open(), (QStringList{"1.50 Mb.", "5", "4"}));
}

TEST_F(ManagerAlbumSide, AnAlbumGoneSinceTheListWasFilledOpensNothing) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  core::Conn().Execute("DELETE FROM album WHERE id = '0002'");
  w->grdFind->SetSelectedRow(1);
  emit w->grdFind->Click();
  EXPECT_EQ(w->grdList->ListCount(), 0);
  EXPECT_EQ(w->txtNameAlbum->text(), "");
  EXPECT_EQ(w->txtidAlbum->text(), "0004");  // the next free id
}

TEST_F(ManagerAlbumSide, SongCountText) {
  const std::pair<QString, QString> cases[] = {
      {"0", " เพลง"}, {"", " เพลง"}, {"7", "7 เพลง"}, {"1234", "1,234 เพลง"}, {"1234567", "1,234,567 เพลง"}};
  for (const auto& [count, text] : cases) EXPECT_EQ(manager::SongCountText(count), text) << count.toStdString();
}

TEST_F(ManagerAlbumSide, RenameAllFilesAsksThenRenamesAfterArtistAndTitle) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  const QString before = AlbumFolder("0001") + "/a.mp3";

  platform::ui::Script::Answer("No");
  w->PanelCommand("M3(3)")->click();
  EXPECT_TRUE(QFile::exists(before));

  platform::ui::Script::Reset();
  platform::ui::Script::Answer("Yes");
  w->PanelCommand("M3(3)")->click();
  const QStringList asked = AskedPrompts();
  ASSERT_GE(asked.size(), 2);
  EXPECT_EQ(asked[0], "คุณต้องการเปลี่ยนชื่อไฟล์ใหม่ ด้วย ชื่อศิลปิน-ชื่อเพลง ใช่หรือไม่ ?");
  EXPECT_TRUE(asked.last().startsWith("ดำเนินการเปลี่ยนชื่อไฟล์เรียบร้อยจำนวน : 3 ไฟล์")) << asked.last().toStdString();
  EXPECT_FALSE(QFile::exists(before));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/ต่าย อรทัย-ยังรักกันอยู่ไหม.mp3"));
  EXPECT_EQ(core::Conn().Scalar("SELECT pathFileTo FROM song WHERE id = '10001'").toString(),
            "ต่าย อรทัย-ยังรักกันอยู่ไหม.mp3");
}

}  // namespace
}  // namespace tunora::test
