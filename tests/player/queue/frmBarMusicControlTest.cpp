// The control bar: settings it loads and writes to config.ini, the slider
// the microphone monitor reads, opening a file into the queue, the buttons
// that send the player window its key codes, and seeking.
#include <QCheckBox>
#include <QDir>
#include <QStyle>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/Slider.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"
#include "player/window/MenuActive.h"
#include "media/VexoMixer.h"
#include <QApplication>
#include "settings/frmSettingSound.h"
#include "media/support/TestMedia.h"

namespace player::test {
namespace {

class ControlBarTest : public PlayerFixture {
 protected:
  // Load gives the bar form, loading it first if needed, so each call in a test reaches the same
  // form until it is unloaded.
  frmBarMusicControl* Bar() { return core::Forms::Load<frmBarMusicControl>(); }
};

TEST_F(ControlBarTest, MissingSettingsLoadAsZero) {
  // The keys are removed from the display section of config.ini so the bar loads with no stored
  // values at all.
  for (const char* key : {"cuttitle", "votesound", "cuttilenum", "votesoundnum", "CutKara", "OpenKara"})
    platform::profile::DeletePrivateProfileKey("display", key, home->file("config.ini"));
  frmBarMusicControl* bar = Bar();
  EXPECT_FALSE(bar->chkCutTitle->isChecked());
  EXPECT_FALSE(bar->cmdVoteSond->isChecked());
  EXPECT_EQ(bar->lblCuttitle->text(), "0");
  EXPECT_EQ(bar->lblVoteNum->text(), "0");
  EXPECT_EQ(bar->SldCutKara->value(), 0);
  EXPECT_EQ(bar->lblCutKara->text(), "0");
  EXPECT_EQ(bar->lblOpenKara->text(), "0");
  EXPECT_EQ(bar->lblTitle2->text(), "Sorvane Tunora Player 1.011");
  EXPECT_EQ(bar->ShowBarChang, 0);
  // Loading the bar loads the mixer window, hidden.
  ASSERT_TRUE(core::Forms::IsLoaded("VexoMixer"));
  auto* mixer = core::Forms::IfLoaded<media::VexoMixer>();
  ASSERT_NE(mixer, nullptr);
  EXPECT_FALSE(mixer->isVisible());
}

TEST_F(ControlBarTest, ActivatingTheBarClearsTheSuspendFlag) {
  frmBarMusicControl* bar = Bar();
  // MenuActive is a shared flag; -1 is set first so the check proves that activating the bar puts
  // it back to 0.
  MenuActive = -1;
  bar->show();
  QApplication::setActiveWindow(bar);
  EXPECT_EQ(MenuActive, 0);
}

TEST_F(ControlBarTest, StoredSettingsLoadIntoTheControlsAndTheMonitorState) {
  mConfig::write_ini("display", "cuttitle", "1");
  mConfig::write_ini("display", "votesound", "1");
  mConfig::write_ini("display", "cuttilenum", "3");
  mConfig::write_ini("display", "votesoundnum", "5");
  // A stored CutKara of 4.6 shows as "5", so the value is rounded when loaded, and the same text
  // is pushed to the VocalCut state the monitor reads.
  mConfig::write_ini("display", "CutKara", "4.6");
  mConfig::write_ini("display", "OpenKara", "7");
  frmBarMusicControl* bar = Bar();
  EXPECT_TRUE(bar->chkCutTitle->isChecked());
  EXPECT_TRUE(bar->cmdVoteSond->isChecked());
  EXPECT_EQ(bar->lblCuttitle->text(), "3");
  EXPECT_EQ(bar->lblVoteNum->text(), "5");
  EXPECT_EQ(bar->lblCutKara->text(), "5");
  EXPECT_EQ(bar->lblOpenKara->text(), "7");
  EXPECT_EQ(media::VocalCut().lblCutKara, "5");
  EXPECT_EQ(media::VocalCut().lblOpenKara, "7");
}

TEST_F(ControlBarTest, ArrowsAndCheckBoxesWriteTheirKeys) {
  mConfig::write_ini("display", "cuttilenum", "0");
  mConfig::write_ini("display", "cuttitle", "0");
  mConfig::write_ini("display", "votesound", "0");
  frmBarMusicControl* bar = Bar();
  // At 0 the down arrow keeps the count at 0 and still stores "0".
  bar->UpDown1_DownClick();  // never below 0
  EXPECT_EQ(bar->lblCuttitle->text(), "0");
  EXPECT_EQ(Ini("display", "cuttilenum"), "0");
  for (int i = 0; i < 3; ++i) bar->UpDown1_UpClick();
  EXPECT_EQ(Ini("display", "cuttilenum"), "3");

  mConfig::write_ini("display", "votesoundnum", "5");
  // The pointer is cleared because unloading deletes the form; Flush runs the deletion, and the
  // fresh load then reads the votesoundnum of 5 written after the first load, so one up click
  // gives 6.
  bar = nullptr;
  core::Forms::Unload<frmBarMusicControl>();
  Flush();
  bar = Bar();
  bar->UpDown4_UpClick();
  EXPECT_EQ(bar->lblVoteNum->text(), "6");
  EXPECT_EQ(Ini("display", "votesoundnum"), "6");

  // Each click on a check box toggles it and writes "1" or "0" at once.
  bar->chkCutTitle->click();
  EXPECT_EQ(Ini("display", "cuttitle"), "1");
  bar->chkCutTitle->click();
  EXPECT_EQ(Ini("display", "cuttitle"), "0");
  bar->cmdVoteSond->click();
  EXPECT_EQ(Ini("display", "votesound"), "1");
}

TEST_F(ControlBarTest, ThresholdFollowsTheSliderAtOnceAndIsStoredOnRelease) {
  mConfig::write_ini("display", "CutKara", "2");
  mConfig::write_ini("display", "OpenKara", "0");
  frmBarMusicControl* bar = Bar();
  // Moving the CutKara slider updates the label and the monitor's value at once, but config.ini
  // keeps "2" until the release handler runs.
  bar->SldCutKara->setValue(6);
  EXPECT_EQ(bar->lblCutKara->text(), "6");
  EXPECT_EQ(media::VocalCut().lblCutKara, "6");  // the monitor's next tick uses it
  EXPECT_EQ(Ini("display", "CutKara"), "2");
  bar->SldCutKara_MouseUp();
  EXPECT_EQ(Ini("display", "CutKara"), "6");

  // OpenKara works otherwise: neither label nor monitor value changes while the slider moves, only
  // when it is released.
  bar->SldOpenKara->setValue(3);
  EXPECT_EQ(bar->lblOpenKara->text(), "0");  // the hold step changes only on release
  bar->SldOpenKara_MouseUp();
  EXPECT_EQ(bar->lblOpenKara->text(), "3");
  EXPECT_EQ(media::VocalCut().lblOpenKara, "3");
  EXPECT_EQ(Ini("display", "OpenKara"), "3");
}

TEST_F(ControlBarTest, SizeTogglesAndPlacesAtTheBottomCentre) {
  frmBarMusicControl* bar = Bar();
  // A fresh load is 470 / 15 high; the toggle goes to 1300 / 15 with ShowBarChang -1, and toggling
  // back gives 420 / 15.
  EXPECT_EQ(bar->height(), 470 / 15);
  bar->move(5, 5);
  bar->ctButton1_Click();
  EXPECT_EQ(bar->ShowBarChang, -1);
  EXPECT_EQ(bar->height(), 1300 / 15);
  bar->ctButton1_Click();
  EXPECT_EQ(bar->ShowBarChang, 0);
  EXPECT_EQ(bar->height(), 420 / 15);  // not the 470 of a fresh load
  const QRect screen = bar->screen()->geometry();
  // QRect's bottom() is inclusive, one less than top plus height, so the bar's lower edge sitting
  // on the screen's lower edge means y + height equals bottom() + 1.
  EXPECT_EQ(bar->y() + bar->height(), screen.bottom() + 1);
  EXPECT_EQ(bar->x(), (screen.width() - bar->width()) / 2);
}

// The lower half's two cut-time values, from "0" to "10", are drawn whole
// in their boxes and clear of the sliders beside them; the sliders keep
// most of their design length.
TEST_F(ControlBarTest, TheCutTimeValuesShowClearOfTheirSliders) {
  frmBarMusicControl* bar = Bar();
  bar->show();
  bar->ctButton1_Click();  // the lower half
  ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
  const struct {
    QLabel* value;
    QSlider* slider;
  } pairs[] = {{bar->lblCutKara, bar->SldCutKara}, {bar->lblOpenKara, bar->SldOpenKara}};
  for (const auto& [value, slider] : pairs) {
    ASSERT_EQ(value->parentWidget(), slider->parentWidget());
    // Each slider keeps at least three quarters of its 1590 / 15 design width, so the labels are
    // not kept clear by shrinking it to nothing.
    EXPECT_GE(slider->width(), 1590 / 15 * 3 / 4);
    for (int n = 0; n <= 10; ++n) {
      const QString text = QString::number(n);
      SCOPED_TRACE(text.toStdString());
      value->setText(text);
      // Where the label draws its text, in its parent's coordinates.
      const QRect room = value->contentsRect();
      // alignedRect places a box the size of the text inside the label's contents area by the
      // label's alignment; moving it by the label's position puts it in the parent's coordinates,
      // which the slider shares as asserted above.
      const QRect ink = QStyle::alignedRect(Qt::LeftToRight, value->alignment(),
                                            QSize(value->fontMetrics().horizontalAdvance(text),
                                                  value->fontMetrics().height()),
                                            room)
                            .translated(value->pos());
      EXPECT_TRUE(ink.left() >= value->x() && ink.right() <= value->geometry().right()) << "inside its box";
      EXPECT_FALSE(ink.intersects(slider->geometry())) << "clear of the slider";
    }
  }
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) bar->grab().save(QDir(dir).filePath("control-bar-lower-half.png"));
}

TEST_F(ControlBarTest, HideButtonHidesAndRemembersIt) {
  frmBarMusicControl* bar = Bar();
  bar->show();
  // The hide button hides the bar and records HideShow as -1.
  bar->ctButton4_Click();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->HideShow, -1);
}

TEST_F(ControlBarTest, OpenFileAppendsAnOpenRowAndTitlesTheBar) {
  // One row is queued first, so the opened file becomes the second row with number "2" and the
  // count text reads ": :  2 : :".
  Enqueue({"1", "เพลง", "a.dat", "0001"});
  platform::ui::Script::Answer("/media/ดนตรี/คืนนี้.mp3");
  frmBarMusicControl* bar = Bar();
  bar->cmdOpenfile_Click();
  ASSERT_EQ(Queue()->ListCount(), 2);
  // The row's title is the file's name without extension, while g_strTitle keeps the extension.
  EXPECT_EQ(Queue()->entry(1).cells, QStringList({"2", "คืนนี้", "open", "/media/ดนตรี/คืนนี้.mp3", "0", "0"}));
  EXPECT_EQ(bar->g_strTitle, "คืนนี้.mp3");
  EXPECT_EQ(bar->lblQ->text(), ": :  2 : :");
  ASSERT_FALSE(platform::ui::Script::Asked().isEmpty());
  // The last prompt carries the file filter, so the open dialog offers those media types.
  EXPECT_TRUE(platform::ui::Script::Asked().last().prompt.contains("*.dat;*.3gp;*.avi"));

  // A "cancel" answer leaves the queue and the bar's title as they were and logs nothing.
  platform::ui::Script::Answer("cancel");
  bar->cmdOpenfile_Click();
  EXPECT_EQ(Queue()->ListCount(), 2);
  EXPECT_EQ(bar->g_strTitle, "คืนนี้.mp3");
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ControlBarTest, ButtonsSendThePlayerWindowTheirKeys) {
  StartPlayer();
  frmBarMusicControl* bar = Bar();
  AddAlbum("0001", "A");
  const QString song = AddSong("00010001", "0001", "เพลง", "a.dat");
  // Showing a song opens it under the KOVELTA alias so the buttons' commands have a target;
  // TakeCommands drains what opening it sent, leaving only each button's own commands for the
  // checks.
  core::Forms::IfLoaded<frmMain>()->showMovie(song, nullptr, 0);
  TakeCommands();

  // The cut buttons act as one group: choosing index 1 stores cutka "1", checks it, unchecks index
  // 0 and sends the left-source audio command.
  bar->cmdCutKa[1]->click();  // F2: music only
  EXPECT_EQ(Ini("display", "cutka"), "1");
  EXPECT_TRUE(bar->cmdCutKa[1]->isChecked());
  EXPECT_FALSE(bar->cmdCutKa[0]->isChecked());
  EXPECT_TRUE(TakeCommands().join("\n").contains("setaudio KOVELTA source to left"));

  bar->cmdPlayAction[1]->click();  // F6: pause
  EXPECT_TRUE(TakeCommands().join("\n").contains("pause KOVELTA"));
  bar->ctButton3->click();  // End: close the song
  EXPECT_TRUE(TakeCommands().join("\n").contains("close KOVELTA"));
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(ControlBarTest, ClosingTheCheerSoundDialogRebuildsThePlayersCheerList) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  frmBarMusicControl* bar = Bar();
  // The sound button opens frmSettingSound under the bar; FX slot 0 is written the way the dialog
  // stores a pick before the dialog is rejected.
  bar->cmdSetSound->click();
  auto* dialog = bar->findChild<settings::frmSettingSound*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  const QString cheer = tunora::test::MediaFile(tunora::test::Media::MonoWav);
  mConfig::write_ini("FX", "0", cheer);  // as the dialog stores a choice
  dialog->reject();
  Flush();
  // The player rebuilds its cheer list after the dialog closes, and the wait lets that finish; the
  // list has 13 entries and entry 0 is the file just written.
  WaitForCheerSounds(main);
  ASSERT_EQ(main->FileFX.size(), 13);
  EXPECT_EQ(main->FileFX.at(0), cheer);
}

TEST_F(ControlBarTest, ReleasingThePositionSliderSeeksAndRestartsTheLoop) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  AddAlbum("0001", "A");
  main->showMovie(AddSong("00010001", "0001", "เพลง", "a.dat"), nullptr, 0);
  // The song is 200000 long and at 1000, so the slider's value 50 maps to 50% of 200000, the seek
  // to 100000 checked below.
  SetStatus(200000, 1000);
  TakeCommands();
  frmBarMusicControl* bar = Bar();
  // Pressing the slider stops Timer1 so the playback loop cannot move the handle under the drag;
  // the release seeks, plays and restarts it.
  bar->sldTime_MouseDown();
  EXPECT_FALSE(main->Timer1->isActive());
  bar->sldTime->setValue(50);
  bar->sldTime_MouseUp();
  const QString sent = TakeCommands().join("\n");
  EXPECT_TRUE(sent.contains("seek KOVELTA to 100000")) << sent.toStdString();
  EXPECT_TRUE(sent.contains("play KOVELTA")) << sent.toStdString();
  EXPECT_TRUE(main->Timer1->isActive());
  // The released percent is also stored in the VocalCut state.
  EXPECT_EQ(media::VocalCut().sldTime, 50);
}

// A click on the track, away from the handle, seeks to the clicked place.
TEST_F(ControlBarTest, AClickOnThePositionTrackSeeksThere) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  AddAlbum("0001", "A");
  main->showMovie(AddSong("00010001", "0001", "เพลง", "a.dat"), nullptr, 0);
  SetStatus(200000, 1000);
  frmBarMusicControl* bar = Bar();
  bar->show();
  // The handle is put at the start so a click at three quarters of the track lands away from it.
  bar->SetPosition(0);
  TakeCommands();
  const QRect track = bar->sldTime->rect();
  // The click lands at three quarters of the track width; the slider's margins move the value
  // slightly, so 75 is checked within 2 and the seek is read back as percent times 2000, percent%
  // of 200000.
  QTest::mouseClick(bar->sldTime, Qt::LeftButton, {}, QPoint(track.width() * 3 / 4, track.height() / 2));
  const int percent = bar->sldTime->value();
  EXPECT_NEAR(percent, 75, 2);
  const QString sent = TakeCommands().join("\n");
  EXPECT_TRUE(sent.contains(QString("seek KOVELTA to %1").arg(percent * 2000))) << sent.toStdString();
  EXPECT_TRUE(sent.contains("play KOVELTA")) << sent.toStdString();
  EXPECT_TRUE(main->Timer1->isActive());
  EXPECT_EQ(media::VocalCut().sldTime, percent);

  // The loop's next tick shows where the song now is.
  SetStatus(200000, percent * 2000 + 500);
  Tick(main);
  EXPECT_EQ(bar->sldTime->value(), percent);
  EXPECT_EQ(LogText().toStdString(), "");
}

}  // namespace
}  // namespace player::test
