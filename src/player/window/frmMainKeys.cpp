// frmMain: the keyboard command map. Key codes are Windows virtual-key codes;
// in Shift, bit 2 is Ctrl (the only bit tested).
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <memory>

#include "core/ErrorGuard.h"
#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "media/clsSTMovie.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/widgets/ScrollingBanner.h"
#include "platform/window/Window.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusic.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "core/ModalShow.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMain.h"

namespace player {

namespace {

constexpr int kCtrl = 2;
constexpr int kTwipsPerPixel = 15;

// Percentage of the song played, as the seek captions show it.
int PercentPlayed() {
  const double p = modKara::GetMusicPos();
  const double n = modKara::GetMusicLength();
  return platform::basic::CLng(((p + 0.5) / 2 * 100) / ((n + 0.5) / 2));
}

}  // namespace

// Arrow keys are tested before the focus check, so Up or Down acts as Enter (13) and opens the
// search with an empty box, even while a panel is asking for the keys. Any key that survives the
// focus check and the effect keys falls into the switch on its virtual-key code.
void frmMain::Form_KeyDown(int KeyCode, int Shift) {
  core::Guard("frmMain", "Form_KeyDown", [&] {
    if (KeyCode == 38 || KeyCode == 40) {                  // 1
      Form_KeyPress(13);
      return;
    }
    // While a playlist, hit list or search banner asks for the focus, that window gets it and the
    // key does nothing here.
    if (DoChkFocus()) return;                              // 2
    IdleTicks_ = 0;                                        // 3
    if (FXsound(KeyCode, Shift)) return;                   // 4
    // FXsound acts on Ctrl+Q and Ctrl+O but reports only the function keys as handled, so those
    // two stop here instead of reaching the switch.
    if ((Shift & kCtrl) && (KeyCode == 79 || KeyCode == 81)) return;
    switch (KeyCode) {                                     // 5
      case 112:
        SetVocalMode(0, 150);
        break;
      case 113:
        SetVocalMode(1, 150);
        break;
      case 114:
        SetVocalMode(2, 150);
        break;
      case 115:
        SetVocalMode(3, 100);
        break;
      case 116:
        modKara::doPlay(1);
        setCaptionTitle(QStringLiteral("เล่นเพลง"), 70);
        break;
      case 117:
        modKara::doPlay(2);
        setCaptionTitle(QStringLiteral("หยุดเพลงชั่วคราว"), 150);
        break;
      case 118:
        // The player is moved to position 1200 and paused rather than closed, and the scrolling
        // title is stopped.
        modKara::SetMusicPos(1200);
        modKara::doPlay(2);
        core::Forms::Load<frmBarMusicControl>()->lblTitle->Stop();
        setCaptionTitle(QStringLiteral("หยุดเพลง"), 150);
        break;
      case 119:
        // AudioOff holds -1 for off, so the value flips between -1 and 0 on each press.
        modKara::SetAudioOnOff(modKara::AudioOff == -1 ? 0 : -1);
        setCaptionTitle(QStringLiteral("ปิดเสียงดนตรี"), 150);
        break;
      case 120:
      case 32: {
        frmPlayList* panel = core::Forms::Load<frmPlayList>();
        // The panel's Tc count is cleared and its Timer2 started before the modal show, so its
        // countdown begins when it appears.
        panel->Tc = 0;
        EnableTimer(panel->Timer2);
        ShowModalPanel(panel);
        break;
      }
      case 121: {
        frmPlayListHit* panel = core::Forms::Load<frmPlayListHit>();
        panel->Tc = 0;
        EnableTimer(panel->Timer2);
        ShowModalPanel(panel);
        break;
      }
      case 122: {
        frmBarMusicControl* bar = core::Forms::Load<frmBarMusicControl>();
        // The setting is read and written as the text "1" or "0" and mirrored on the bar's
        // checkbox.
        if (mConfig::cuttitle() != QLatin1String("1")) {
          mConfig::write_ini("display", "cuttitle", "1");
          bar->chkCutTitle->setChecked(true);
          setCaptionTitle(QStringLiteral("ตัดไตเติลเพลง"), 200);
        } else {
          mConfig::write_ini("display", "cuttitle", "0");
          bar->chkCutTitle->setChecked(false);
          setCaptionTitle(QStringLiteral("ตัดไตเติลปกติ"), 200);
        }
        break;
      }
      case 123:
        // changMode reads -1 for the list search (see OpenSearch); a press writes the other mode.
        if (mConfig::changMode() == -1) {
          mConfig::write_ini("display", "changMode", "0");
          setCaptionTitle(QStringLiteral("ค้นหาอัตโนมัติ"), 150);
        } else {
          mConfig::write_ini("display", "changMode", "1");
          setCaptionTitle(QStringLiteral("ค้นหาแบบกำหนดเอง"), 150);
        }
        break;
      case 36:
        // The song is put back to its start, cuttitleActive skips the intro by the configured
        // amount, and then play resumes.
        modKara::doPlay(3);
        cuttitleActive();
        modKara::doPlay(1);
        setCaptionTitle(QStringLiteral("เริ่มเล่นเพลงเดิมใหม่"), 170);
        break;
      case 35:
        modKara::CloseMusic();
        break;
      case 33: {
        // The volume step is kept in 0..6; at 6 another press stays at 6, and the step is saved to
        // the ini file.
        const int step = std::min(mConfig::ValumeSound() + 1, 6);
        modKara::SetVolume(step);
        mConfig::write_ini("display", "ValumeSound", QString::number(step));
        setCaptionTitle(QStringLiteral("เพิ่มระดับเสียง : ") + QString::number(step), 150);
        break;
      }
      case 34: {
        const int step = std::max(mConfig::ValumeSound() - 1, 0);
        modKara::SetVolume(step);
        mConfig::write_ini("display", "ValumeSound", QString::number(step));
        setCaptionTitle(QStringLiteral("ลดระดับเสียง : ") + QString::number(step), 150);
        break;
      }
      case 37:
        modKara::SetMusicPos(modKara::GetMusicPos() - 1000);
        modKara::doPlay(1);
        setCaptionTitle(QStringLiteral("ย้อนช่วงเวลา : ") + QString::number(PercentPlayed()) + "%", 180);
        break;
      case 39:
        modKara::SetMusicPos(modKara::GetMusicPos() + 1000);
        modKara::doPlay(1);
        setCaptionTitle(QStringLiteral("เลื่อนช่วงเวลา : ") + QString::number(PercentPlayed()) + "%", 180);
        break;
      case 46:
        // The tempo moves in steps of 5, and the speed sent is 20 times the step, so 50 gives 1000
        // (normal), 45 gives 900 and 5 gives 100. A step that would reach 0 stays at 5.
        TempoStep_ -= 5;
        if (TempoStep_ <= 0) TempoStep_ = 5;
        modKara::SetSpeed(TempoStep_ * 20);
        setCaptionTitle((TempoStep_ == 50 ? QStringLiteral("จังหวะปกติ : ") : QStringLiteral("จังหวะช้า : ")) +
                            QString::number(TempoStep_),
                        150);
        break;
      case 45:
        TempoStep_ += 5;
        // The step stops at 100, a speed of 2000.
        if (TempoStep_ >= 100) TempoStep_ = 100;
        modKara::SetSpeed(TempoStep_ * 20);
        setCaptionTitle((TempoStep_ == 50 ? QStringLiteral("จังหวะปกติ : ") : QStringLiteral("จังหวะเร็ว : ")) +
                            QString::number(TempoStep_),
                        150);
        break;
      case 27:
        ToggleBar();
        break;
      default:
        break;
    }
  });
}

// mode indexes kCaptions, so it must be 0..3. Mode 0 leaves the audio source as it is; modes 1, 2
// and 3 select sources 1, 2 and 0. The choice is saved as cutka, and the bar's matching button is
// pressed.
void frmMain::SetVocalMode(int mode, int caption) {
  static const char* const kCaptions[] = {"เสียงอัตโนมัติ", "เสียงคาราโอเกะ", "เสียงนักร้องต้นฉบับ", "เสียงสเตอริโอ"};
  media::VocalCut().g_cutka = mode;
  if (mode == 1) modKara::SetAudioSource(1);
  if (mode == 2) modKara::SetAudioSource(2);
  if (mode == 3) modKara::SetAudioSource(0);
  mConfig::write_ini("display", "cutka", QString::number(mode));
  setCaptionTitle(QString::fromUtf8(kCaptions[mode]), caption);
  core::Forms::Load<frmBarMusicControl>()->SetCutKaPressed(mode);
}

void frmMain::ShowModalPanel(QWidget* panel) {
  // When the panel closes, the mouse pointer is parked.
  ShowModalTakingKeys(panel, this, [this] { ParkPointer(); });
}

void frmMain::ShowModalTakingKeys(QWidget* window, QWidget* owner, std::function<void()> afterClose,
                                  std::function<void()> beforeKeys) {
  // Keys already come are held; keys typed later wait, unread, until the
  // window manager has handed the focus over, and then reach the window.
  QPointer<QWidget> shown(window);
  // Holding of keys starts before the show, so keys typed while the focus moves over are not lost.
  keysAhead_.Begin();
  // The QPointer turns null if the window is destroyed during the show or the focus wait. Every
  // later step checks it.
  if (shown) {
    core::ShowModal(shown, owner, std::move(afterClose));
    platform::window::WaitForFocus(shown, platform::window::kFocusHandOverMs);
  }
  // beforeKeys runs before the held keys are handed over, so the window is set up before they
  // arrive.
  if (shown && beforeKeys) beforeKeys();
  // Keys behind one that closed the window are this window's again.
  keysAhead_.GiveTo(shown, [this](const QKeyEvent& key) {
    // The held key comes as a const reference; a clone gives HandleKeyEvent its own event, freed
    // when the call returns.
    std::unique_ptr<QKeyEvent> own(key.clone());
    HandleKeyEvent(own.get());
  });
}

void frmMain::ToggleBar() {
  frmBarMusicControl* bar = core::Forms::Load<frmBarMusicControl>();
  // HideShow is -1 while the bar is hidden. Showing makes it transient for the main window, while
  // hiding it also parks the pointer.
  if (bar->HideShow == -1) {
    platform::window::SetTransientFor(bar, this);
    bar->show();
    bar->HideShow = 0;
  } else {
    bar->hide();
    bar->HideShow = -1;
    ParkPointer();
  }
  bar->Collapse();
  // The main window takes the focus back only when no menu is open.
  if (MenuActive == 0) TakeFocus();
}

bool frmMain::FXsound(int KeyCode, int Shift) {
  bool handled = false;
  core::Guard("frmMain", "FXsound", [&] {
    // Only Ctrl combinations count. Ctrl+F1..F12 map to items 0..11 of FileFX; a missing item
    // gives an empty name, which PlayMovie ignores. Even then the key counts as handled.
    if (!(Shift & kCtrl)) return;
    if (KeyCode >= 112 && KeyCode <= 123) {
      const int item = KeyCode - 112;
      PlayMovie(item < FileFX.size() ? FileFX.at(item) : QString());
      handled = true;
    } else if (KeyCode == 81) {
      unloadFrom();
    } else if (KeyCode == 79) {
      core::Forms::Load<frmBarMusicControl>()->cmdOpenfile_Click();
    }
  });
  return handled;
}

void frmMain::PlayMovie(const QString& strFileToPlay) {
  core::Guard("frmMain", "PlayMovie", [&] {
    // FXPlaying_ is -1 while an effect plays, so key repeat from a held key does not reopen it.
    // Form_KeyUp clears it.
    if (strFileToPlay.isEmpty() || FXPlaying_ == -1) return;
    clsSTMovie& player = OBJSong();
    player.ST_OpenFile(strFileToPlay);
    long volume = 0;
    player.ST_SetVolume(volume);
    player.ST_Play();
    FXPlaying_ = -1;
  });
}

void frmMain::Form_KeyUp(int /*KeyCode*/, int /*Shift*/) {
  core::Guard("frmMain", "Form_KeyUp", [&] {
    if (DoChkFocus()) return;
    // Releasing any key stops the effect, so an effect sounds only while its key is held.
    if (FXPlaying_ == -1) {
      FXPlaying_ = 0;
      OBJSong().ST_Stop();
    }
  });
}

void frmMain::Form_KeyPress(int KeyAscii) {
  core::Guard("frmMain", "Form_KeyPress", [&] {
    if (DoChkFocus()) return;                                                    // 1
    switch (KeyAscii) {                                                          // 2
      // Esc, '-', '+', '.', '/', '*', space and backspace are left to the key-down commands, so
      // space, for instance, opens the playlist without also starting a search.
      case 27: case 45: case 43: case 46: case 47: case 42: case 32: case 8:
        return;
      default:
        break;
    }
    OpenSearch(KeyAscii);
  });
}

void frmMain::OpenSearch(int KeyAscii) {
  // Enter opens the search with an empty box; any other key becomes its first character.
  const QString typed = KeyAscii == 13 ? QString() : QString(QChar(KeyAscii));
  // changMode -1 opens the modal list search, and any other value opens the search banner.
  if (mConfig::changMode() == -1) {                                              // 3
    // "list" must reach the load, which puts the queue grid first.
    frmFindMusic* search = core::Forms::Load<frmFindMusic>(
        [](frmFindMusic* f) { f->chkModeList = QStringLiteral("list"); });
    search->txtFind->setText(QString());
    search->txtFind->setText(typed);
    // The next keys reach the search, typed after the first. Showing the
    // window gave the box the focus, which selected its text: the typed
    // character stays unselected, the caret after it, so that the next key
    // follows it.
    QPointer<frmFindMusic> opened(search);
    // The search has no owner. On close, the pointer is parked and the focus returns when no menu
    // is open.
    ShowModalTakingKeys(
        search, nullptr,
        [this] {
          ParkPointer();
          if (MenuActive == 0) TakeFocus();
        },
        [opened] {
          opened->txtFind->deselect();
          opened->txtFind->setCursorPosition(opened->txtFind->text().size());
        });
    return;
  }
  frmFindMusicTV* overlay = core::Forms::Load<frmFindMusicTV>();                       // 4
  overlay->show();
  overlay->OpenedAnew();
  overlay->txtFind->setFocus();
  overlay->txtFind->setText(QString());
  // The box is already empty here, so for Enter the change handler is called directly to run the
  // search on the empty text.
  if (KeyAscii == 13) {
    overlay->txtFind->setText(QString());
    overlay->txtFind_Change();
  } else {
    overlay->txtFind->setText(typed);
  }
  // The caret goes after the typed character. The focus is set again after activateWindow so the
  // box keeps it once the banner is active.
  overlay->txtFind->setCursorPosition(overlay->txtFind->text().size());
  overlay->bScreen = -1;
  EnableTimer(overlay->Timer1);
  overlay->activateWindow();
  overlay->txtFind->setFocus();
}

void frmMain::Command1_KeyPress(int KeyAscii) { Form_KeyPress(KeyAscii); }

bool frmMain::DoChkFocus() {
  bool taken = false;
  core::Guard("frmMain", "DoChkFocus", [&] {
    // The checks run in order and stop at the first window that takes the focus, so the playlist
    // wins over the hit list and the banner.
    taken = DoChkFocusToPlaylist() || DoChkFocusToPlaylistHit() || DoChkFocusToFindTV();
  });
  return taken;
}

namespace {
bool GiveFocus(QWidget* window, QWidget* focus) {
  // With no focus target given, the window itself takes the focus.
  if (!window) return false;
  window->activateWindow();
  (focus ? focus : window)->setFocus();
  return true;
}
}  // namespace

bool frmMain::DoChkFocusToPlaylist() {
  bool taken = false;
  core::Guard("frmMain", "DoChkFocusToPlaylist", [&] {
    // The flag is -1 while the playlist should get the keys. Load creates the panel if needed.
    if (chkFocusToPlayList != -1) return;
    frmPlayList* panel = core::Forms::Load<frmPlayList>();
    taken = GiveFocus(panel, nullptr);
  });
  return taken;
}

bool frmMain::DoChkFocusToPlaylistHit() {
  bool taken = false;
  core::Guard("frmMain", "DoChkFocusToPlaylistHit", [&] {
    if (chkFocusToPlayListHit != -1) return;
    taken = GiveFocus(core::Forms::Load<frmPlayListHit>(), nullptr);
  });
  return taken;
}

bool frmMain::PassKeyToFindTV(const QKeyEvent& key) {
  frmFindMusicTV* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  // IfLoaded never creates the banner; with no banner, or none taking keys, the key stays with the
  // caller.
  if (!overlay || !overlay->TakesKeys()) return false;
  overlay->TypeKey(key);
  // Enter or Esc may have closed it; otherwise it asks for the focus again.
  if (overlay->TakesKeys()) GiveFocus(overlay, overlay->txtFind);
  // The key counts as taken even when it closed the banner.
  return true;
}

bool frmMain::DoChkFocusToFindTV() {
  bool taken = false;
  core::Guard("frmMain", "DoChkFocusToFindTV", [&] {
    if (chkFocusToFindTV != -1) return;
    // Only a banner on screen takes the keys; a panel up keeps the focus
    // (losing it would close the panel).
    frmFindMusicTV* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
    // The banner must be loaded and visible, and no modal panel may be up.
    if (!overlay || !overlay->isVisible() || QApplication::activeModalWidget()) return;
    taken = GiveFocus(overlay, overlay->txtFind);
  });
  return taken;
}

}  // namespace player
