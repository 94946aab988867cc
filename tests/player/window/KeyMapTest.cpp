// The keyboard command map of the player window.
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "media/modKara.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/mci/RecordingBackend.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/search/frmFindMusic.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMENU.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

// Passed as the second argument of Form_KeyDown where a test means Ctrl held; the other tests pass
// 0 for no modifier.
constexpr int kCtrl = 2;

class KeyMap : public PlayerFixture {
 protected:
  // One album and one song are stored before the player starts, so StartSong can queue a code the
  // library knows.
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "AlbumA");
    song = AddSong("00010001", "0001", "เพลงหนึ่ง", "one.mp3");
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    // With the window's own timer stopped, nothing moves the queue by itself; only Tick(main)
    // does, so each test chooses when a song starts.
    main->Timer1->stop();
    // Drains the media commands sent while the player came up, so later filters see only what the
    // key under test sent.
    TakeCommands();
  }
  // Queues the song whose fourth cell is "00010001", lets one tick start it, then drops the open
  // and play commands that start produced.
  void StartSong() {
    Enqueue({"1", "one", "one.mp3", "00010001", "", ""});
    Tick(main);
    TakeCommands();
  }
  // Each key handled below writes its result into this label, which is why the tests read it after
  // every key.
  QString Caption() const { return main->lblTitle->text(); }
  QString song;
  frmMain* main = nullptr;
};

// Keys 112 to 115 are the virtual-key codes of F1 to F4. Each one stores the vocal mode in both
// the settings file and VocalCut and sets the caption. F2 to F4 also send one setaudio command
// naming a channel.
TEST_F(KeyMap, VocalModeKeysStoreTheModeSwitchTheChannelAndPressTheBarButton) {
  StartSong();
  struct Case {
    int key;
    const char* stored;
    const char* channel;  // "" none
    const char* caption;
  };
  // F1 comes last, so the stored mode ends back at 0. F1 is also the only row that expects no
  // setaudio command at all.
  const Case cases[] = {
      {113, "1", "left", "เสียงคาราโอเกะ"},
      {114, "2", "right", "เสียงนักร้องต้นฉบับ"},
      {115, "3", "stereo", "เสียงสเตอริโอ"},
      {112, "0", "", "เสียงอัตโนมัติ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    main->Form_KeyDown(c.key, 1);  // Shift (or Alt) changes nothing
    EXPECT_EQ(Ini("display", "cutka"), c.stored);
    EXPECT_EQ(media::VocalCut().g_cutka, QString(c.stored).toInt());
    // Only the setaudio lines sent since the last drain are kept. Exactly one of them must name
    // the row's channel.
    const QStringList sent = TakeCommands().filter("setaudio");
    if (*c.channel) {
      EXPECT_EQ(sent.filter(c.channel).size(), 1) << sent.join("|").toStdString();
    } else {
      EXPECT_TRUE(sent.isEmpty());
    }
    EXPECT_EQ(Caption(), QString::fromUtf8(c.caption));
    EXPECT_TRUE(main->picTitle->isVisible());
  }
}

// The bar is loaded first so its check box exists to follow F11 (122). F12 (123) flips changMode
// between 1 and 0, and the caption names the search mode now chosen.
TEST_F(KeyMap, F11AndF12ToggleTheirSettingsAndCaptions) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  mConfig::write_ini("display", "cuttitle", "0");
  main->Form_KeyDown(122, 0);
  EXPECT_EQ(Ini("display", "cuttitle"), "1");
  EXPECT_TRUE(bar->chkCutTitle->isChecked());
  EXPECT_EQ(Caption(), "ตัดไตเติลเพลง");
  main->Form_KeyDown(122, 0);
  EXPECT_EQ(Ini("display", "cuttitle"), "0");
  EXPECT_FALSE(bar->chkCutTitle->isChecked());
  EXPECT_EQ(Caption(), "ตัดไตเติลปกติ");

  mConfig::write_ini("display", "changMode", "1");
  main->Form_KeyDown(123, 0);
  EXPECT_EQ(Ini("display", "changMode"), "0");
  EXPECT_EQ(Caption(), "ค้นหาอัตโนมัติ");
  main->Form_KeyDown(123, 0);
  EXPECT_EQ(Ini("display", "changMode"), "1");
  EXPECT_EQ(Caption(), "ค้นหาแบบกำหนดเอง");
}

// PageUp (33) raises the stored volume and PageDown (34) lowers it, clamped to 0..6. From 5, two
// presses give 6 and then still 6. From 1, two presses give 0 and then still 0. The session level
// follows: 0xFFFF at 6 and 0 at 0.
TEST_F(KeyMap, VolumeStepsStayWithinZeroToSix) {
  mConfig::write_ini("display", "ValumeSound", "5");
  main->Form_KeyDown(33, 0);
  EXPECT_EQ(Ini("display", "ValumeSound"), "6");
  main->Form_KeyDown(33, 0);
  EXPECT_EQ(Ini("display", "ValumeSound"), "6");
  EXPECT_EQ(Caption(), "เพิ่มระดับเสียง : 6");
  EXPECT_EQ(platform::mci::SessionLevel(), 0xFFFF);  // the level every song and cheer plays at
  mConfig::write_ini("display", "ValumeSound", "1");
  main->Form_KeyDown(34, 0);
  EXPECT_EQ(Ini("display", "ValumeSound"), "0");
  EXPECT_EQ(platform::mci::SessionLevel(), 0);
  main->Form_KeyDown(34, 0);
  EXPECT_EQ(Ini("display", "ValumeSound"), "0");
  EXPECT_EQ(Caption(), "ลดระดับเสียง : 0");
}

// Delete (46) lowers the tempo step and Insert (45) raises it, by 5, within 5..100. Eighteen
// presses from 5 reach 95. Two more reach 100 and then hold there. The speed sent is the step
// times 20: step 5 sends "speed 100" and step 100 sends "speed 2000".
TEST_F(KeyMap, TempoStepsAndTheirSpeedCommands) {
  StartSong();
  for (int i = 0; i < 11; ++i) main->Form_KeyDown(46, 0);
  EXPECT_EQ(main->TempoStep(), 5);
  EXPECT_EQ(Caption(), "จังหวะช้า : 5");
  EXPECT_TRUE(TakeCommands().last().endsWith("speed 100"));
  for (int i = 0; i < 18; ++i) main->Form_KeyDown(45, 0);
  EXPECT_EQ(main->TempoStep(), 95);
  main->Form_KeyDown(45, 0);
  main->Form_KeyDown(45, 0);
  EXPECT_EQ(main->TempoStep(), 100);
  EXPECT_EQ(Caption(), "จังหวะเร็ว : 100");
  EXPECT_TRUE(TakeCommands().last().endsWith("speed 2000"));
  while (main->TempoStep() > 55) main->Form_KeyDown(46, 0);
  main->Form_KeyDown(46, 0);
  EXPECT_EQ(Caption(), "จังหวะปกติ : 50");
}

TEST_F(KeyMap, SeekKeysShowThePercentagePlayed) {
  main->Form_KeyDown(37, 0);  // nothing playing: both values 0
  EXPECT_EQ(Caption(), "ย้อนช่วงเวลา : 100%");
  StartSong();
  // A length of 100000 with a position of 25000 gives the 25% caption. That percentage is taken
  // before the seek, which moves forward 1000 to 26000.
  SetStatus(100000, 25000);
  main->Form_KeyDown(39, 0);
  EXPECT_EQ(Caption(), "เลื่อนช่วงเวลา : 25%");
  EXPECT_FALSE(TakeCommands().filter(QRegularExpression("^seek .* to 26000$")).isEmpty());
}

TEST_F(KeyMap, TransportKeysSendTheirMediaCommands) {
  StartSong();
  // F6 (117) pauses, F5 (116) plays, F7 (118) seeks to 1200 and End (35) closes. Each key's
  // commands are drained before the next key, so every filter sees only that key's own commands.
  main->Form_KeyDown(117, 0);
  EXPECT_FALSE(TakeCommands().filter(QRegularExpression("^pause")).isEmpty());
  main->Form_KeyDown(116, 0);
  EXPECT_FALSE(TakeCommands().filter(QRegularExpression("^play")).isEmpty());
  main->Form_KeyDown(118, 0);
  EXPECT_FALSE(TakeCommands().filter(QRegularExpression("^seek .* to 1200$")).isEmpty());
  main->Form_KeyDown(35, 0);  // End closes the song
  EXPECT_FALSE(TakeCommands().filter(QRegularExpression("^close")).isEmpty());
}

TEST_F(KeyMap, CheerSoundLastsWhileItsKeyIsHeldAndReplacesTheFKey) {
  StartSong();
  const QString cheer = home->write("soundFX/cheer.wav", "x");
  WaitForCheerSounds(main);  // its slots made, so that nothing makes them again
  // Ctrl with F5 plays slot 4, and Ctrl with F6 plays slot 5. Only slot 4 is filled with a file.
  main->FileFX[4] = cheer;
  main->Form_KeyDown(116, kCtrl);  // Ctrl+F5
  EXPECT_TRUE(main->FXPlaying());
  EXPECT_TRUE(TakeCommands().filter(QRegularExpression("^play")).isEmpty());  // F5 not run
  main->Form_KeyDown(117, kCtrl);  // a second cheer while the first plays: nothing
  EXPECT_TRUE(main->FXPlaying());
  // A held key repeats as release+press pairs under X: those releases end nothing.
  QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_F5, Qt::ControlModifier, QString(), true);
  QCoreApplication::sendEvent(main->Command1, &repeated);
  EXPECT_TRUE(main->FXPlaying());
  QKeyEvent released(QEvent::KeyRelease, Qt::Key_F5, Qt::ControlModifier);
  QCoreApplication::sendEvent(main->Command1, &released);
  EXPECT_FALSE(main->FXPlaying());
  // A plain F5 release after the cheer has already stopped leaves it stopped.
  main->Form_KeyUp(116, 0);
  EXPECT_FALSE(main->FXPlaying());
  main->FileFX[5] = QString();  // an empty slot plays nothing
  main->Form_KeyDown(117, kCtrl);
  EXPECT_FALSE(main->FXPlaying());
}

TEST_F(KeyMap, EscHidesThenShowsTheBarCollapsedAtTheBottomCentre) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  ASSERT_TRUE(bar->isVisible());
  // Esc (27) hides the bar and marks HideShow -1. A second Esc shows it again, collapsed
  // (ShowBarChang 0), 28 pixels high.
  main->Form_KeyDown(27, 0);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(bar->HideShow, -1);
  main->Form_KeyDown(27, 0);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->HideShow, 0);
  EXPECT_EQ(bar->ShowBarChang, 0);
  EXPECT_EQ(bar->height(), 28);  // 420 twips
}

TEST_F(KeyMap, TypedCharactersOpenTheChosenSearchOnce) {
  mConfig::write_ini("display", "changMode", "0");
  // With changMode 0 the type-ahead banner is loaded even for an ignored character, but it stays
  // hidden until a character it accepts arrives.
  QTest::keyClick(main->Command1, Qt::Key_Plus, Qt::NoModifier);  // ignored character
  auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->isVisible());
  QTest::keyClick(main->Command1, Qt::Key_A, Qt::NoModifier);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->txtFind->text(), "a");
  // The first accepted character shows the banner with bScreen -1 and starts its slide timer.
  EXPECT_EQ(overlay->bScreen, -1);
  EXPECT_TRUE(overlay->Timer1->isActive());
  // Delete carries a control character: it is no search.
  overlay->hide();
  overlay->txtFind->clear();
  QTest::keyClick(main->Command1, Qt::Key_Delete, Qt::NoModifier);
  EXPECT_FALSE(overlay->isVisible());

  // With changMode 1 the same kind of character opens the full search window instead, holding that
  // character.
  mConfig::write_ini("display", "changMode", "1");
  QTest::keyClick(main->Command1, Qt::Key_5, Qt::NoModifier);
  auto* search = core::Forms::IfLoaded<frmFindMusic>();
  ASSERT_NE(search, nullptr);
  EXPECT_TRUE(search->isVisible());
  EXPECT_EQ(search->txtFind->text(), "5");
}

// The banner on screen takes the keys; once it has gone (Enter hid it while
// it slid in, its flag not yet reset) the player's keys act again.
TEST_F(KeyMap, AKeyWhileTheOverlayHoldsTheFocusOnlyHandsItOver) {
  StartSong();
  auto* overlay = core::Forms::Load<frmFindMusicTV>();
  overlay->show();
  // -1 marks the banner as the holder of the focus. While the banner shows, F5 sends nothing.
  main->chkFocusToFindTV = -1;
  main->Form_KeyDown(116, 0);
  EXPECT_TRUE(TakeCommands().isEmpty());
  overlay->hide();
  main->Form_KeyDown(116, 0);
  EXPECT_FALSE(TakeCommands().isEmpty()) << "a hidden banner kept the key";
  // Set back to 0 so the flag does not carry past this test.
  main->chkFocusToFindTV = 0;
}

TEST_F(KeyMap, CtrlQAndTheWindowManagersCloseBothQuitToTheExitMenu) {
  // Ctrl+Q (81) unloads the player window, the bar and the play list, and shows the exit menu with
  // MenuActive -1.
  main->Form_KeyDown(81, kCtrl);
  Flush();
  EXPECT_FALSE(core::Forms::IsLoaded("frmMain"));
  EXPECT_FALSE(core::Forms::IsLoaded("frmBarMusicControl"));
  EXPECT_FALSE(core::Forms::IsLoaded("frmPlayList"));
  auto* menu = core::Forms::IfLoaded<frmMENU>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(MenuActive, -1);

  // Item 0 re-enters the player. Closing that new window then returns to the still-visible menu.
  menu->cmdItem_Click(0);
  Flush();
  frmMain* again = core::Forms::IfLoaded<frmMain>();
  ASSERT_NE(again, nullptr);
  again->close();  // the window manager's close
  Flush();
  EXPECT_FALSE(core::Forms::IsLoaded("frmMain"));
  EXPECT_TRUE(menu->isVisible());
}

}  // namespace
}  // namespace player::test
