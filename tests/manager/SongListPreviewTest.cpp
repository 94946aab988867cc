// The song list of the main window (select, edit, delete) and the preview on
// the recording media channel: what showMovie sends, position ticks, the stop
// limit, previous and next, the play state, and the marks.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/Forms.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileSub.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Slider.h"

namespace tunora::test {
namespace {

using manager::frmAddFileSub;
using manager::frmEditList;

class SongList : public ManagerTest {
 protected:
  void TearDown() override {
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }
  // The manager on the fixture library with album 0001 (two songs on disk) open.
  frmEditList* Start() {
    MakeLibrary();
    core::Conn().OpenFile(home->file("Karaoke.mdb"));
    core::Conn().Execute("UPDATE song SET TimeStart = '-', TimeStop = '-' WHERE id = '10001'");
    core::Conn().Execute("UPDATE song SET TimeStart = '45000', TimeStop = '60000' WHERE id = '10002'");
    core::Conn().Close();
    frmEditList* w = StartManager();
    EXPECT_EQ(w->txtidAlbum->text(), "0001");
    return w;
  }
  void Select(frmEditList* w, int row) {
    w->grdList->SetSelectedRow(row);
    w->grdList_Click();
  }
  QString Stored(const QString& sql) const { return core::Conn().Scalar(sql).toString(); }
};

TEST_F(SongList, SelectingARowLoadsItsMarksAndClosesThePreview) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  media->commands.clear();
  Select(w, 1);
  EXPECT_EQ(media->commands, QStringList{"close KOVELTA"});
  EXPECT_EQ(w->lblStart->text(), "45000");
  EXPECT_EQ(w->lblStop->text(), "60000");
  EXPECT_EQ(w->lblindexList->text(), "1");
  EXPECT_EQ(w->MarkSongId(), "10002");
  EXPECT_EQ(w->lblShowFile->text(), "คนบ้านเดียวกัน - ไผ่ พงศธร");
  EXPECT_EQ(w->bPlaying, 0);
  EXPECT_FALSE(w->ShowsPausePicture());
  // Not open in the preview yet: no position to mark.
  EXPECT_FALSE(w->cmdStart->isEnabled());
  EXPECT_EQ(w->lblNumber->text(), "0");
}

TEST_F(SongList, EditOkAndCancelWriteTheCellsAndTheDatabase) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  w->ShowEdit(0);
  auto* dialog = core::Forms::IfLoaded<frmAddFileSub>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(frmAddFileSub::g_IDAlbum, "0001");
  EXPECT_EQ(frmAddFileSub::G_FileForm, "");
  EXPECT_EQ(frmAddFileSub::G_nIndex, "0");
  EXPECT_EQ(dialog->cboname->currentText(), "ยังรักกันอยู่ไหม");
  dialog->cboname->setEditText("ชื่อ 'ใหม่'; 50%");
  dialog->txtTimeStart->setText("1500ms");
  dialog->cmdOK->click();
  EXPECT_EQ(w->grdList->CellText(0, 3), "ชื่อ 'ใหม่'; 50%");
  EXPECT_EQ(w->grdList->CellText(0, 8), "1500");
  EXPECT_EQ(w->grdList->CellText(0, 9), "0");  // "-" comes back as 0
  EXPECT_EQ(Stored("SELECT name FROM song WHERE id = '10001'"), "ชื่อ 'ใหม่'; 50%");
  EXPECT_EQ(Stored("SELECT TimeStart FROM song WHERE id = '10001'"), "1500");
  EXPECT_EQ(Stored("SELECT TimeStop FROM song WHERE id = '10001'"), "0");

  // Cancel: the row is saved with what was handed in.
  core::Conn().Execute("UPDATE song SET TimeStop = '-' WHERE id = '10002'");
  w->grdList->SetCellText(1, 9, "-");
  w->ShowEdit(1);
  dialog->cboname->setEditText("ไม่เก็บ");
  dialog->cmdCancle->click();
  EXPECT_EQ(w->grdList->CellText(1, 3), "คนบ้านเดียวกัน");
  EXPECT_EQ(Stored("SELECT name FROM song WHERE id = '10002'"), "คนบ้านเดียวกัน");
  EXPECT_EQ(Stored("SELECT TimeStop FROM song WHERE id = '10002'"), "0");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();

  // No current row.
  platform::ui::Script::Reset();
  w->ShowEdit(-1);
  EXPECT_EQ(AskedPrompts(), QStringList{"กรุณาเลือกรายการที่ต้องการแก้ไข"});
}

// Ctrl+A and a new title or artist typed key by key replace the whole text,
// in the first song edited and in the next ones the kept dialog edits,
// whether Ctrl is let go after A or (as xdotool's "ctrl+a" does) before it,
// after a Backspace or a Delete, and whether Backspace clears the selection
// first or the typing replaces it.
TEST_F(SongList, ATextReplacedAfterCtrlAIsSavedAsTyped) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  enum Before { kNothing, kBackspace, kDeleteAtStart };
  const struct {
    int row;
    const char* id;
    bool artist;  // the artist box, else the title box
    Before before;
    bool ctrlUpFirst;
    bool clearFirst;
    const char* typed;
  } edits[] = {{0, "10001", false, kNothing, true, true, "ลมหนาวที่บางแสน ๒๕๖๙"},
               {1, "10002", false, kNothing, false, true, "ทดสอบ"},
               {0, "10001", false, kBackspace, true, false, "ทดสอบดี"},
               {1, "10002", false, kBackspace, false, false, "night sky"},
               {0, "10001", false, kDeleteAtStart, true, false, "ทดสอบจี"},
               {1, "10002", false, kDeleteAtStart, false, true, "ใหม่"},
               {0, "10001", true, kBackspace, true, false, "นักร้องใหม่"},
               {1, "10002", true, kDeleteAtStart, false, false, "วงดนตรี"}};
  for (const auto& e : edits) {
    SCOPED_TRACE(std::string(e.id) + (e.artist ? " artist" : " title") + " before " + std::to_string(e.before) +
                 (e.ctrlUpFirst ? ", Ctrl up first" : ", Ctrl up last"));
    w->ShowEdit(e.row);
    auto* dialog = core::Forms::IfLoaded<frmAddFileSub>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QComboBox* box = e.artist ? dialog->cbonamesong : dialog->cboname;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    if (e.before == kBackspace) QTest::keyClick(box, Qt::Key_Backspace);
    if (e.before == kDeleteAtStart) {
      QTest::keyClick(box, Qt::Key_Home);
      QTest::keyClick(box, Qt::Key_Delete);
    }
    QTest::keyPress(box, Qt::Key_A, Qt::ControlModifier);  // Ctrl down, then A
    if (e.ctrlUpFirst) QTest::keyRelease(box, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(box, Qt::Key_A, e.ctrlUpFirst ? Qt::NoModifier : Qt::ControlModifier);
    if (e.clearFirst) QTest::keyClick(box, Qt::Key_Backspace);
    // Letters as the keyboard types them, one key each (a Thai one for Thai).
    for (const QChar c : QString::fromUtf8(e.typed)) {
      const Qt::Key key = c == u' '              ? Qt::Key_Space
                          : c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode())
                                               : Qt::Key(c.unicode());
      QTest::sendKeyEvent(QTest::Click, box, key, QString(c), Qt::NoModifier);
    }
    EXPECT_EQ(box->currentText(), QString::fromUtf8(e.typed));
    dialog->cmdOK->click();
    const char* column = e.artist ? "namesong" : "name";
    EXPECT_EQ(core::Conn()
                  .Scalar(QStringLiteral("SELECT %1 FROM song WHERE id = ?1").arg(column), {QString::fromLatin1(e.id)})
                  .toString(),
              QString::fromUtf8(e.typed));
    EXPECT_EQ(w->grdList->CellText(e.row, e.artist ? 4 : 3), QString::fromUtf8(e.typed));
  }
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(SongList, DeleteAsksTwiceAndTheFileGoesOnlyOnTheSecondYes) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  const QString fileA = AlbumFolder("0001") + "/a.mp3";
  const QString fileB = AlbumFolder("0001") + "/b.mp3";
  // Yes, then No to the file question.
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("No");
  w->grdList->SetSelectedRow(0);
  w->DelData(*w->grdList);
  ASSERT_EQ(AskedPrompts().size(), 3);
  EXPECT_EQ(AskedPrompts()[0], "คุณต้องการลบรายการ :\r\r- รหัส : 10001\r- เพลง : ยังรักกันอยู่ไหม\r- ศิลปิน : ต่าย อรทัย"
                               "\r\r ออกจากระบบ ใช่หรือไม่ !!!");
  EXPECT_EQ(AskedPrompts()[1], "คุณต้องการลบไฟล์ " + fileA + " ใช่หรือไม่ !");
  EXPECT_EQ(AskedPrompts()[2], "ลบรายการเสร็จสมบูรณ์");
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '10001'"), 0);
  EXPECT_EQ(Column(*w->grdList, 2), QStringList{"10002"});
  EXPECT_TRUE(QFileInfo::exists(fileA));
  EXPECT_EQ(w->lblnumCount->text(), "3 เพลง");

  // Yes twice on a read-only file: the row goes, the file stays, the completion box shows.
  platform::fso().SetReadOnly(fileB, true);
  platform::ui::Script::Reset();
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("Yes");
  w->grdList->SetSelectedRow(0);
  w->DelData(*w->grdList);
  EXPECT_EQ(AskedPrompts().size(), 3);
  EXPECT_EQ(AskedPrompts().last(), "ลบรายการเสร็จสมบูรณ์");
  EXPECT_EQ(w->grdList->ListCount(), 0);
  EXPECT_TRUE(QFileInfo::exists(fileB));
  EXPECT_EQ(w->lblnumCount->text(), "2 เพลง");

  // No to the first question deletes nothing; no row asks for one.
  platform::ui::Script::Reset();
  w->DelData(*w->grdList);
  EXPECT_EQ(AskedPrompts(), QStringList{"กรุณาเลือกรายการเพลง"});
}

TEST_F(SongList, YesTwiceDeletesTheFile) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  const QString fileB = AlbumFolder("0001") + "/b.mp3";
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("Yes");
  w->grdList->SetSelectedRow(1);
  w->DelData(*w->grdList);
  EXPECT_FALSE(QFileInfo::exists(fileB));
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id = '10002'"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM runsong"), 3);  // the run number stays
}

TEST_F(SongList, PlayOpensTheSelectedSongAtItsStartMarkOnTheGuideChannel) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 1);
  media->commands.clear();
  media->statusReply["length"] = "200000";
  w->cmdControl_Click(1);
  const QString path = AlbumFolder("0001") + "/b.mp3";
  ASSERT_GE(media->commands.size(), 5);
  EXPECT_EQ(media->commands[0], "close KOVELTA");
  EXPECT_TRUE(media->commands.contains("seek KOVELTA to 45000"));
  EXPECT_TRUE(media->commands.contains("setaudio KOVELTA source to right"));
  EXPECT_EQ(media->commands.last(), "play KOVELTA");
  EXPECT_EQ(media->openedPaths.last(), path);
  EXPECT_EQ(w->lngMusicLength, 200000);
  EXPECT_EQ(w->bPlaying, -1);
  EXPECT_TRUE(w->ShowsPausePicture());
  EXPECT_TRUE(w->Timer1.isActive());
  EXPECT_TRUE(w->ImgMp3->isVisibleTo(w->MPshow));  // ".mp3": the sound picture

  // A tick: slider, position display, stop mark.
  media->statusReply["position"] = "50000";
  w->Timer1_Timer();
  EXPECT_EQ(w->lblNumber->text(), "50000");
  EXPECT_EQ(w->sldTime->value(), 24);  // 50000 * 100 / 200001
  EXPECT_TRUE(w->Timer1.isActive());

  // The first tick at or past the stop mark: the device goes to 0 and stops.
  media->commands.clear();
  media->statusReply["position"] = "60000";
  w->Timer1_Timer();
  EXPECT_EQ(media->commands.last(), "seek KOVELTA to 0");
  EXPECT_FALSE(w->Timer1.isActive());
  EXPECT_EQ(w->bPlaying, 0);
  EXPECT_FALSE(w->ShowsPausePicture());

  // Pause in the later nine tenths, then resume: the timer runs again.
  media->statusReply["position"] = "100000";
  w->cmdControl_Click(1);
  w->Timer1_Timer();
  w->cmdControl_Click(1);
  media->commands.clear();
  w->sldTime->setValue(50);
  w->cmdControl_Click(1);
  EXPECT_EQ(media->commands, QStringList{"pause KOVELTA"});
  EXPECT_FALSE(w->Timer1.isActive());
  w->cmdControl_Click(1);
  EXPECT_TRUE(w->Timer1.isActive());
  EXPECT_EQ(w->bPlaying, -1);

  // Stop: picture, state and timer agree.
  w->cmdControl_Click(4);
  EXPECT_EQ(media->commands.last(), "seek KOVELTA to 0");
  EXPECT_EQ(w->bPlaying, 0);
  EXPECT_FALSE(w->ShowsPausePicture());
  EXPECT_FALSE(w->Timer1.isActive());
  EXPECT_EQ(w->sldTime->value(), 0);
}

TEST_F(SongList, WithoutAStopMarkTheFirstTickShowsTheLengthAndPositionsUse64Bits) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 0);  // stored "-": no stop mark
  EXPECT_EQ(w->lblStop->text(), "0");
  media->statusReply["length"] = "30000000";  // over eight hours
  w->cmdControl_Click(1);
  EXPECT_FALSE(media->commands.join("\n").contains("seek KOVELTA to 45000"));
  media->statusReply["position"] = "25000000";
  w->Timer1_Timer();
  EXPECT_EQ(w->lblStop->text(), "30000000");
  EXPECT_EQ(w->sldTime->value(), 83);
  // The slider released at 50 seeks to the middle, halves to the even millisecond.
  media->commands.clear();
  w->lngMusicLength = 201;
  w->sldTime->setValue(50);
  w->sldTime_MouseUp();
  EXPECT_EQ(media->commands.first(), "seek KOVELTA to 100");
  EXPECT_EQ(media->commands.last(), "play KOVELTA");
}

TEST_F(SongList, PreviousAndNextWrapAndKeepThePlayState) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 0);
  w->nPlayIndex = 0;
  media->openedPaths.clear();
  w->cmdControl_Click(2);  // previous from the first row: the last row
  EXPECT_EQ(w->nPlayIndex, 1);
  EXPECT_EQ(media->openedPaths.last(), AlbumFolder("0001") + "/b.mp3");
  EXPECT_EQ(w->grdList->SelectedRow(), 1);
  EXPECT_EQ(w->lblStart->text(), "45000");
  EXPECT_EQ(w->MarkSongId(), "10002");
  EXPECT_EQ(w->bPlaying, 0);
  EXPECT_FALSE(w->ShowsPausePicture());
  EXPECT_FALSE(w->Timer1.isActive());
  EXPECT_NE(media->commands.last(), "play KOVELTA");

  w->cmdControl_Click(1);  // play (slider at 0: reopens the selected row)
  EXPECT_EQ(w->bPlaying, -1);
  w->cmdControl_Click(3);  // next from the last row: the first row, still playing
  EXPECT_EQ(w->nPlayIndex, 0);
  EXPECT_EQ(media->openedPaths.last(), AlbumFolder("0001") + "/a.mp3");
  EXPECT_EQ(media->commands.last(), "play KOVELTA");
  EXPECT_EQ(w->bPlaying, -1);
  EXPECT_TRUE(w->ShowsPausePicture());
  EXPECT_TRUE(w->Timer1.isActive());
}

TEST_F(SongList, AMissingFileOpensNothingAndShowsThePlayPicture) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  w->grdFind->SetSelectedRow(1);  // album 0002: its song has no file
  w->grdFind_Click();
  Select(w, 0);
  media->openedPaths.clear();
  media->commands.clear();
  w->cmdControl_Click(1);
  EXPECT_TRUE(media->openedPaths.isEmpty());
  EXPECT_FALSE(media->commands.contains("play KOVELTA"));
  EXPECT_EQ(w->bPlaying, 0);
  EXPECT_FALSE(w->ShowsPausePicture());
  EXPECT_FALSE(w->Timer1.isActive());
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(SongList, MarksLandOnTheRememberedSongAfterAReloadOrAreRefused) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 1);  // song 10002
  w->cmdControl_Click(1);  // open in the preview: the marks take its positions
  w->lblNumber->setText("12345");
  w->lblStop->setText("200000");
  w->cmdStart_Click();
  EXPECT_EQ(w->grdList->CellText(1, 8), "12345");
  EXPECT_EQ(w->grdList->CellText(1, 9), "200000");
  EXPECT_EQ(Stored("SELECT TimeStart FROM song WHERE id = '10002'"), "12345");
  EXPECT_EQ(Stored("SELECT TimeStop FROM song WHERE id = '10002'"), "200000");

  // Song 10001 (row 0) is deleted: 10002 moves to row 0 and the marks follow it.
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("No");
  w->grdList->SetSelectedRow(0);
  w->DelData(*w->grdList);
  ASSERT_EQ(Column(*w->grdList, 2), QStringList{"10002"});
  w->lblNumber->setText("150000");
  w->cmdStop_Click();
  EXPECT_EQ(w->grdList->CellText(0, 9), "150000");
  EXPECT_EQ(Stored("SELECT TimeStop FROM song WHERE id = '10002'"), "150000");

  // Another album: the remembered song has left the list; nothing is marked.
  w->grdFind->SetSelectedRow(2);
  w->grdFind_Click();
  EXPECT_FALSE(w->cmdStart->isEnabled());
  EXPECT_FALSE(w->cmdStop->isEnabled());
  const QString before = Stored("SELECT group_concat(id || TimeStart || '/' || TimeStop) FROM song");
  w->lblNumber->setText("999");
  w->cmdStart_Click();
  w->cmdStop_Click();
  w->lblNumber_Click();
  EXPECT_EQ(Stored("SELECT group_concat(id || TimeStart || '/' || TimeStop) FROM song"), before);
  EXPECT_EQ(w->grdList->CellText(0, 8), "0");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// The position shown belongs to the song open in the preview; it never
// becomes a mark of another song.
TEST_F(SongList, AMarkButtonStoresOnlyAPositionOfTheSongOpenInThePreview) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  media->statusReply.insert("length", "300000");
  media->statusReply.insert("position", "77000");
  Select(w, 0);  // song 10001
  w->cmdControl_Click(1);
  ASSERT_EQ(w->PreviewSongId(), "10001");
  w->Timer1_Timer();
  ASSERT_EQ(w->lblNumber->text(), "77000");
  EXPECT_TRUE(w->cmdStart->isEnabled());

  // Another row: its song is not open yet, the display starts again at 0 and
  // the buttons store nothing, even pressed at once.
  Select(w, 1);  // song 10002, marks 45000 / 60000
  EXPECT_EQ(w->lblNumber->text(), "0");
  EXPECT_EQ(w->PreviewSongId(), "");
  EXPECT_FALSE(w->cmdStart->isEnabled());
  EXPECT_FALSE(w->cmdStop->isEnabled());
  w->cmdStart->click();
  w->cmdStart_Click();
  w->cmdStop_Click();
  EXPECT_EQ(Stored("SELECT TimeStart || '/' || TimeStop FROM song WHERE id = '10002'"), "45000/60000");
  EXPECT_EQ(w->grdList->CellText(1, 8), "45000");
  EXPECT_EQ(w->lblStart->text(), "45000");

  // Once it plays, the marks take its own positions.
  w->cmdControl_Click(1);
  EXPECT_EQ(w->PreviewSongId(), "10002");
  media->statusReply.insert("position", "51000");
  w->Timer1_Timer();
  ASSERT_TRUE(w->cmdStart->isEnabled());
  QTest::mouseClick(w->cmdStart, Qt::LeftButton);
  EXPECT_EQ(Stored("SELECT TimeStart FROM song WHERE id = '10002'"), "51000");
  EXPECT_EQ(Stored("SELECT TimeStart FROM song WHERE id = '10001'"), "-");

  // A panel command closes the preview: nothing is open to take a mark from.
  w->PanelCommand("M3(1)")->click();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(top) && top->isVisible()) top->close();
  EXPECT_FALSE(w->cmdStop->isEnabled());
  EXPECT_EQ(w->lblNumber->text(), "0");
}

TEST_F(SongList, TheCaptionNoLongerNamesADeletedSong) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 1);
  w->cmdControl_Click(1);
  ASSERT_EQ(w->lblShowFile->text(), "คนบ้านเดียวกัน - ไผ่ พงศธร");
  platform::ui::Script::Answer("Yes");
  platform::ui::Script::Answer("No");
  w->PanelCommand("M14")->click();
  ASSERT_EQ(Column(*w->grdList, 2), QStringList{"10001"});
  EXPECT_FALSE(w->lblShowFile->text().contains("คนบ้านเดียวกัน")) << w->lblShowFile->text().toStdString();
  EXPECT_FALSE(w->cmdStart->isEnabled());
  // Another song's caption is kept when that song stays.
  Select(w, 0);
  platform::ui::Script::Answer("No");
  w->PanelCommand("M14")->click();
  EXPECT_EQ(w->lblShowFile->text(), "ยังรักกันอยู่ไหม - ต่าย อรทัย");
}

TEST_F(SongList, ClickingThePositionResetsBothMarksAndStops) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 1);
  w->cmdControl_Click(1);
  media->commands.clear();
  QTest::mouseClick(w->lblNumber, Qt::LeftButton);
  EXPECT_EQ(w->lblStart->text(), "0");
  EXPECT_EQ(w->lblStop->text(), "0");
  EXPECT_EQ(w->grdList->CellText(1, 8), "0");
  EXPECT_EQ(w->grdList->CellText(1, 9), "0");
  EXPECT_EQ(Stored("SELECT TimeStart || '/' || TimeStop FROM song WHERE id = '10002'"), "0/0");
  EXPECT_TRUE(media->commands.contains("seek KOVELTA to 0"));
  EXPECT_EQ(w->bPlaying, 0);
}

TEST_F(SongList, FullScreenPlaysAndTheOneShotTimerClosesOnce) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Select(w, 1);
  w->cmdControl_Click(1);
  media->commands.clear();
  QTest::mouseDClick(w->MPshow, Qt::LeftButton);
  EXPECT_EQ(media->commands, QStringList{"play KOVELTA fullscreen"});
  EXPECT_EQ(w->bPlaying, -1);

  media->commands.clear();
  w->Timer2_Timer();
  EXPECT_EQ(media->commands, QStringList{"close KOVELTA"});
  EXPECT_FALSE(w->Timer2.isActive());
}

TEST_F(SongList, OnlyMp3OrMP3ShowTheSoundPicture) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  for (const auto& [name, shown] : {std::pair{"x.mp3", true}, {"x.MP3", true}, {"x.Mp3", false}, {"x.wav", false}}) {
    w->showMovie(home->file(name), w->MPshow);
    EXPECT_EQ(w->ImgMp3->isVisibleTo(w->MPshow), shown) << name;
  }
}

TEST_F(SongList, TheTotalsShowWholeUpToTheLargestCounts) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  w->lblnumCount->setText("9,999,999 เพลง");
  w->lblSize->setText("9999.99 Gb.");
  w->lblSizeAll->setText("9999.99 Gb.");
  QLabel* captions[] = {w->findChild<QLabel*>("Label5"), w->findChild<QLabel*>("Label6"),
                        w->findChild<QLabel*>("Label3")};
  QLabel* values[] = {w->lblnumCount, w->lblSize, w->lblSizeAll};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(captions[i], nullptr);
    EXPECT_GE(values[i]->width(), values[i]->sizeHint().width()) << i;
    EXPECT_GT(values[i]->x(), captions[i]->geometry().right()) << i;
    if (i < 2) {
      EXPECT_LT(values[i]->geometry().right(), captions[i + 1]->x()) << i;
    }
  }
  EXPECT_LE(w->lblSizeAll->geometry().right(), w->grdList->geometry().right());
}

}  // namespace
}  // namespace tunora::test
