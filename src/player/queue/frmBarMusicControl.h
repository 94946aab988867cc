#pragma once
// The floating control bar: the player's mouse surface, a borderless strip at
// the bottom centre of the screen over the video. Its buttons send the player
// window the key codes of the equivalent keys (so a click and a key press do
// the same thing); the playback loop writes its position slider, scrolling
// title and time; the microphone monitor reads its two threshold labels and
// the slider (through media::VocalCut()). It owns the display settings
// cuttitle, cuttilenum, votesound, votesoundnum, CutKara and OpenKara and
// writes each change to config.ini at once. Loading it loads the hidden
// mixer window.
#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QSlider;
class QToolButton;
class QPushButton;

namespace platform::widgets {
class ScrollingBanner;
class Slider;
}

namespace player {

class frmBarMusicControl : public QDialog {
  Q_OBJECT

 public:
  frmBarMusicControl();
  ~frmBarMusicControl() override;

  void Form_Load();
  void Form_Unload();

  // ---- public state ----
  QString g_strTitle;   // title of the current song (frmMain.InfoToBar)
  int HideShow = 0;     // -1 while the user has hidden the bar
  int ShowBarChang = 0; // -1 expanded (1300 twips high), 0 collapsed

  // ---- top row ----
  QToolButton* cmdOpenfile = nullptr;
  QToolButton* cmdOpenPlaylist = nullptr;
  QToolButton* cmdSavePlaylist = nullptr;
  QLabel* lblQ = nullptr;            // queue-length text; click = F9
  QToolButton* cmdHot = nullptr;     // F10
  QToolButton* ctButton2 = nullptr;  // Home
  std::array<QToolButton*, 3> cmdPlayAction{};  // F5, F6, F7
  QToolButton* ctButton3 = nullptr;  // End
  QLabel* lblTitle2 = nullptr;       // program title while no song runs
  platform::widgets::ScrollingBanner* lblTitle = nullptr;  // scrolling song title
  QLabel* lblTime = nullptr;         // time left "m:ss"
  platform::widgets::Slider* sldTime = nullptr;        // 0..100, percent of the song played
  std::array<QToolButton*, 4> cmdCutKa{};  // F1..F4, vocal modes
  QToolButton* ctButton4 = nullptr;  // hide the bar
  QToolButton* ctButton1 = nullptr;  // expand / collapse
  QToolButton* MExit = nullptr;      // quit the player

  // ---- lower panel ----
  QCheckBox* chkCutTitle = nullptr;  // cuttitle (F11)
  QLabel* lblCuttitle = nullptr;     // cuttilenum
  QToolButton* UpDown1Up = nullptr;
  QToolButton* UpDown1Down = nullptr;
  QCheckBox* cmdVoteSond = nullptr;  // votesound
  QLabel* lblVoteNum = nullptr;      // votesoundnum
  QToolButton* UpDown4Up = nullptr;
  QToolButton* UpDown4Down = nullptr;
  QSlider* SldCutKara = nullptr;     // 0..10
  QLabel* lblCutKara = nullptr;      // threshold step, read by the monitor
  QSlider* SldOpenKara = nullptr;    // 0..10
  QLabel* lblOpenKara = nullptr;     // hold step, read by the monitor
  QPushButton* cdmSettingPic = nullptr;  // slideshow folder
  QPushButton* isButton2 = nullptr;      // score picture
  QPushButton* cmdSetSound = nullptr;    // cheer sound slots
  QPushButton* cmdSetValume = nullptr;   // a volume mixer
  QPushButton* isButton1 = nullptr;      // the desktop's sound settings
  QPushButton* cmdSetFormat = nullptr;   // look of the queue, hit list and overlay

  // ---- commands ----
  // Asks for one media file and appends it to the queue as an "open" row.
  void cmdOpenfile_Click();
  // Vocal-mode buttons: send F1..F4, then show index as pressed.
  void cmdCutKa_Click(int Index);
  // The pressed picture on button index, the normal one on the other three
  // (the player window's F1..F4 call it too).
  void SetCutKaPressed(int Index);
  void cmdPlayAction_Click(int Index);  // F5, F6, F7
  void lblQ_Click();       // F9
  void cmdHot_Click();     // F10
  void ctButton2_Click();  // Home
  void ctButton3_Click();  // End
  void ctButton4_Click();  // hide, HideShow -1
  void ctButton1_Click();  // expand / collapse and re-place
  void MExit_Click();      // frmMain.unloadFrom
  void chkCutTitle_Click();
  void cmdVoteSond_Click();
  void UpDown1_UpClick();
  void UpDown1_DownClick();
  void UpDown4_UpClick();
  void UpDown4_DownClick();
  void SldCutKara_SlideChange();
  void SldCutKara_MouseUp();
  void SldOpenKara_MouseUp();
  // Position slider: press stops the player loop, release seeks and plays.
  // A press on the track moves the handle there first.
  void sldTime_MouseDown();
  void sldTime_MouseUp();
  // The queue panel's playlist commands, the bar owning their dialogs; the
  // panel is not shown.
  void cmdOpenPlaylist_Click();
  void cmdSavePlaylist_Click();
  // The sound-slot dialog, then the player window's cheer list is rebuilt.
  void cmdSetSound_Click();
  // The slideshow folder dialog (owned by the bar), then the player window
  // re-reads its slideshow folder.
  void cdmSettingPic_Click();
  // The score picture dialog, without an owner.
  void isButton2_Click();
  // The first volume mixer found; none: nothing, silently.
  void cmdSetValume_Click();
  // The desktop's sound settings; a failure to start them is logged.
  void isButton1_Click();
  // The appearance dialog, then the queue and hit lists and the overlay
  // take the stored look, however the dialog was closed.
  void cmdSetFormat_Click();

  // The player window's Esc: collapsed to 420 twips and placed at the bottom centre.
  void Collapse();
  // Sets the slider and tells the microphone monitor (the loop calls it).
  void SetPosition(int percent);
  // Bottom centre of the screen for the current size.
  void PlaceBottomCentre();

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;

 private:
  void sendKey(int keyCode);
  void setHeightTwips(int twips);
  void storeLabelNumber(QLabel* label, const QString& key, int delta);
  bool bannerFlip_ = false;
};

}  // namespace player
