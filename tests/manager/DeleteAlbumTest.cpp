// Deleting an album from the main window: the questions, the rows and files
// that go, and everything that stays.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using platform::ui::Script;

// Fixture for deleting albums from the main window. Each test builds the library, starts the
// manager, then drives the delete command with scripted answers to the message boxes.
class ManagerDeleteAlbum : public ManagerTest {
 protected:
  // The library is built before the manager starts so that the manager opens it. The returned
  // window may be null, so every test asserts it first.
  manager::frmEditList* Start() {
    MakeLibrary();
    return StartManager();
  }
  // Answers are queued before the click because every question is asked during the click and takes
  // the answers in order. A row of -1 leaves no album selected.
  void Delete(manager::frmEditList* w, int row, std::initializer_list<const char*> answers) {
    w->grdFind->SetSelectedRow(row);
    for (const char* a : answers) Script::Answer(QString::fromLatin1(a));
    w->PanelCommand("M2(3)")->click();
  }
  // The whole prompt is compared, so the \r breaks and the trailing space must stay exactly as
  // shown.
  static QString Question(const QString& name) {
    return "การลบอัลบั้ม [ " + name + " ]  \rจะทำให้ข้อมูลรายการเพลงทั้งหมดสูญหาย\r คุณต้องการลบอับปั้ม ใช่หรือไม่ ";
  }
  // Both arguments are pasted into the SQL as they are, so callers quote values and the column
  // "group" themselves. A where of "1" counts the whole table.
  qint64 Rows(const QString& table, const QString& where) {
    return Count("SELECT count(*) FROM " + table + " WHERE " + where);
  }
};

TEST_F(ManagerDeleteAlbum, YesTwiceRemovesOnlyThatAlbumsRowsAndFiles) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Cleared so that index 0 is the first media command sent by the delete.
  media->commands.clear();
  // Row 2 is album 0003. The answers confirm the delete, confirm removing its files and close the
  // completion box.
  Delete(w, 2, {"Yes", "Yes", "OK"});

  EXPECT_EQ(media->commands.value(0), "close KOVELTA");  // the preview stopped first
  EXPECT_EQ(AskedPrompts(), (QStringList{Question("กรุงเทพ ป๊อป"), "คุณต้องการลบไฟล์ในอัลบั้ม กรุงเทพ ป๊อป ใช่หรือไม่ !",
                                         "การลบเสร็จสมบูรณ์ "}));
  const auto asked = Script::Asked();
  EXPECT_EQ(asked[0].buttons, platform::ui::vbYesNo | platform::ui::vbCritical);
  EXPECT_EQ(asked[1].buttons, platform::ui::vbYesNo | platform::ui::vbExclamation);
  EXPECT_EQ(asked[2].buttons, platform::ui::vbInformation);
  EXPECT_EQ(asked[0].title, "Sorvane Tunora 1.011");

  EXPECT_EQ(Rows("album", "id = '0003'"), 0);
  EXPECT_EQ(Rows("song", "idAlbum = '0003'"), 0);
  EXPECT_EQ(Rows("runsong", "\"group\" = '0003'"), 0);
  // The library starts with 3 albums and 4 songs, so 2 and 3 remain: album 0003 held one song.
  EXPECT_EQ(Rows("album", "1"), 2);
  EXPECT_EQ(Rows("song", "1"), 3);
  EXPECT_EQ(Rows("runsong", "1"), 2);
  // Album 0003's a.mp3 is gone; album 0001's file of the same name stays.
  EXPECT_FALSE(QFile::exists(AlbumFolder("0003") + "/a.mp3"));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));

  // The list holds the remaining albums in id order, the first one open, and
  // the totals follow.
  EXPECT_EQ(Column(*w->grdFind, 6), (QStringList{"0001", "0002"}));
  // The first remaining album, 0001, is selected and opened. The list shows its two songs, while
  // the count label shows 3, the songs left in the whole library.
  EXPECT_EQ(w->grdFind->SelectedRow(), 0);
  EXPECT_EQ(Column(*w->grdList, 2), (QStringList{"10001", "10002"}));
  EXPECT_EQ(w->txtidAlbum->text(), "0001");
  EXPECT_EQ(w->lblnumCount->text(), "3 เพลง");
  EXPECT_EQ(w->lblSizeAll->text(), "12.00 Mb.");
  // An empty log means no error was recorded during the delete.
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerDeleteAlbum, NoToTheFileQuestionKeepsTheFiles) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Answering No to the second question still removes the rows but leaves the album's folder
  // untouched.
  Delete(w, 0, {"Yes", "No", "OK"});
  EXPECT_EQ(Rows("album", "id = '0001'"), 0);
  EXPECT_EQ(Rows("song", "idAlbum = '0001'"), 0);
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  EXPECT_EQ(AskedPrompts().last(), "การลบเสร็จสมบูรณ์ ");
}

TEST_F(ManagerDeleteAlbum, NoOrNoSelectionDeletesNothing) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Answering No at the first question ends the command before the file question is asked.
  Delete(w, 1, {"No"});
  EXPECT_EQ(AskedPrompts(), QStringList{Question("Rock Classics")});

  // Reset clears the record of asked prompts, so the next check sees only the prompts from the
  // next delete.
  Script::Reset();
  // With nothing selected, only an OK-only notice appears and no confirmation is asked.
  Delete(w, -1, {});
  EXPECT_EQ(AskedPrompts(), QStringList{"กรุณาเลือกรายการอัลบั้มที่ต้องการลบ"});
  EXPECT_EQ(Script::Asked()[0].buttons, platform::ui::vbOKOnly);

  EXPECT_EQ(Rows("album", "1"), 3);
  EXPECT_EQ(Rows("song", "1"), 4);
}

TEST_F(ManagerDeleteAlbum, TheSelectedAlbumIsDeletedEvenWhenAnotherIsOpen) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Album 0001 is open; the user selects 0002 without opening it.
  Delete(w, 1, {"Yes", "No", "OK"});
  EXPECT_EQ(Rows("album", "id = '0002'"), 0);
  EXPECT_EQ(Rows("album", "id = '0001'"), 1);
  // Right after a delete the album now selected is deleted, not the old one again.
  Script::Reset();
  Delete(w, 0, {"Yes", "No", "OK"});
  EXPECT_EQ(Rows("album", "id = '0001'"), 0);
  EXPECT_EQ(Rows("album", "1"), 1);
}

TEST_F(ManagerDeleteAlbum, DeletingTheLastAlbumLeavesAnEmptyLibrary) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Row 0 each time: the list refills after every delete, so the three albums go one after
  // another.
  for (int i = 0; i < 3; ++i) Delete(w, 0, {"Yes", "No", "OK"});
  EXPECT_EQ(Rows("album", "1"), 0);
  EXPECT_EQ(w->grdFind->ListCount(), 0);
  EXPECT_EQ(w->grdList->ListCount(), 0);
  EXPECT_EQ(w->jcTitleAlbum->text(), "");
  // With no songs left, the count label keeps only its unit.
  EXPECT_EQ(w->lblnumCount->text(), " เพลง");
  EXPECT_EQ(w->lblSize->text(), "");
}

TEST_F(ManagerDeleteAlbum, AReadOnlyFileEndsTheFileDeletionWithTheErrorBox) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  const QString a = AlbumFolder("0001") + "/a.mp3", b = AlbumFolder("0001") + "/b.mp3";
  // Making a.mp3 read-only makes the first file removal fail.
  platform::fso().SetReadOnly(a, true);
  Delete(w, 0, {"Yes", "Yes", "OK"});
  EXPECT_TRUE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(b));  // after the failure nothing more is deleted
  // The rows are gone even though the files could not be removed.
  EXPECT_EQ(Rows("album", "id = '0001'"), 0);
  EXPECT_TRUE(Log().contains("frmEditList.DelAllAlbum=70 '  ")) << Log().toStdString();
  // The error box is the last thing shown: no completion message.
  EXPECT_TRUE(AskedPrompts().last().contains("Permission denied")) << AskedPrompts().last().toStdString();
  EXPECT_FALSE(AskedPrompts().contains("การลบเสร็จสมบูรณ์ "));
}

TEST_F(ManagerDeleteAlbum, AFailedRowDeleteKeepsEveryRow) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // The trigger aborts every delete on album, so the row deletion fails inside its transaction.
  core::Conn().Execute(
      "CREATE TRIGGER keep_album BEFORE DELETE ON album BEGIN SELECT RAISE(ABORT, 'album is kept'); END");
  // Only one answer is needed: after the failure no file question follows.
  Delete(w, 0, {"Yes"});
  EXPECT_EQ(Rows("album", "id = '0001'"), 1);
  EXPECT_EQ(Rows("song", "idAlbum = '0001'"), 2);  // the songs came back with the rollback
  EXPECT_EQ(Rows("runsong", "\"group\" = '0001'"), 1);
  EXPECT_TRUE(Log().contains("clsAlbum.DelData=")) << Log().toStdString();
  EXPECT_FALSE(AskedPrompts().contains("การลบเสร็จสมบูรณ์ "));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
}

TEST_F(ManagerDeleteAlbum, AnAlbumWithoutAFolderNeverDeletesAFileOfTheSameNameInTheWorkingFolder) {
  MakeLibrary();
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  // An empty pathFile gives the album no folder. A file path built from it would be the bare name,
  // which resolves against the working directory.
  core::Conn().Execute("UPDATE album SET pathFile = '' WHERE id = '0001'");
  core::Conn().Close();
  // The working folder holds a file named like one of the album's songs.
  const QString work = home->file("work");
  QDir().mkpath(work);
  const QString previous = QDir::currentPath();
  // The working directory is set to the folder holding the bystander, so a bare "a.mp3" would
  // reach it.
  ASSERT_TRUE(QDir::setCurrent(work));
  QFile bystander(work + "/a.mp3");
  ASSERT_TRUE(bystander.open(QIODevice::WriteOnly));
  bystander.write("not a song of this album");
  bystander.close();

  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  Delete(w, 0, {"Yes", "Yes", "OK"});
  // The result is read and the directory restored before the expectations run, so later tests keep
  // the previous working directory.
  const bool survived = QFileInfo::exists(work + "/a.mp3");
  QDir::setCurrent(previous);
  EXPECT_EQ(Rows("album", "id = '0001'"), 0);
  EXPECT_EQ(Rows("song", "idAlbum = '0001'"), 0);
  EXPECT_TRUE(survived);
  EXPECT_EQ(AskedPrompts().last(), "การลบเสร็จสมบูรณ์ ");
}

}  // namespace
}  // namespace tunora::test
