// frmMain: the one-second playback loop and the song start.
#include <QLabel>
#include <QSlider>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/modMain.h"
#include "core/mConfig.h"
#include "library/clsSong.h"
#include "media/VocalCut.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ScrollingBanner.h"
#include "player/queue/QueueEntry.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmMusicVote.h"
#include "player/queue/frmPlayList.h"
#include "player/search/frmFindMusic.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "core/ModalShow.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMain.h"
#include "player/window/modMouse_Control.h"

namespace player {

using platform::basic::Val;

void frmMain::Timer1_Timer() {
  // The tick is not re-entered, and no tick runs while its score screen is up.
  if (inTick_ || waitingScore_ || pendingStart_) return;
  inTick_ = true;
  core::Guard("frmMain", "Timer1_Timer", [&] {
    if (MenuActive == -1) return;                                          // 1
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    if (queue->ListCount() == 0 && TimeShowPic == -1) {                    // 2
      EnableTimer(Timer2);
      return;
    }
    TimeShowPic = 0;                                                       // 3
    Timer2->stop();
    // A song whose file stopped answering while it played is given up; the
    // next tick takes the next song, as after a song that did not open.
    if (GaveUpStalledSong()) return;
    const long length = modKara::GetMusicLength();                         // 4
    const long position = modKara::GetMusicPos();
    if (length != 0) {                                                     // 5
      frmBarMusicControl* bar = core::Forms::Load<frmBarMusicControl>();
      bar->SetPosition(static_cast<int>((position / 2.0 * 100.0) / (length / 2.0)));
      bar->lblTitle->SetText(bar->g_strTitle);
      bar->lblTime->setText(modMain::genTime(position, length));
      bar->lblTitle->Start();
      bar->lblTitle->show();
    }
    if (position < length - 0.1) return;                                   // 6
    modKara::doPlay(3);                                                    // 7
    modKara::CloseMusic();
    TimeShowPic = -1;
    if (position >= 5) {                                                   // 8
      frmBarMusicControl* bar = core::Forms::Load<frmBarMusicControl>();
      bar->lblTitle2->setText(core::ProgramTitle());
      bar->SetPosition(0);
      bar->lblTime->setText(QStringLiteral(":: 00:00 ::"));
      bar->lblTitle->Stop();
      bar->lblTitle->hide();
      if (mConfig::votesound() == 1) {
        frmMusicVote* score = core::Forms::Load<frmMusicVote>();
        score->g_vote = score->vote();
        if (Val(score->g_vote) > 0) {
          // The loop waits for the score screen, then takes the next row.
          waitingScore_ = true;
          core::ShowModal(score, nullptr, [this] {
            waitingScore_ = false;
            if (MenuActive == 0) TakeFocus();
            TakeQueueHead();
          });
          return;
        }
      }
    }
    TakeQueueHead();
  });
  inTick_ = false;
}

void frmMain::TakeQueueHead() {
  core::Guard("frmMain", "Timer1_Timer", [&] {
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    if (queue->ListCount() == 0) return;
    const QueueEntry head = queue->entry(0);                               // 9
    StartOffset_ = Val(head.cell(5));
    if (head.fileKey().trimmed().isEmpty()) {
      // A row with nothing to play would stop the queue for good: drop it.
      mConfig::msgErrLog("frmMain", "Timer1_Timer",
                         QStringLiteral("53 '  Queue row without a file: %1").arg(head.cell(2)));
      DelDataList(0);
      return;
    }
    const QString path = QueueFilePath(head);                              // 10
    // 11: the file is looked at aside; the window goes on meanwhile, and the
    // row is taken up again once the look has answered.
    // A row is known by its cells after its number (which renumbering changes).
    const QString row = head.cells.mid(1).join(QLatin1Char(';'));
    if (!headLook_ || headLook_->row != row || headLook_->path != path) {
      const int asked = ++headLooks_;
      headLook_ = HeadLook{row, path, asked, std::nullopt};
      platform::LookAtFile(this, path, kSongFileLookMs, [this, asked](platform::FileAnswer answer) {
        if (!headLook_ || headLook_->asked != asked) return;  // another row is first by now
        headLook_->answer = answer;
        TakeAnsweredHead();
      });
    }
    if (!headLook_->answer) return;
    const platform::FileAnswer answer = *headLook_->answer;
    headLook_.reset();
    if (answer != platform::FileAnswer::There) {
      if (answer == platform::FileAnswer::NoAnswer) SayFileDidNotAnswer(path);
      DelDataList(0);
      return;
    }
    StartQueueHead(head, path);
  });
}

void frmMain::StartQueueHead(const QueueEntry& head, const QString& path) {
  media::VocalCut().Sound1 = 0;                                            // 12
  media::VocalCut().Sound2 = 0;
  TimeShowPic = 0;
  // A start counts as a play once the song has opened: a file that cannot
  // be played is dropped from the queue uncounted.
  PlayMoviceThere(path, 0, IsPictureFile(path) ? QString() : head.cell(4).trimmed());
  lblSetHelp->hide();
}

void frmMain::PlayMovice(const QString& prmS, std::optional<int> row, const QString& countId,
                         std::function<void()> started, bool logMissing) {
  core::Guard("frmMain", "PlayMovice", [&] {
    if (MenuActive == -1) return;
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    if (prmS.isEmpty()) {
      queue->removeEntry(queue->ListIndex());
      queue->getCountMusicList();
      return;
    }
    // The row is known by its cells after its number, which renumbering
    // changes while the file is looked at.
    const int asked = row ? *row : (queue->ListIndex() >= 0 ? queue->ListIndex() : 0);
    const QString rowText = queue->entry(asked).cells.mid(1).join(QLatin1Char(';'));
    // The playing song is closed only for a file that is there.
    PlayNowOnceThere(
        prmS,
        [this, prmS, rowText, countId, started] {
          frmPlayList* q = core::Forms::Load<frmPlayList>();
          for (int r = 0; r < q->ListCount(); ++r) {
            if (q->entry(r).cells.mid(1).join(QLatin1Char(';')) != rowText) continue;
            PlayMoviceThere(prmS, r, countId);
            if (started) started();
            return;
          }
        },
        [prmS, logMissing] {
          if (logMissing)
            mConfig::msgErrLog("frmMain", "PlayMovice", QStringLiteral("53 '  File not found: %1").arg(prmS));
        });
  });
}

void frmMain::PlayMoviceThere(const QString& prmS, std::optional<int> row, const QString& countId) {
  core::Guard("frmMain", "PlayMovice", [&] {
    if (MenuActive == -1) return;
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    const int r = row ? *row : (queue->ListIndex() >= 0 ? queue->ListIndex() : 0);
    showMovie(prmS, PicShow, Val(queue->cell(r, 5)), countId);
    DelDataList(r);
    frmBarMusicControl* bar = core::Forms::Load<frmBarMusicControl>();
    bar->hide();
    bar->HideShow = -1;
  });
}

void frmMain::showMovie(const QString& prmFile, QWidget* prmPic, double prmStartMark, const QString& countId) {
  core::Guard("frmMain", "showMovie", [&] {
    // Every start, whichever window asked for it, carries its own start mark
    // and plays at normal speed with the music on.
    StartOffset_ = prmStartMark;
    TempoStep_ = 50;
    modKara::AudioOff = 0;
    startWatch_->stop();
    pendingStart_.reset();
    const PendingStart start{prmFile, countId};
    if (modKara::BeginOpenMusic(prmFile, prmPic ? prmPic : PicShow) == 0) {
      // Refused at once: the steps of a start meet a device that is not there.
      // Nothing plays (the song before it closed): the idle screen's picture
      // shows at once, not at the slideshow's next turn.
      ShowIdlePicture();
      StartSong(PendingStart{prmFile, QString()});
      return;
    }
    pendingStart_ = start;
    // A file that opens at once starts at once; any other is looked at while
    // the window goes on.
    WatchStart();
    if (pendingStart_) startWatch_->start();
  });
}

void frmMain::WatchStart() {
  core::Guard("frmMain", "showMovie", [&] {
    if (!pendingStart_) {
      startWatch_->stop();
      return;
    }
    bool timedOut = false;
    const modKara::OpenState state = modKara::MusicOpenState(&timedOut);
    if (state == modKara::OpenState::Opening) return;
    const PendingStart start = *pendingStart_;
    pendingStart_.reset();
    startWatch_->stop();
    if (state == modKara::OpenState::Opened) StartSong(start);
    else if (state == modKara::OpenState::Failed) GiveUpStart(start, timedOut);
  });
}

void frmMain::StartSong(const PendingStart& start) {
  playing_ = start;
  modKara::PlayMusic();
  cuttitleActive();
  mConfig::cutka();
  modKara::setScreenWindown(PicShow);
  if (!platform::FileSystem::GetFileName(start.file).isEmpty()) ParkPointer();
  if (!start.countId.isEmpty()) OBJSongData().saveDataVote(start.countId);
}

void frmMain::GiveUpStart(const PendingStart& start, bool timedOut) {
  // The device is closed (what mpv still holds of the file is let go, never
  // waited for): the loop's next tick takes the next song.
  modKara::CloseMusic();
  ShowIdlePicture();
  if (timedOut) SayFileDidNotAnswer(start.file);  // a file that cannot be played is dropped, as ever
}

bool frmMain::GaveUpStalledSong() {
  bool timedOut = false;
  if (modKara::MusicOpenState(&timedOut) != modKara::OpenState::Failed || !timedOut) return false;
  GiveUpStart(playing_, true);
  return true;
}

void frmMain::PlayNowOnceThere(const QString& path, std::function<void()> start, std::function<void()> missing) {
  const int asked = ++playNowLooks_;
  playNowPending_ = true;
  platform::LookAtFile(this, path, kSongFileLookMs, [=, this](platform::FileAnswer answer) {
    if (asked != playNowLooks_) return;  // a later play-now took its place
    playNowPending_ = false;
    core::Guard("frmMain", "PlayMovice", [&] {
      if (MenuActive == -1) return;
      if (answer == platform::FileAnswer::There) start();
      else if (answer == platform::FileAnswer::NoAnswer) SayFileDidNotAnswer(path);
      else if (missing) missing();
    });
    TakeAnsweredHead();
  });
}

void frmMain::TakeAnsweredHead() {
  if (headLook_ && headLook_->answer && !playNowPending_ && !inTick_ && !waitingScore_ && !pendingStart_ &&
      MenuActive != -1)
    TakeQueueHead();
}

void frmMain::SayFileDidNotAnswer(const QString& path) {
  mConfig::msgErrLog("frmMain", "showMovie", QStringLiteral("57 '  The song file did not answer in time: %1").arg(path));
  setCaptionTitle(QStringLiteral("ไฟล์เพลงไม่ตอบสนอง ข้ามไปเพลงถัดไป"), 300);
}

void frmMain::cuttitleActive() {
  core::Guard("frmMain", "cuttitleActive", [&] {
    if (Val(mConfig::cuttitle()) != 1) return;
    const int n = mConfig::cuttilenum();
    double skip = 0;
    if (n == 0) {
      skip = 50;
    } else if (StartOffset_ > 0) {
      skip = StartOffset_;
    } else {
      skip = 4700 + 200.0 * n;
    }
    modKara::SetMusicPos(platform::basic::CLng(modKara::GetMusicPos() + skip));
    modKara::doPlay(1);
  });
}

void frmMain::DelDataList(std::optional<int> row) {
  core::Guard("frmMain", "DelDataList", [&] {
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    const int r = row ? *row : (queue->ListIndex() >= 0 ? queue->ListIndex() : 0);   // 1
    const QueueEntry started = queue->entry(r);
    if (!started.isOpenFile()) {                                                     // 2
      InfoToBar(OBJSongData().getInfoSong(started.cell(4)));
    } else {
      InfoToBar(started.cell(4));
    }
    queue->removeEntry(r);                                                           // 3
    if (mConfig::changMode() == -1) {                                                // 4
      queue->CountList();
      // Only an open list search is told; it keeps what the user picked there.
      if (auto* search = core::Forms::IfLoaded<frmFindMusic>()) search->SongStartedFromQueue(r);
    } else {
      if (auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>()) overlay->getCountMusicList();
      queue->CountList();
    }
  });
}

void frmMain::InfoToBar(const QString& prmName) {
  core::Guard("frmMain", "InfoToBar", [&] { core::Forms::Load<frmBarMusicControl>()->g_strTitle = prmName; });
}

}  // namespace player
