// The song find dialog: fields and match modes as typed, summaries, the
// state kept across a close by its button, and deletes that reach only the
// song's own file.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
#include <QTemporaryDir>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/transfer/frmAddFileSub.h"
#include "core/Forms.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using manager::frmEditList_FindData;
using platform::ui::Script;
// The summary label always starts with this prefix and is followed by the row count and the summed
// size. With no rows, as in the "zz" case or after the last match is deleted, the label holds the
// prefix alone.
const QString kFound = QStringLiteral("พบรายการเพลงจำนวน : ");
const QString kRecords = QStringLiteral(" ระเบียน       ขนาดไฟล์   ");

// Each test starts with the fixture library and the manager window already running, so tests only
// open dialogs on it.
class ManagerFind : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    window = StartManager();
    ASSERT_NE(window, nullptr);
    // The apostrophe is doubled inside the SQL literal. Giving 20001 a size of 55 makes the sums
    // easy to tell apart: with 10001 at 5, 10002 at 3 and 30001 at 2, all four rows give 5+3+55+2
    // = 65 Mb.
    core::Conn().Execute("UPDATE song SET name = 'Don''t Stop', sizeFile = '55' WHERE id = '20001'");
  }
  // The command list is cleared so only this click's commands are seen. Opening the find dialog
  // must first tell the media player to close KOVELTA. Returns nullptr when the dialog did not
  // load.
  frmEditList_FindData* Open() {
    media->commands.clear();
    window->PanelCommand("M13")->click();
    EXPECT_EQ(media->commands.value(0), "close KOVELTA");
    return frmEditList_FindData::IfLoaded();
  }
  // Builds the expected Yes/No text, with \r line breaks, from the song id, title and artist in
  // that order.
  static QString DeleteQuestion(const char* id, const char* title, const char* artist) {
    return QStringLiteral("คุณต้องการลบรายการ :\r\r- รหัส : %1\r- เพลง : %2\r- ศิลปิน : %3\r\r ออกจากระบบ ใช่หรือไม่ !!!")
        .arg(QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(artist));
  }
  manager::frmEditList* window = nullptr;
};

// The dialog opens modal on field 1 and mode 0. Typing alone runs the search; no button is
// pressed.
TEST_F(ManagerFind, FindsByFieldAndModeAsTheUserTypes) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(d->SearchField(), 1);
  EXPECT_TRUE(d->optSQL[0]->isChecked());
  // Field indexes optFind2 and mode indexes optSQL. The rows show mode 0 matching from the start,
  // mode 1 anywhere and mode 2 at the end. "%" matches every title and "_" matches one letter.
  // Example: field 0, mode 2, "01" gives ids 10001, 20001 and 30001, so 5+55+2 = 62 Mb.
  const struct {
    int field;
    int mode;
    const char* text;
    QStringList ids;
    const char* summary;
  } cases[] = {
      {1, 0, "ยัง", {"10001"}, "1 ระเบียน       ขนาดไฟล์   5 Mb."},
      {1, 1, "กัน", {"10001", "10002", "30001"}, "3 ระเบียน       ขนาดไฟล์   10 Mb."},
      {1, 2, "กัน", {"10002", "30001"}, "2 ระเบียน       ขนาดไฟล์   5 Mb."},
      {1, 0, "don't", {"20001"}, "1 ระเบียน       ขนาดไฟล์   55 Mb."},  // the apostrophe is found
      {1, 0, "%", {"10001", "10002", "20001", "30001"}, "4 ระเบียน       ขนาดไฟล์   65 Mb."},
      {1, 0, "_on", {"20001"}, "1 ระเบียน       ขนาดไฟล์   55 Mb."},
      {0, 2, "01", {"10001", "20001", "30001"}, "3 ระเบียน       ขนาดไฟล์   62 Mb."},
      {2, 1, "พงศ", {"10002"}, "1 ระเบียน       ขนาดไฟล์   3 Mb."},
      {3, 0, "rock", {"20001"}, "1 ระเบียน       ขนาดไฟล์   55 Mb."},
      {4, 0, "5", {"10001", "20001"}, "2 ระเบียน       ขนาดไฟล์   60 Mb."},
      {1, 0, "zz", {}, ""},
  };
  // Field and mode are clicked before the text is set, so the search triggered by the new text
  // already uses them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    d->optFind2[c.field]->click();
    d->optSQL[c.mode]->click();
    d->txtFind->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(Column(*d->grdMusic, 1), c.ids);
    EXPECT_EQ(d->lblTitle->text(), kFound + QString::fromUtf8(c.summary));
  }
  // Choosing the artist field changes the caption next to the text box.
  d->optFind2[2]->click();
  EXPECT_EQ(d->lblFind->text(), "จาก ศิลปิน :");
  // A blank text leaves the last results; a found row shows its cells.
  d->optFind2[1]->click();
  d->optSQL[0]->click();
  d->txtFind->setText("Don");
  // Cells come in this order: id, title, artist, album, size with "Mb", the file's full path
  // through its album folder, and the album id.
  d->txtFind->setText("   ");
  EXPECT_EQ(Column(*d->grdMusic, 1), QStringList{"20001"});
  EXPECT_EQ(d->grdMusic->RowCells(0), (QStringList{"20001", "Don't Stop", "Eagles", "Rock Classics", "55Mb",
                                                   AlbumFolder("0002") + "/hotel.mp3", "0002"}));
  EXPECT_EQ(Log(), "");
}

// Clicking cmdCancle only hides the dialog. The next Open returns the same object with its field,
// mode, text and results intact.
TEST_F(ManagerFind, CloseButtonHidesWithTheSearchKeptAndTheCloseBoxUnloads) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  d->optFind2[2]->click();
  d->optSQL[1]->click();
  d->txtFind->setText("ไผ่");
  d->cmdCancle->click();
  EXPECT_FALSE(d->isVisible());
  auto* again = Open();
  EXPECT_EQ(again, d);
  EXPECT_EQ(again->SearchField(), 2);
  EXPECT_TRUE(again->optSQL[1]->isChecked());
  EXPECT_EQ(again->txtFind->text(), "ไผ่");
  EXPECT_EQ(Column(*again->grdMusic, 1), QStringList{"10002"});
  again->close();
  // close() leaves a deferred delete, so posted events must be delivered before IfLoaded reports
  // the dialog gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(frmEditList_FindData::IfLoaded(), nullptr);
  // A dialog loaded again starts over on field 1 with no text and no rows.
  auto* fresh = Open();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->SearchField(), 1);
  EXPECT_EQ(fresh->txtFind->text(), "");
  EXPECT_EQ(fresh->grdMusic->ListCount(), 0);
}

TEST_F(ManagerFind, DeleteAsksTakesTheOwnFileAndListsAgain) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  Script::Answer("OK");
  // With nothing selected, only a warning is shown and nothing else happens.
  d->cmdDel->click();  // nothing selected
  EXPECT_EQ(AskedPrompts(), QStringList{"กรุณาเลือกรายการเพลง"});

  d->txtFind->setText("คน");
  d->grdMusic->SetSelectedRow(0);
  // Reset drops earlier answers and recorded prompts, so each step checks only its own boxes.
  Script::Reset();
  Script::Answer("No");
  // No keeps the row in the database.
  d->cmdDel->click();
  EXPECT_EQ(AskedPrompts(), QStringList{DeleteQuestion("10002", "คนบ้านเดียวกัน", "ไผ่ พงศธร")});
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '10002'"), 1);

  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->cmdDel->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{DeleteQuestion("10002", "คนบ้านเดียวกัน", "ไผ่ พงศธร"), "ลบรายการเสร็จสมบูรณ์"}));
  EXPECT_EQ(Script::Asked()[0].buttons, platform::ui::vbYesNo | platform::ui::vbExclamation);
  EXPECT_EQ(Script::Asked()[1].buttons, platform::ui::vbInformation);
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '10002'"), 0);
  // b.mp3 is the file of song 10002, and it goes with the row.
  EXPECT_FALSE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  // The list is searched again after the delete; "คน" now matches nothing.
  EXPECT_EQ(d->grdMusic->ListCount(), 0);
  EXPECT_EQ(d->lblTitle->text(), kFound);
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerFind, ARowTheReadOnlyLibraryRefusesKeepsItsFile) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  // The library is closed before being marked read-only, then reopened, so the connection sees the
  // file as read-only.
  core::Conn().Close();
  platform::fso().SetReadOnly(home->file("Karaoke.mdb"), true);
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  d->txtFind->setText("คน");
  d->grdMusic->SetSelectedRow(0);
  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->cmdDel->click();
  // The failed row delete shows an error box, and then the song's file stays, the row stays and
  // the list still shows it.
  ASSERT_EQ(AskedPrompts().size(), 2);  // the question and the error box, no completion box
  EXPECT_TRUE(AskedPrompts()[1].startsWith("Error Description : "));
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '10002'"), 1);
  EXPECT_EQ(d->grdMusic->ListCount(), 1);
}

TEST_F(ManagerFind, AMissingFileAsksAgainAndABareNameSparesTheWorkingFolder) {
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  // 20001's file is missing: the second question, No keeps the row.
  d->txtFind->setText("Don");
  d->grdMusic->SetSelectedRow(0);
  // This second question names the full path that could not be found.
  const QString missing = QStringLiteral("ไม่พบตำแหน่งไฟล์ : \r\r") + AlbumFolder("0002") +
                          "/hotel.mp3\r\rคุณยังคงต้องการลบรายการจากฐานข้อมูลต่อไปหรือไม่ ?";
  Script::Answer("Yes");
  Script::Answer("No");
  d->cmdDel->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{DeleteQuestion("20001", "Don't Stop", "Eagles"), missing}));
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '20001'"), 1);

  // Its album has no folder at all: a file of that name in the working
  // folder is no file of the song's.
  core::Conn().Execute("UPDATE album SET pathFile = '' WHERE id = '0002'");
  QTemporaryDir work;
  const QString old = QDir::currentPath();
  // A file of that bare name is placed in the working folder to check that the delete does not
  // resolve the name against it.
  QDir::setCurrent(work.path());
  QFile same(work.path() + "/hotel.mp3");
  ASSERT_TRUE(same.open(QIODevice::WriteOnly));
  same.close();
  // A different text from the last one makes the list search again, now with the album's empty
  // folder.
  d->txtFind->setText("Do");
  d->grdMusic->SetSelectedRow(0);
  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("Yes");
  Script::Answer("OK");
  d->cmdDel->click();
  // The working folder is restored right after the click, before any check can end the test.
  QDir::setCurrent(old);
  // Three boxes appear: the question, the missing-file question answered Yes, and the completion
  // box.
  EXPECT_EQ(AskedPrompts().size(), 3);
  EXPECT_TRUE(AskedPrompts().value(1).startsWith("ไม่พบตำแหน่งไฟล์ : "));
  EXPECT_TRUE(QFile::exists(work.path() + "/hotel.mp3"));
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '20001'"), 0);
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace tunora::test

namespace tunora::test {
namespace {

TEST_F(ManagerFind, EditStoresTitleAndArtistOnlyAndCancelKeepsTheSong) {
  // Time marks are set to check that editing leaves them alone.
  core::Conn().Execute("UPDATE song SET TimeStart = '1500', TimeStop = '90000' WHERE id = '10002'");
  auto* d = Open();
  ASSERT_NE(d, nullptr);
  Script::Answer("OK");
  d->cmdEdit->click();  // nothing selected
  EXPECT_EQ(AskedPrompts(), QStringList{"กรุณาเลือกรายการที่ต้องการแก้ไข"});

  d->txtFind->setText("คน");
  d->grdMusic->SetSelectedRow(0);
  d->cmdEdit->click();
  auto* edit = core::Forms::IfLoaded<manager::frmAddFileSub>();
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(edit->isVisible());
  EXPECT_EQ(edit->cboname->currentText(), "คนบ้านเดียวกัน");
  EXPECT_EQ(edit->cbonamesong->currentText(), "ไผ่ พงศธร");
  // The edit form receives the title and artist but no time marks.
  EXPECT_EQ(edit->txtTimeStart->text(), "");  // no marks handed over
  // The apostrophe checks that the saved title keeps its quote.
  edit->cboname->setEditText("คนบ้านเดียวกัน (Don't)");
  edit->cbonamesong->setEditText("ไผ่");
  edit->cmdOK->click();
  EXPECT_EQ(d->grdMusic->CellText(0, 2), "คนบ้านเดียวกัน (Don't)");
  EXPECT_EQ(d->grdMusic->CellText(0, 3), "ไผ่");
  // Only name and namesong change; TimeStart and TimeStop still hold 1500 and 90000.
  auto rs = core::Conn().Query("SELECT name, namesong, TimeStart, TimeStop FROM song WHERE id = '10002'");
  ASSERT_FALSE(rs.AtEnd());
  EXPECT_EQ(rs.Value(0).toString(), "คนบ้านเดียวกัน (Don't)");
  EXPECT_EQ(rs.Value(1).toString(), "ไผ่");
  EXPECT_EQ(rs.Value(2).toString(), "1500");
  EXPECT_EQ(rs.Value(3).toString(), "90000");
  rs.Close();

  // Cancel rewrites what was handed in.
  d->cmdEdit->click();
  ASSERT_TRUE(edit->isVisible());
  edit->cboname->setEditText("ไม่บันทึก");
  edit->cmdCancle->click();
  EXPECT_EQ(d->grdMusic->CellText(0, 2), "คนบ้านเดียวกัน (Don't)");
  EXPECT_EQ(core::Conn().Scalar("SELECT name FROM song WHERE id = '10002'").toString(), "คนบ้านเดียวกัน (Don't)");
  EXPECT_EQ(Log(), "");
}

}  // namespace
}  // namespace tunora::test
