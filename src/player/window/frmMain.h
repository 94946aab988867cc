#pragma once
// The player's full-screen window: the video surface with the slideshow while
// nothing plays, the on-screen command captions, the key help, the one-second
// playback loop (Timer1_Timer, song start) and the keyboard command map. Its
// load creates the other player windows in their fixed order; its quit
// (unloadFrom) undoes the start-up tweaks, unloads every player window and
// shows the exit menu.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/fso/Fso.h"
#include "platform/window/KeysAhead.h"
#include "player/window/SlidePictures.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTimer;

namespace library {
class clsSong;
}
class clsSTMovie;

namespace player {

struct QueueEntry;

class frmMain : public QWidget {
  Q_OBJECT

 public:
  frmMain();
  ~frmMain() override;

  // Registry hooks (Forms).
  void Form_Load();
  void Form_Unload();

  // ---- public members other windows read or set ----
  int TimeShowPic = 0;            // -1 no song runs, 0 a song runs
  int chkFocusToPlayList = 0;     // -1: the queue panel wants the keys
  int chkFocusToPlayListHit = 0;  // -1: the hit panel wants the keys
  int chkFocusToFindTV = 0;       // -1: the type-ahead overlay is on screen
  int FileIndex = 0;              // slideshow picture shown last

  library::clsSong& OBJSongData();  // created on first use
  clsSTMovie& OBJSong();     // created on first use

  QWidget* PicShow = nullptr;       // the video surface
  QPushButton* Command1 = nullptr;  // focus holder and pointer parking place
  QTimer* Timer1 = nullptr;         // the playback loop, 1000 ms
  QTimer* Timer2 = nullptr;         // the slideshow, 5000 ms
  QTimer* Timer3 = nullptr;         // hides the caption, 2000 ms
  QTimer* Timer4 = nullptr;         // one focus grab, 500 ms
  QFrame* picTitle = nullptr;       // caption frame, top right
  QLabel* lblTitle = nullptr;       // caption text
  QLabel* lblSetHelp = nullptr;     // the key-help overlay (lblSetHelp(1))
  QLabel* imgScreen = nullptr;      // the slideshow picture

  // File1: the slideshow pictures of PathPicSlide; re-read by the control bar
  // after the slideshow settings. A folder that cannot be listed is empty.
  // The folder is read aside (SlidePictures): File1 follows once it answers.
  QString File1Path;
  QStringList File1;
  void RefreshFile1();
  // FileFX: the 13 cheer-sound paths (slots "0" to "12" of section FX), with
  // the files of "soundFX" (FileFX2) standing in for missing ones. Rebuilt by
  // the control bar after the sound-slot dialog. Each slot's file is looked
  // at aside: a slot whose look has not answered yet counts as missing, and
  // FileFX is made again as the looks answer.
  QStringList FileFX;
  QStringList FileFX2;
  void RefreshFileFX();
  // Whether a cheer slot's file is still being looked at, for tests.
  bool LookingAtCheerSounds() const;
  // Path of the slideshow picture the image shows ("" none), for tests.
  QString ShownPicture() const { return shownPicture_; }
  // Whether a slideshow folder or picture is being read aside, for tests.
  bool ReadingSlides() const { return slidePictures_->Busy(); }

  // ---- window (player window) ----
  void SetSizePic(QWidget* prmPic);
  QString SetHelp(QLabel* prmLBL);
  void setCaptionTitle(const QString& prmS, int prmWidth);
  void Timer2_Timer();
  void Timer3_Timer();
  void Timer4_Timer();
  void lblSetHelp_Click();
  void unloadFrom();
  // The quit's steps before its exit menu: the loop stopped, the song
  // closed, the microphone monitor unloaded, the Windows tweaks undone and
  // the keyboard restored. The program's end without the menu (the desktop
  // ending it) runs them too; once run, they do nothing more.
  void StopForQuit();

  // ---- playback loop and song start ----
  void Timer1_Timer();
  // Starts a queued file at once and removes its row (the given row, else the
  // selected row, else row 0). An empty path removes the selected row only.
  // The song countId is counted as showMovie counts it. The file is looked at
  // aside (PlayNowOnceThere): the song starts once it is found there, with its
  // row wherever the row stands by then (nothing starts if the row has gone),
  // and `started` runs after it. A missing file is logged when logMissing.
  void PlayMovice(const QString& prmS, std::optional<int> row = std::nullopt, const QString& countId = {},
                  std::function<void()> started = {}, bool logMissing = true);
  // A song played now by a window (the queue panel, the hit list, the list
  // search): its file is looked at aside, the window goes on meanwhile, and
  // `start` runs once the file is found there. A missing file runs `missing`
  // (if given); one that has not answered within kSongFileLookMs is said on
  // screen and logged. A later play-now takes the place of one still looked at.
  void PlayNowOnceThere(const QString& path, std::function<void()> start, std::function<void()> missing = {});
  // Opens and plays a file in the player's picture area. Each start takes its
  // own start mark (ms, 0 none) and resets the tempo step and the music-off
  // flag. The file opens aside, the window live meanwhile: the song starts
  // once mpv has loaded it, and only then is the song countId ("": none)
  // counted as a play. A file that cannot be played is dropped uncounted; one
  // that has not opened within its limit is given up with a line on screen;
  // either way the loop goes on with the next song.
  void showMovie(const QString& prmFile, QWidget* prmPic, double prmStartMark = 0, const QString& countId = {});
  // A song file's look that has not answered within this counts as not there.
  static constexpr int kSongFileLookMs = 5000;
  // Whether a song is being opened (its start not yet made).
  bool StartPending() const { return pendingStart_.has_value(); }
  // Whether the loop waits for the look at the queue's first song's file
  // (the song is taken up once it answers) or a song played now waits for
  // the look at its file.
  bool LookingAtSongFile() const;
  void cuttitleActive();
  void DelDataList(std::optional<int> row = std::nullopt);
  void InfoToBar(const QString& prmName);

  // ---- keyboard command map (Windows virtual-key codes; Shift bit 2 = Ctrl) ----
  void Form_KeyDown(int KeyCode, int Shift);
  void Form_KeyPress(int KeyAscii);
  void Form_KeyUp(int KeyCode, int Shift);
  void Command1_KeyPress(int KeyAscii);
  bool FXsound(int KeyCode, int Shift);
  void PlayMovie(const QString& strFileToPlay);
  bool DoChkFocus();
  bool DoChkFocusToPlaylist();
  bool DoChkFocusToPlaylistHit();
  bool DoChkFocusToFindTV();

  // State the tests and the control bar read.
  int TempoStep() const { return TempoStep_; }
  double StartOffset() const { return StartOffset_; }
  bool FXPlaying() const { return FXPlaying_ != 0; }
  int IdleTicks() const { return IdleTicks_; }

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  bool HandleKeyEvent(QEvent* e);
  // While the type-ahead overlay is on screen (from its opening until it
  // hides), a key the player window receives is typed into the overlay's box
  // and the overlay is asked to take the focus: under X11 the focus moves
  // only when the window manager grants it, and no key may be lost meanwhile.
  bool PassKeyToFindTV(const QKeyEvent& key);
  void ShowModalPanel(QWidget* panel);
  // Shows a modal window opened by a key: the keys typed right behind it go
  // to it, not to this window, which it blocks. beforeKeys runs once the
  // window is up, before those keys reach it.
  void ShowModalTakingKeys(QWidget* window, QWidget* owner, std::function<void()> afterClose,
                           std::function<void()> beforeKeys = {});
  void ParkPointer();
  void TakeFocus();
  // Shows the picture at `path` once it has been read aside (SlidePictures);
  // one that does not answer in time, or is no picture, is skipped.
  void ShowPicture(const QString& path);
  // The idle screen's next picture: the slideshow's next one, else title.jpg.
  void ShowIdlePicture();
  void ToggleBar();
  void OpenSearch(int KeyAscii);
  void SetVocalMode(int mode, int caption);
  // Steps 9 to 12 of the tick: start the queue's first row.
  void TakeQueueHead();
  // The start of a song being opened: looked at until its file has opened
  // (the song then starts), failed, or the song was closed meanwhile.
  struct PendingStart {
    QString file;
    QString countId;
  };
  void WatchStart();
  void StartSong(const PendingStart& start);
  // A song given up: one that could not be opened, one whose file did not
  // answer in time while it opened, or one whose file stopped answering
  // while it played (timedOut; said on screen and logged).
  void GiveUpStart(const PendingStart& start, bool timedOut);
  // The tick's look at the song that plays: one whose file has stopped
  // answering is given up as an opening that did not answer (true).
  bool GaveUpStalledSong();
  PendingStart playing_;  // the song started last
  void SayFileDidNotAnswer(const QString& path);
  std::optional<PendingStart> pendingStart_;
  QTimer* startWatch_ = nullptr;
  // The look at the queue's first row's file (the row's text when asked):
  // the loop goes on with that row once it answers, and asks anew when the
  // first row is another by then. The head is taken up once its look has
  // answered and nothing else is under way.
  struct HeadLook {
    QString row, path;
    int asked = 0;
    std::optional<platform::FileAnswer> answer;
  };
  std::optional<HeadLook> headLook_;
  int headLooks_ = 0;
  void TakeAnsweredHead();
  // The last song played now (a later one takes the place of one still
  // looked at), and whether its look has not answered yet.
  int playNowLooks_ = 0;
  bool playNowPending_ = false;
  // The cheer slots' files (slot n at n) and their answers so far; FileFX
  // made from them.
  struct CheerSlot {
    QString path;
    std::optional<platform::FileAnswer> answer;
  };
  std::vector<CheerSlot> cheerSlots_;
  int cheerRefreshes_ = 0;
  void FillFileFX();
  // The start of a row whose file has been found there.
  void StartQueueHead(const QueueEntry& head, const QString& path);
  void PlayMoviceThere(const QString& prmS, std::optional<int> row, const QString& countId);

  std::unique_ptr<library::clsSong> songData_;
  std::unique_ptr<clsSTMovie> song_;
  double StartOffset_ = 0;
  int TempoStep_ = 0;
  int FXPlaying_ = 0;
  int IdleTicks_ = 0;
  bool inTick_ = false;
  bool waitingScore_ = false;
  bool unloading_ = false;
  bool stoppedForQuit_ = false;
  QString shownPicture_;
  SlidePictures* slidePictures_ = nullptr;
  platform::window::KeysAhead keysAhead_;
};

}  // namespace player
