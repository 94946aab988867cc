/*
 * Runs the full-screen score. Form_Load fits the window and labels to the primary screen, reads
 * limit_ and shows the picture, then starts both timers. Timer2 fires once: it turns g_vote into a
 * level message and the score on two stacked labels, and through chkLevel starts the level sound,
 * or closes the screen when the score is not above 0. Timer1 counts seconds up to limit_. Timer1,
 * an Esc release and a score that is not above 0 all end in closeScreen. soundLooks_ drops answers
 * about sound files that come back after a newer request or after unload.
 */
#include "player/queue/frmMusicVote.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "media/VocalCut.h"
#include "media/clsSTMovie.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "player/queue/SingingScore.h"
#include "player/window/SlidePictures.h"
#include "core/Forms.h"

namespace player {

namespace {
const QString kObject = QStringLiteral("frmMusicVote");
// How long a look at the level sound may go unanswered before it is skipped.
constexpr int kSoundLookMs = 5000;

// The sound played for a level whose slot names no file that is there.
QString HappyWav() { return platform::FileSystem::BuildPath(platform::ProgramFolder(), QStringLiteral("Happy.WAV")); }

// Raises inside the guard under the Form_Load name, so a picture that exists but cannot be shown
// is logged as a load failure.
void LogInvalidPicture() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [] {
    platform::Raise(platform::err::InvalidPropertyValue, QStringLiteral("Invalid picture"));
  });
}

// Both score labels are built here: centred, wrapping, with a clear background so the picture
// shows through; they differ only in colour and position.
QLabel* ScoreLabel(QWidget* parent, const QColor& colour) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setWordWrap(true);
  label->setAttribute(Qt::WA_TranslucentBackground);
  QFont font(QStringLiteral("Norasi"), 72, QFont::Bold);
  label->setFont(font);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  return label;
}
}  // namespace

frmMusicVote::frmMusicVote() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(kObject);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  prmPic = new QLabel(this);
  prmPic->setScaledContents(true);
  lblShow = ScoreLabel(this, QColor(0x40, 0x40, 0x40));
  lblShow2 = ScoreLabel(this, QColor(0x00, 0xFF, 0x00));
  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  Timer2 = new QTimer(this);
  Timer2->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, &frmMusicVote::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &frmMusicVote::Timer2_Timer);
  pictures_ = new SlidePictures(this);
}

frmMusicVote::~frmMusicVote() = default;

void frmMusicVote::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    setGeometry(screen);
    prmPic->setGeometry(0, 0, screen.width(), screen.height());
    // The score sits in the lower half; the shadow 2 px (30 twips) to the right.
    lblShow2->setGeometry(9, screen.height() / 2, screen.width(), screen.height() / 2);
    lblShow->setGeometry(11, screen.height() / 2, screen.width(), screen.height() / 2);
    // After the two lower() calls prmPic is at the bottom, the grey lblShow above it and the green
    // lblShow2 on top of its shadow.
    lblShow->lower();
    prmPic->lower();
    limit_ = mConfig::votesoundnum();
    setWindowTitle(core::ProgramTitle());

    const QString picture = mConfig::read_ini(QStringLiteral("display"), QStringLiteral("PathPicVote"));
    if (picture.isEmpty())
      ShowTitlePicture();
    else
      ShowPicture(picture);
  });
  // The timers start outside the guard, so even after a logged setup failure the screen still runs
  // its show-and-close cycle.
  Timer1->start();
  Timer2->start();
}

// The second callback reports a failure to show: a missing file falls back to the title picture,
// while a file that exists but could not be shown is logged and leaves the picture area as it was.
void frmMusicVote::ShowPicture(const QString& picture) {
  txtPath = picture;
  pictures_->Read(
      picture, [this](const QImage& shown) { prmPic->setPixmap(QPixmap::fromImage(shown)); },
      [this](bool there) {
        if (!there) return ShowTitlePicture();
        LogInvalidPicture();
      });
}

void frmMusicVote::ShowTitlePicture() {
  // The title picture, or no picture, becomes the setting once its file has
  // answered.
  const QString title = mConfig::TitlePicture();
  auto keep = [this](const QString& picture) {
    txtPath = picture;
    mConfig::write_ini(QStringLiteral("display"), QStringLiteral("PathPicVote"), picture);
  };
  pictures_->Read(
      title,
      [this, title, keep](const QImage& shown) {
        keep(title);
        prmPic->setPixmap(QPixmap::fromImage(shown));
      },
      [title, keep](bool there) {
        // A missing title picture stores an empty PathPicVote, so the next load goes straight back
        // to ShowTitlePicture.
        keep(there ? title : QString());
        if (there) LogInvalidPicture();
      });
}

void frmMusicVote::Form_Unload() {
  Timer1->stop();
  Timer2->stop();
  ++soundLooks_;  // a sound still looked at is not played
  OBJSong_.reset();  // the level sound ends with the screen
}

QString frmMusicVote::vote() {
  QString result;
  core::Guard(kObject, QStringLiteral("vote"), [&] {
    media::VocalCutState& state = media::VocalCut();
    const int minimum = platform::basic::ValInt(
        mConfig::read_ini(QStringLiteral("display"), QStringLiteral("คะแนนการร้องต่ำสุด")));
    // Sound1 is the singing count, and the configured minimum goes with it into the score; both
    // counters are then cleared so the next song starts from zero.
    result = QString::number(SingingScore::FromCount(state.Sound1, minimum, *QRandomGenerator::global()));
    state.Sound1 = 0;
    state.Sound2 = 0;
  });
  return result;
}

QString frmMusicVote::chkLevel(int v) {
  QString message;
  core::Guard(kObject, QStringLiteral("chkLevel"), [&] {
    const SingingScore::Band band = SingingScore::BandOf(v);
    message = mConfig::read_ini(QStringLiteral("display"), band.messageKey);
    // The sound starts as a side effect of fetching the message, so each call of chkLevel starts a
    // level sound.
    soundFXPlay(band.soundSlot);
  });
  return message;
}

void frmMusicVote::soundFXPlay(const QString& slot) {
  core::Guard(kObject, QStringLiteral("soundFXPlay"), [&] {
    const QString file = mConfig::read_ini(QStringLiteral("FX"), slot);
    if (file.isEmpty()) return PlayMovie(HappyWav());
    // Each request takes a new number, and its answer plays only if no later request or
    // Form_Unload has raised soundLooks_ since. Example: two calls take 1 and 2, so a late answer
    // for 1 finds 2 and is dropped.
    const int asked = ++soundLooks_;
    platform::LookAtFile(this, file, kSoundLookMs, [this, asked, file](platform::FileAnswer answer) {
      if (asked != soundLooks_) return;
      core::Guard(kObject, QStringLiteral("soundFXPlay"), [&] {
        // A sound whose look did not answer is skipped.
        if (answer == platform::FileAnswer::There)
          PlayMovie(file);
        else if (answer == platform::FileAnswer::Missing)
          PlayMovie(HappyWav());
      });
    });
  });
}

void frmMusicVote::PlayMovie(const QString& file) {
  core::Guard(kObject, QStringLiteral("PlayMovie"), [&] {
    if (!OBJSong_) OBJSong_ = std::make_unique<clsSTMovie>();
    playedSound_ = file;
    OBJSong_->ST_OpenFile(file, 0, 0, 0, 0, 0);
    long volume = 0;
    OBJSong_->ST_SetVolume(volume);
    OBJSong_->ST_Play();
  });
}

bool frmMusicVote::Sounding() const { return OBJSong_ && OBJSong_->isSounding(); }

void frmMusicVote::Timer2_Timer() {
  core::Guard(kObject, QStringLiteral("Timer2_Timer"), [&] {
    // seconds_ restarts here, so Timer1 counts the display time from the moment the score text
    // appears.
    seconds_ = 0;
    const int v = platform::basic::ValInt(g_vote);
    if (v > 0) {
      const QString text = chkLevel(v) + QLatin1Char('\n') + QString::number(v) + QStringLiteral(" คะแนน ");
      lblShow->setText(text);
      lblShow2->setText(text);
      Timer2->stop();
    } else {
      Timer1->stop();
      Timer2->stop();
      closeScreen();
    }
  });
}

void frmMusicVote::Timer1_Timer() {
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] {
    ++seconds_;
    // With limit_ 5 the fifth one-second tick closes the screen; a limit of 0 or less closes at
    // the first tick.
    if (seconds_ >= limit_) {
      Timer1->stop();
      Timer2->stop();
      closeScreen();
    }
  });
}

void frmMusicVote::keyReleaseEvent(QKeyEvent* e) {
  // Only a release of Esc that is not an auto-repeat closes the screen; seconds_ is set to limit_
  // so the count reads as finished.
  if (e->isAutoRepeat() || e->key() != Qt::Key_Escape) return QDialog::keyReleaseEvent(e);
  core::Guard(kObject, QStringLiteral("Form_KeyUp"), [&] {
    Timer1->stop();
    seconds_ = limit_;
    closeScreen();
  });
}

// Esc acts on its release; the press does nothing.
void frmMusicVote::reject() {}

void frmMusicVote::closeScreen() {
  // The instance the form registry holds closes through the registry's unload; any other instance
  // stops its own timers and sound and hides.
  if (core::Forms::IfLoaded<frmMusicVote>() == this)
    core::Forms::Unload<frmMusicVote>();
  else {
    Form_Unload();
    hide();
  }
}

}  // namespace player
