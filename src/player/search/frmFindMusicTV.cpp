#include "player/search/frmFindMusicTV.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/GridStyle.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/window/Window.h"
#include "player/queue/PanelParts.h"
#include "player/queue/QueueEntry.h"
#include "platform/window/HeldKey.h"
#include "platform/window/HiddenWindowKeys.h"
#include "platform/window/Keys.h"
#include "player/queue/frmPlayList.h"
#include "player/search/TvSongIndexLoad.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMain.h"
#include "player/window/modDeclare.h"

namespace player {

namespace {
const QString kObject = QStringLiteral("frmFindMusicTV");
const QString kNotFound = QStringLiteral("ไม่พบรายการเพลง");
const QString kLibraryHeld = QStringLiteral("ฐานข้อมูลกำลังถูกใช้งานโดยโปรแกรมอื่น");
const QString kReadingList = QStringLiteral("กำลังอ่านรายการเพลง...");
constexpr int kWidthTwips = 10680;
constexpr int kHeightTwips = 1290;

// The song line ends before the position text " (k / n)" (a longer line is
// cut there with an ellipsis); without a position text it may reach the
// banner's right edge.
constexpr int kSongLineEndTwips = 135 + 10395;
constexpr int kSongLineGapTwips = 120;

// The banner's left edge, centred on the screen.
int CentredLeft(const QWidget* w) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  return screen.x() + (screen.width() - w->width()) / 2;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, int left, int top, int width, int height,
                  const QFont& font, const QColor& colour, Qt::Alignment align, QLabel* label = nullptr) {
  if (!label) label = new QLabel(parent);
  label->setObjectName(name);
  label->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
  label->setFont(font);
  label->setAlignment(align | Qt::AlignVCenter);
  label->setAttribute(Qt::WA_TranslucentBackground);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  return label;
}

}  // namespace

frmFindMusicTV::frmFindMusicTV()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(kObject);
  resize(Twips(kWidthTwips), Twips(kHeightTwips));
  const QFont big(QStringLiteral("Loma"), 24);
  const QFont list(QStringLiteral("Loma"), 15, QFont::Bold);
  const QFont detail(QStringLiteral("Loma"), 20, QFont::Bold);
  // The text box lies below the window's bottom edge: the user sees what is
  // typed through lblKey only.
  txtFind = new QLineEdit(this);
  txtFind->setGeometry(Twips(45), Twips(1290), Twips(5850), Twips(345));
  // The typed line and the song line overlap a little (both see-through):
  // marks stacked above a consonant, and vowels below it, stay whole at the
  // shipped size; at larger sizes the lines are drawn smaller.
  lblKey2 = MakeLabel(this, "lblKey2", 120, 45, 7260, 705, big, Qt::black, Qt::AlignLeft,
                      new platform::widgets::ElidedLabel(this));
  lblKey = MakeLabel(this, "lblKey", 90, 15, 7260, 705, big, QColor(0xFF, 0xFF, 0x00), Qt::AlignLeft,
                     new platform::widgets::ElidedLabel(this));
  lblSong2 = MakeLabel(this, "lblSong2", 150, 525, kSongLineEndTwips - 150, 765, big, QColor(0x00, 0x00, 0x40),
                       Qt::AlignLeft, new platform::widgets::ElidedLabel(this));
  lblSong = MakeLabel(this, "lblSong", 135, 495, kSongLineEndTwips - 135, 765, big, QColor(0xC0, 0x40, 0x00),
                      Qt::AlignLeft, new platform::widgets::ElidedLabel(this));
  lblList2 = MakeLabel(this, "lblList2", 8640, 750, 1950, 780, list, Qt::black, Qt::AlignRight);
  lblList = MakeLabel(this, "lblList", 8625, 705, 1950, 780, list, QColor(0xFF, 0xFF, 0x00), Qt::AlignRight);
  lblQ2 = MakeLabel(this, "lblQ2", 8640, 15, 1950, 780, detail, Qt::black, Qt::AlignRight);
  lblDetail = MakeLabel(this, "lblDetail", 8640, -30, 1950, 780, detail, QColor(0xFF, 0x00, 0x00), Qt::AlignRight);

  Timer1 = new QTimer(this);
  Timer1->setInterval(15);
  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &frmFindMusicTV::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &frmFindMusicTV::Timer2_Timer);
  // The list is taken within a few milliseconds of being read: the first
  // search of a start waits for it.
  indexPoll_ = new QTimer(this);
  indexPoll_->setInterval(5);
  connect(indexPoll_, &QTimer::timeout, this, [this] {
    if (!TvSongIndexLoad::Ready()) {
      SayWhyTheListWaits();
      return;
    }
    TakeIndex();
    RunDeferred();
  });
  connect(txtFind, &QLineEdit::textChanged, this, [this] { txtFind_Change(); });
  txtFind->installEventFilter(this);
  installEventFilter(this);
}

frmFindMusicTV::~frmFindMusicTV() { LeaveIndex(); }

void frmFindMusicTV::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    // The list the player began reading at its start is taken when read
    // (or by the first search, which waits for it); otherwise read now.
    deferred_.clear();
    if (TvSongIndexLoad::Begun(core::Conn().FilePath())) {                  // 1
      pendingFile_ = core::Conn().FilePath();
      indexPoll_->start();
    } else {
      index_.Load();
    }
    txtFind_Change();
    getCountMusicList();                                                    // 2
    move(CentredLeft(this), Twips(-5000));                                 // 3
    modDeclare::FormOnTop(this, -1);                                        // 4
    bScreen = 0;                                                            // 5
    txtFind->blockSignals(true);                                            // 6
    txtFind->clear();
    txtFind->blockSignals(false);
    for (QLabel* l : {lblKey, lblKey2, lblSong, lblSong2, lblList, lblList2}) l->clear();
    fitSongLine();
    core::LoadDataGrdEffectFind(this);                                      // 7
  });
  // Both timers run from the load: the first ticks hide the parked banner.
  Timer1->start();
  Timer2->start();
}

void frmFindMusicTV::Form_Unload() {
  Timer1->stop();
  Timer2->stop();
  // What was typed for a list still being read goes with the window.
  deferred_.clear();
  LeaveIndex();
}

void frmFindMusicTV::LeaveIndex() {
  // A list still being read is not waited for (a share that stopped
  // answering may hold it): the next load takes it once it is read.
  if (ListPending()) {
    pendingFile_.clear();
    indexPoll_->stop();
    return;
  }
  TakeIndex();
}

void frmFindMusicTV::TakeIndex() {
  if (pendingFile_.isEmpty()) return;
  const QString file = std::exchange(pendingFile_, QString());
  indexPoll_->stop();
  // Another read begun meanwhile replaced it: the list is read now.
  if (!TvSongIndexLoad::Take(file, index_)) index_.Load();
}

bool frmFindMusicTV::ListPending() const {
  return !pendingFile_.isEmpty() && TvSongIndexLoad::Begun(pendingFile_) && !TvSongIndexLoad::Ready();
}

void frmFindMusicTV::SayWhyTheListWaits() {
  // The song line says why what was typed has no answer yet: the list is
  // being read, or waits for another program to let the library go.
  if (AnswerShown() || (!isVisible() && lblKey->text().isEmpty())) return;
  const QString why = TvSongIndexLoad::HeldByAnotherProgram() ? kLibraryHeld : kReadingList;
  if (lblSong->text() != why) setLabel(lblSong, lblSong2, why);
}

bool frmFindMusicTV::AnswerShown() const { return !ListPending() && deferred_.isEmpty(); }

void frmFindMusicTV::RestartIdleCount() {
  idleTicks_ = 0;
  if (AnswerShown()) EnableTimer(Timer2);
  else Timer2->stop();
}

bool frmFindMusicTV::MustWait() {
  if (ListPending()) return true;
  // The list has come: what waited for it runs before what comes now.
  RunDeferred();
  return false;
}

void frmFindMusicTV::RunDeferred() {
  if (deferred_.isEmpty()) return;
  TakeIndex();
  const QVector<Deferred> waiting = std::exchange(deferred_, {});
  for (const Deferred& d : waiting) core::Guard(kObject, d.procedure, d.act);
  // The answer is on the banner: the waiting text goes, and the idle
  // seconds count from now.
  if (lblSong->text() == kReadingList || lblSong->text() == kLibraryHeld) setLabel(lblSong, lblSong2, QString());
  if (TakesKeys()) RestartIdleCount();
}

void frmFindMusicTV::ActOrKeep(const QString& procedure, std::function<void()> act) {
  if (MustWait()) {
    deferred_.push_back({procedure, std::move(act)});
    SayWhyTheListWaits();
    return;
  }
  TakeIndex();
  core::Guard(kObject, procedure, act);
}

const TvSongIndex& frmFindMusicTV::index() {
  TakeIndex();
  RunDeferred();
  return index_;
}

void frmFindMusicTV::setBGFrom() {
  core::Guard(kObject, QStringLiteral("setBGFrom"), [&] {
    if (auto* main = core::Forms::IfLoaded<frmMain>()) platform::window::SetTransientFor(this, main);
    platform::window::SetColorKey(this, platform::window::kColorKeyBlue);
    platform::window::PassKeysWhileHidden(this, PlayerWindow);
  });
}

void frmFindMusicTV::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), platform::window::kColorKeyBlue);
  p.setRenderHint(QPainter::Antialiasing, false);
  QLinearGradient shade(0, 0, 0, height());
  shade.setColorAt(0, QColor(0x18, 0x20, 0x38));
  shade.setColorAt(1, QColor(0x04, 0x06, 0x10));
  p.setPen(QPen(QColor(0xD0, 0xA0, 0x20), 2));
  p.setBrush(shade);
  p.drawRoundedRect(rect().adjusted(1, 1, -2, -2), 8, 8);
}

void frmFindMusicTV::setLabel(QLabel* main, QLabel* shadow, const QString& text) {
  main->setText(text);
  if (shadow) shadow->setText(text);
  if (main == lblList) fitSongLine();
}

void frmFindMusicTV::fitSongLine() {
  const QString position = lblList->text().trimmed();
  int end = Twips(kSongLineEndTwips);
  if (!position.isEmpty())
    end = std::min(end, lblList->x() + lblList->width() - lblList->fontMetrics().horizontalAdvance(position) -
                            Twips(kSongLineGapTwips));
  for (QLabel* line : {lblSong, lblSong2}) line->resize(end - line->x(), line->height());
}

void frmFindMusicTV::txtFind_Change() {
  core::Guard(kObject, QStringLiteral("txtFind_Change"), [&] {
    const QString text = txtFind->text();
    // The text shows at once; what it finds waits for the list, after what
    // was typed before it.
    if (!text.isEmpty() || ListPending()) setLabel(lblKey, lblKey2, text);
    ActOrKeep(QStringLiteral("txtFind_Change"), [this, text] { ShowSearch(text); });
    RestartIdleCount();
  });
}

void frmFindMusicTV::ShowSearch(const QString& text) {
  if (text.isEmpty()) {
    // An empty box keeps the last result on screen.
    if (!matches_.isEmpty()) setLabel(lblKey, lblKey2, QString());
    return;
  }
  Search(text);
}

void frmFindMusicTV::OpenedAnew() {
  core::Guard(kObject, QStringLiteral("OpenedAnew"), [&] {
    const auto forget = [this] {
      pendingQueueCells_.clear();
      setLabel(lblKey, lblKey2, QString());
      setLabel(lblSong, lblSong2, QString());
      setLabel(lblList, lblList2, QString());
    };
    // Empty at once; among the keys kept for the list, in its place.
    forget();
    ActOrKeep(QStringLiteral("OpenedAnew"), forget);
  });
}

bool frmFindMusicTV::TakesKeys() const { return isVisible() && !(slidingOut_ && bScreen == 0); }

void frmFindMusicTV::Search(const QString& text) {
  matches_ = index_.FastFind(text);
  matchPos_ = -1;
  lastSearchText_ = text;
  keepArray(0);
  setLabel(lblKey, lblKey2, lastSearchText_);
  if (!matches_.isEmpty()) return;
  // No song shown, none to queue: Enter now closes the banner and queues
  // nothing, and no position of an earlier search stays beside the text.
  pendingQueueCells_.clear();
  setLabel(lblSong, lblSong2, kNotFound);
  setLabel(lblList, lblList2, QString());
}

void frmFindMusicTV::keepArray(int k) {
  if (matches_.isEmpty() || k < 0 || k >= matches_.size()) return;
  setLabel(lblList, lblList2, QStringLiteral(" (%1 / %2)").arg(k + 1).arg(matches_.size()));
  setLabel(lblKey, lblKey2, lastSearchText_);
  const TvSong song = index_.song(matches_.at(k));
  pendingQueueCells_ = song.queueCells();
  showSongLine(song);
}

void frmFindMusicTV::showSongLine(const TvSong& song) {
  // A line too long for the banner is cut in its title: artist and code stay.
  const QString line = song.displayLine();
  const QString title = song.title.toLower();
  const QString kept = line.startsWith(title) ? line.mid(title.size()) : QStringLiteral(" # ") + song.id;
  for (QLabel* label : {lblSong, lblSong2})
    static_cast<platform::widgets::ElidedLabel*>(label)->SetKeptEnd(kept);
  setLabel(lblSong, lblSong2, line);
}

void frmFindMusicTV::getCountMusicList() {
  core::Guard(kObject, QStringLiteral("getCountMusicList"), [&] {
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    queue->CountList();
    setLabel(lblDetail, lblQ2, QStringLiteral(":: %1 :: ").arg(queue->ListCount()));
  });
}

void frmFindMusicTV::AddPlayList(int KeyAscii) {
  core::Guard(kObject, QStringLiteral("AddPlayList"), [&] {
    if (KeyAscii != 13) return;
    getCountMusicList();
    if (pendingQueueCells_.isEmpty()) return;
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    const int n = queue->ListCount();
    QStringList cells{QString::number(n > 0 ? n : 1)};
    cells += pendingQueueCells_;
    queue->appendEntry(QueueEntry(cells));
    // Every count label (the control bar's too) shows the song just queued.
    getCountMusicList();
  });
}

void frmFindMusicTV::hideAndFocusPlayer() {
  hide();
  if (auto* main = core::Forms::IfLoaded<frmMain>()) main->chkFocusToFindTV = 0;
  ParkPointerOnPlayer();
  GiveFocusToPlayer();
}

void frmFindMusicTV::txtFind_KeyDown(int KeyCode) {
  core::Guard(kObject, QStringLiteral("txtFind_KeyDown"), [&] {
    if (KeyCode != 38 && KeyCode != 40) return;
    txtFind->setText(QString());
    ActOrKeep(QStringLiteral("txtFind_KeyDown"), [this, KeyCode] { StepMatch(KeyCode); });
  });
}

void frmFindMusicTV::StepMatch(int KeyCode) {
  const int count = matches_.size();
  if (KeyCode == 38) {
    if (matchPos_ <= 0) matchPos_ = count;
    --matchPos_;
  } else {
    if (count == matchPos_ + 1) matchPos_ = -1;
    ++matchPos_;
  }
  keepArray(matchPos_);
}

void frmFindMusicTV::txtFind_KeyPress(int KeyAscii) {
  core::Guard(kObject, QStringLiteral("txtFind_KeyPress"), [&] {
    if (KeyAscii == 13) {
      // Typed before the list was read: the song shown once what was typed
      // before it has run is queued then; the banner closes now.
      ActOrKeep(QStringLiteral("AddPlayList"), [this] { AddPlayList(13); });
      idleTicks_ = 500;
      hideAndFocusPlayer();
    }
  });
}

void frmFindMusicTV::Form_KeyDown(int KeyCode) {
  core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] {
    if (KeyCode == 120) {
      frmPlayList* queue = core::Forms::Load<frmPlayList>();
      queue->Tc = 0;
      EnableTimer(queue->Timer2);
    }
    if (KeyCode == 27) {
      // Esc sends the banner away at once: the keys typed behind it are the
      // player window's, which opens a new one.
      BeginSlideOut();
      return;
    }
    lblSong2->setText(lblSong->text());
    RestartIdleCount();
  });
}

void frmFindMusicTV::TypeKey(const QKeyEvent& key) {
  std::unique_ptr<QKeyEvent> copy(key.clone());
  typingKey_ = true;
  QCoreApplication::sendEvent(txtFind, copy.get());
  typingKey_ = false;
}

bool frmFindMusicTV::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return QWidget::eventFilter(watched, e);
  auto* key = static_cast<QKeyEvent*>(e);
  // Seen once, through the text box (a key the box ignores goes on to the window).
  if (watched == this && (txtFind->hasFocus() || typingKey_)) return false;
  if (isVisible() && !TakesKeys()) {
    // Typed behind Esc or the idle slide-away, while the window system
    // still brings the keys here: they act as typed at the player window.
    if (QWidget* player = PlayerWindow()) {
      std::unique_ptr<QKeyEvent> copy(key->clone());
      QCoreApplication::sendEvent(player, copy.get());
    }
    return true;
  }
  if (e->type() != QEvent::KeyPress) return false;
  const int code = platform::window::ToKeyCode(key).code;
  Form_KeyDown(code);
  if (code == 38 || code == 40) {
    txtFind_KeyDown(code);
    return true;
  }
  if (code == 13) {
    // One press, one song: the repeats of a held Enter queue nothing. A key
    // the player window passes on was judged there.
    if (typingKey_ || platform::window::NewPress(*key)) txtFind_KeyPress(13);
    return true;
  }
  if (code == 8 && watched == txtFind) {
    const bool wasEmpty = txtFind->text().isEmpty();
    if (wasEmpty) {
      const auto clearTyped = [this] { setLabel(lblKey, lblKey2, QString()); };
      clearTyped();  // at once, and again in its place among the keys kept for the list
      ActOrKeep(QStringLiteral("txtFind_KeyPress"), clearTyped);
    }
    return wasEmpty;
  }
  return false;
}

void frmFindMusicTV::Timer1_Timer() {
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] {
    // Every step places the banner centred again: a window manager places
    // a window itself when it first maps it.
    const int topTwips = y() * 15;
    if (bScreen == -1) {
      // Opened again while it slid away: the next slide-out begins at the top.
      slidingOut_ = false;
      slideStep_ = 0;
      // A banner hidden meanwhile (Enter was typed) has nothing to slide in,
      // and never asks for the player's keys.
      if (!isVisible()) {
        Timer1->stop();
        slideInTwips_.reset();
        return;
      }
      // The slide-in goes on from where it began, a step a tick, whatever
      // the window system reports meanwhile: a window manager adopting the
      // banner may report it elsewhere for a moment.
      if (!slideInTwips_) slideInTwips_ = topTwips;
      if (0.0005 * kHeightTwips > *slideInTwips_) {
        *slideInTwips_ += 200;
        move(CentredLeft(this), Twips(*slideInTwips_));
      } else {
        move(CentredLeft(this), Twips(*slideInTwips_));
        slideInTwips_.reset();
        Timer1->stop();
        getCountMusicList();
        if (auto* main = core::Forms::IfLoaded<frmMain>()) main->chkFocusToFindTV = -1;
      }
      return;
    }
    // Sliding out: a later slide-in begins where the banner is then.
    slideInTwips_.reset();
    if (topTwips > -1500) {
      move(CentredLeft(this), Twips(slideStep_));
      slideStep_ -= 500;
    } else {
      Timer1->stop();
      slideStep_ = 0;
      slidingOut_ = false;
      hideAndFocusPlayer();
    }
  });
}

void frmFindMusicTV::Timer2_Timer() {
  core::Guard(kObject, QStringLiteral("Timer2_Timer"), [&] {
    // Idle seconds count only while the banner shows its answer: until the
    // list is read and what was typed has run on it, the banner stays.
    if (!AnswerShown()) {
      RestartIdleCount();
      return;
    }
    ++idleTicks_;
    if (idleTicks_ >= 5) BeginSlideOut();
  });
}

void frmFindMusicTV::BeginSlideOut() {
  bScreen = 0;
  Timer2->stop();
  EnableTimer(Timer1);
  idleTicks_ = 0;
  // From now on the player window keeps its keys: a key opens a new banner.
  slidingOut_ = true;
  if (auto* main = core::Forms::IfLoaded<frmMain>()) main->chkFocusToFindTV = 0;
}

}  // namespace player
