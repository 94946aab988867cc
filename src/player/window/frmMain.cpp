#include "player/window/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "core/ErrorGuard.h"
#include "platform/window/HeldKey.h"
#include "platform/window/Keys.h"
#include "platform/window/ThaiKeyboard.h"
#include "core/Flavour.h"
#include "core/ScreenOptions.h"
#include "core/mConfig.h"
#include "library/clsSong.h"
#include "media/CutkaHook.h"
#include "media/Form1.h"
#include "media/clsSTMovie.h"
#include "media/modKara.h"
#include "platform/app/ProgramFolder.h"
#include "platform/aside/AsideWork.h"
#include "platform/fso/Fso.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/modMouse_Control.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMENU.h"

namespace player {

namespace {

constexpr int kTwipsPerPixel = 15;
// The control bar at its tallest (expanded) lies at the bottom of the screen;
// the key help stays above it.
constexpr int kBarTallestTwips = 1300;
// Room left of and right of a caption's text inside its frame.
constexpr int kCaptionPadding = 8;
// How often a song being opened is looked at.
constexpr int kStartWatchMs = 40;

// The 29 lines of the key help, each followed by a carriage return.
const char* const kHelpLines[] = {
    " F1.....................................................ตัดเสียงอัตโนมัติ     ",
    "  F2.....................................................เสียงคาราโอเกะ     ",
    "  F3.....................................................เปิดเสียงต้นฉบับ     ",
    "  F4.....................................................เสียงสเตอริโอ     ",
    "  F5.....................................................เล่นเพลง     ",
    "  F6.....................................................หยุดเพลงชั่วคราว     ",
    "  F7.....................................................หยุดเพลง     ",
    "  F8.....................................................ปิดเสียง     ",
    "  F9 / Space Bar..................................รายการคิวเพลง     ",
    "  F10...................................................เพลงยอดนิยม     ",
    "  F11...................................................ตัดไตเติลเพลง     ",
    "  F12...................................................เปลี่ยนโหมดการค้นหา     ",
    "",
    "  Ctrl+Q..............................................ปิดโปรแกรม     ",
    "  Ctrl+O..............................................เปิดไฟล์เพลง     ",
    "  Esc..................................................ปิดแถบเมนู     ",
    "",
    "  Enter / ลูกศรขึ้น-ลง............................ค้นหารายการเพลง     ",
    "  ลูกศรซ้าย - ลูกศรขวา...........................ย้อนกลับ - เลื่อนไป ช่วงเวลา   ",
    "  Insert / Delete.................................เพิ่ม - ลด จังหวะเพลง     ",
    "  Home / End.....................................เริ่มเพลงใหม่ / ยกเลิกเพลง     ",
    "  PageUp / PageDown.......................เพิ่ม - ลด ระดับเสียง ",
    "",
    "  Esc...................................................ยกเลิกหน้าต่างคิวเพลง     ",
    "  -  / + .................................................แทรกคิวเพลงขึ้น / แทรกคิวเพลงลง     ",
    "  Del....................................................ลบรายการคิวเพลง     ",
    "  Enter.................................................เล่นเพลงด่วน     ",
    "",
    "  Ctrl + F1-F12.....................................เสียงเชียร์ขณะร้องเพลง     ",
};

const QStringList kPicturePatterns = {"*.jpg", "*.bmp", "*.gif", "*.wmf"};
const QStringList kSoundFxPatterns = {"*.dat", "*.3pg", "*.avi", "*.wma", "*.wmp", "*.mp4", "*.rm",
                                      "*.ram", "*.ra",  "*.mpg", "*.mp3", "*.wmv", "*.wav"};

// Lists a folder; a folder that cannot be listed counts as empty (and is
// logged), so the rest of the load goes on.
QStringList ListOrEmpty(const QString& folder, const QStringList& patterns, const QString& procedure) {
  QStringList names;
  core::Guard("frmMain", procedure, [&] {
    if (platform::fso().FolderExists(folder)) names = platform::fso().ListFiles(folder, patterns);
  });
  return names;
}

QString WithSlash(const QString& folder) {
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

frmMain::frmMain() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmMain"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::black);
  setPalette(pal);
  setFocusPolicy(Qt::StrongFocus);
  resize(1280, 768);

  PicShow = new QWidget(this);
  PicShow->setObjectName(QStringLiteral("PicShow"));
  PicShow->setAutoFillBackground(true);
  PicShow->setPalette(pal);
  PicShow->move(-1, 0);

  imgScreen = new QLabel(PicShow);
  imgScreen->setObjectName(QStringLiteral("imgScreen"));
  imgScreen->setScaledContents(true);

  lblSetHelp = new QLabel(PicShow);
  lblSetHelp->setObjectName(QStringLiteral("lblSetHelp"));
  lblSetHelp->setStyleSheet(QStringLiteral("color: #ffff00; background: transparent;"));
  QFont helpFont(QStringLiteral("Loma"), 12);
  helpFont.setBold(true);
  lblSetHelp->setFont(helpFont);
  lblSetHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblSetHelp->installEventFilter(this);

  picTitle = new QFrame(this);
  picTitle->setObjectName(QStringLiteral("picTitle"));
  picTitle->setStyleSheet(QStringLiteral("background: #646464;"));
  picTitle->setGeometry(11250 / kTwipsPerPixel, 135 / kTwipsPerPixel, 2880 / kTwipsPerPixel, 390 / kTwipsPerPixel);
  // Its own native window, so the caption stays above the video surface.
  picTitle->setAttribute(Qt::WA_NativeWindow);
  picTitle->hide();
  lblTitle = new QLabel(picTitle);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  lblTitle->setStyleSheet(QStringLiteral("color: #00ff00; background: transparent;"));
  lblTitle->setFont(QFont(QStringLiteral("Loma"), 14));
  lblTitle->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

  // The focus holder lies just beyond the right edge of the window.
  Command1 = new QPushButton(this);
  Command1->setObjectName(QStringLiteral("Command1"));
  Command1->setFlat(true);
  Command1->setStyleSheet(QStringLiteral("background: black; border: none;"));
  Command1->setGeometry(19215 / kTwipsPerPixel, 150 / kTwipsPerPixel, 2, 9);
  Command1->installEventFilter(this);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  slidePictures_ = new SlidePictures(this);
  Timer2 = new QTimer(this);
  Timer2->setInterval(5000);
  Timer3 = new QTimer(this);
  Timer3->setInterval(2000);
  Timer4 = new QTimer(this);
  Timer4->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
  connect(Timer2, &QTimer::timeout, this, &frmMain::Timer2_Timer);
  connect(Timer3, &QTimer::timeout, this, &frmMain::Timer3_Timer);
  connect(Timer4, &QTimer::timeout, this, &frmMain::Timer4_Timer);
  startWatch_ = new QTimer(this);
  startWatch_->setInterval(kStartWatchMs);
  connect(startWatch_, &QTimer::timeout, this, &frmMain::WatchStart);
  // Enabled from the window's creation, as designed.
  Timer1->start();
  Timer3->start();
  Timer4->start();
}

frmMain::~frmMain() = default;

library::clsSong& frmMain::OBJSongData() {
  if (!songData_) songData_ = std::make_unique<library::clsSong>();
  return *songData_;
}

clsSTMovie& frmMain::OBJSong() {
  if (!song_) song_ = std::make_unique<clsSTMovie>();
  return *song_;
}

void frmMain::Form_Load() {
  core::Guard("frmMain", "Form_Load", [&] {
    setWindowTitle(core::ProgramTitle());                                  // 1
    core::Forms::Load<frmPlayListHit>()->hide();                                 // 2
    Timer1->stop();                                                        // 3
    FileFX2 = ListOrEmpty(platform::ProgramFolder() + "/soundFX", kSoundFxPatterns, "Form_Load");  // 4
    RefreshFile1();                                                        // 5
    SetHelp(lblSetHelp);                                                   // 6
    SetSizePic(PicShow);                                                   // 7
    picTitle->move(PicShow->width() - picTitle->width(), 0);               // 8
    chkFocusToPlayList = 0;                                                // 9
    chkFocusToPlayListHit = 0;
    platform::window::ActivateThaiKeyboard();                              // 10
    modKara::AudioOff = 0;                                                 // 11
    media::InstallCutkaHook();                                             // 12
    const int mode = mConfig::cutka();
    core::Forms::Load<frmBarMusicControl>()->SetCutKaPressed(mode);
    core::Forms::Load<frmPlayList>()->hide();                                    // 13
    core::Forms::Load<frmFindMusicTV>()->setBGFrom();                            // 14
    core::Forms::Load<frmPlayList>()->setBGFrom();                               // 15
    core::Forms::Load<frmPlayListHit>()->setBGFrom();
    EnableTimer(Timer1);                                                   // 16
    RefreshFileFX();                                                       // 17
    Command1->setFocus();                                                  // 18
  });
}

void frmMain::Form_Unload() {
  Timer1->stop();
  Timer2->stop();
  Timer3->stop();
  Timer4->stop();
}

void frmMain::RefreshFile1() {
  const QString folder = WithSlash(mConfig::PathPicSlide());
  if (folder != File1Path) File1.clear();
  File1Path = folder;
  // A folder whose last listing has not answered yet keeps the list it had.
  slidePictures_->List(folder, kPicturePatterns,
                       [this, folder](const QStringList& names, const std::optional<platform::BasicError>& failure) {
                         if (folder != File1Path) return;  // another folder was chosen meanwhile
                         core::Guard("frmMain", "File1", [&] {
                           if (failure) throw *failure;
                         });
                         File1 = names;
                       });
}

void frmMain::RefreshFileFX() {
  const int refresh = ++cheerRefreshes_;
  cheerSlots_.assign(13, {});
  for (int n = 0; n < int(cheerSlots_.size()); ++n) {
    cheerSlots_[n].path = mConfig::read_ini("FX", QString::number(n));
    // A slot's file whose look is still held is not asked again: its look answers both.
    platform::LookAtFile(this, cheerSlots_[n].path, platform::AsideWork::kNoLimit,
                         [this, refresh, n](platform::FileAnswer answer) {
                           if (refresh != cheerRefreshes_) return;
                           cheerSlots_[n].answer = answer;
                           FillFileFX();
                         });
  }
  FillFileFX();
}

bool frmMain::LookingAtCheerSounds() const {
  return std::any_of(cheerSlots_.begin(), cheerSlots_.end(), [](const CheerSlot& slot) { return !slot.answer; });
}

void frmMain::FillFileFX() {
  const QString soundFx = platform::ProgramFolder() + "/soundFX/";
  QStringList filled;
  int nextSpare = 0;
  for (const CheerSlot& slot : cheerSlots_) {
    if (slot.answer == platform::FileAnswer::There) {
      filled << slot.path;
      continue;
    }
    // Not there, or not answered yet: the next spare sound stands in.
    filled << (nextSpare < FileFX2.size() ? soundFx + FileFX2.at(nextSpare) : QString());
    ++nextSpare;
  }
  FileFX = filled;
}

void frmMain::SetSizePic(QWidget* prmPic) {
  core::Guard("frmMain", "SetSizePic", [&] {
    const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
    prmPic->resize(screen.width(), screen.height());
    imgScreen->setGeometry(0, 0, screen.width(), screen.height());
    // The parking place lies just beyond the right edge of any screen.
    Command1->move(screen.width() + 1, 150 / kTwipsPerPixel);
  });
}

QString frmMain::SetHelp(QLabel* prmLBL) {
  QString text;
  core::Guard("frmMain", "SetHelp", [&] {
    for (const char* line : kHelpLines) text += QString::fromUtf8(line) + QLatin1Char('\r');
    // The label shows the lines one under the other.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    prmLBL->setText(shown);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Every line shows above the control bar: the design's 12 point where it
    // fits, a smaller font on a shorter screen.
    const int room = screen.height() - kBarTallestTwips / kTwipsPerPixel;
    QFont font = prmLBL->font();
    font.setPointSizeF(12);
    const auto textHeight = [&] {
      const QRect all(0, 0, width(), 100000);
      return QFontMetrics(font).boundingRect(all, Qt::AlignLeft | Qt::AlignTop, shown).height();
    };
    while (textHeight() > room && font.pointSizeF() > 6) font.setPointSizeF(font.pointSizeF() - 0.5);
    prmLBL->setFont(font);
    prmLBL->setGeometry(200 / kTwipsPerPixel, 0, width(), screen.height());
  });
  return text;
}

void frmMain::setCaptionTitle(const QString& prmS, int prmWidth) {
  core::Guard("frmMain", "setCaptionTitle", [&] {
    lblTitle->setText(prmS);
    // The given width, or more when the text needs it: a caption shows whole.
    const int needed = lblTitle->fontMetrics().horizontalAdvance(prmS) + kCaptionPadding;
    const int shown = std::max(prmWidth, needed);
    picTitle->setGeometry(PicShow->width() - shown, 0, shown, picTitle->height());
    lblTitle->setGeometry(0, 0, shown, picTitle->height());
    picTitle->show();
    picTitle->raise();
    EnableTimer(Timer3);
  });
}

void frmMain::Timer3_Timer() {
  core::Guard("frmMain", "Timer3_Timer", [&] {
    if (MenuActive == -1) return;
    picTitle->hide();
    lblTitle->clear();
    Timer3->stop();
  });
}

void frmMain::Timer4_Timer() {
  core::Guard("frmMain", "Timer4_Timer", [&] {
    if (MenuActive == -1) return;
    TakeFocus();
    Timer4->stop();
  });
}

void frmMain::lblSetHelp_Click() {
  core::Guard("frmMain", "lblSetHelp_Click", [&] { lblSetHelp->hide(); });
}

void frmMain::ShowPicture(const QString& path) {
  // Until then, or when skipped, the image keeps its picture.
  slidePictures_->Read(path, [this, path](const QImage& picture) {
    imgScreen->setPixmap(QPixmap::fromImage(picture));
    shownPicture_ = path;
  });
}

void frmMain::ShowIdlePicture() {
  if (File1.isEmpty()) {
    ShowPicture(WithSlash(platform::ProgramFolder()) + "title.jpg");
    return;
  }
  if (FileIndex >= File1.size()) FileIndex = 0;
  FileIndex = (FileIndex + 1) % File1.size();
  ShowPicture(WithSlash(mConfig::PathPicSlide()) + File1.at(FileIndex));
}

void frmMain::Timer2_Timer() {
  if (MenuActive == -1) return;
  // Each step's failure is skipped; the slideshow logs nothing.
  if (File1.isEmpty()) {
    ShowIdlePicture();
    return;
  }
  if (FileIndex >= File1.size()) FileIndex = 0;
  if (TimeShowPic == -1) {
    try {
      modKara::CloseMusic();
    } catch (...) {
    }
    ShowIdlePicture();
  }
  ++IdleTicks_;
  if (IdleTicks_ == 10) IdleTicks_ = 3;
  if (IdleTicks_ > 2) {
    picTitle->hide();
    lblTitle->clear();
  }
}

void frmMain::TakeFocus() {
  if (!isVisible()) return;
  // A panel or dialog up keeps the focus (losing it would close a panel).
  if (QApplication::activeModalWidget()) return;
  activateWindow();
  Command1->setFocus();
}

bool frmMain::LookingAtSongFile() const { return playNowPending_ || (headLook_ && !headLook_->answer); }

void frmMain::ParkPointer() { modMouse_Control::M__CenterMouseOn(Command1); }

void frmMain::unloadFrom() {
  if (unloading_) return;
  unloading_ = true;
  core::Guard("frmMain", "unloadFrom", [&] {
    StopForQuit();                                     // 1 to 7
    frmMENU* menu = frmMENU::Load();                   // 8
    // 10, then 9 once the menu holds the focus: the keys typed behind the
    // quit reach the menu.
    menu->ShowMenu(UnloadPlayerWindows);
  });
  unloading_ = false;
}

void frmMain::StopForQuit() {
  if (stoppedForQuit_) return;
  stoppedForQuit_ = true;
  core::Guard("frmMain", "unloadFrom", [&] {
    picTitle->hide();                                  // 1
    Timer1->stop();
    Timer2->stop();
    startWatch_->stop();
    pendingStart_.reset();
    headLook_.reset();
    ++playNowLooks_;
    playNowPending_ = false;
    modKara::CloseMusic();                             // 2
    if (auto* monitor = media::Form1::IfLoaded()) {    // 3
      monitor->Timer1.stop();
      media::Form1::Unload();
    }
    songData_.reset();                                 // 4
    song_.reset();
    unsetCursor();
    // 5, 6, 7: a tweak that cannot be undone is logged; the quit goes on, so
    // the player never stays up with its loop stopped.
    core::Guard("frmMain", "unloadFrom", [] { core::UndoMenuScreenOptionsOrRaise(); });
    platform::window::RestoreKeyboard();
  });
}

bool frmMain::HandleKeyEvent(QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
  auto* key = static_cast<QKeyEvent*>(e);
  if (keysAhead_.Hold(*key)) return true;
  const platform::window::KeyCode vk = platform::window::ToKeyCode(key);
  if (e->type() == QEvent::KeyPress) {
    // A held Enter acts once: its repeats neither queue the overlay's song
    // again nor open the overlay anew once the first press has closed it.
    if (vk.code == 13 && !platform::window::NewPress(*key)) return true;
    if (PassKeyToFindTV(*key)) return true;
    // Key down first; then the typed character, once, when there is one.
    if (vk.code != 0) Form_KeyDown(vk.code, vk.shift);
    const int ascii = platform::window::KeyAscii(key);
    if (ascii != 0 && core::Forms::IfLoaded<frmMain>() == this) Command1_KeyPress(ascii);
  } else if (!key->isAutoRepeat()) {
    Form_KeyUp(vk.code, vk.shift);
  }
  return true;
}

bool frmMain::event(QEvent* e) {
  if (HandleKeyEvent(e)) return true;
  return QWidget::event(e);
}

bool frmMain::eventFilter(QObject* watched, QEvent* e) {
  // The window sees every key before its controls.
  if (watched == Command1 && HandleKeyEvent(e)) return true;
  if (watched == lblSetHelp && e->type() == QEvent::MouseButtonRelease) {
    lblSetHelp_Click();
    return true;
  }
  return QWidget::eventFilter(watched, e);
}

void frmMain::closeEvent(QCloseEvent* e) {
  // Closing through the window manager quits the player as Ctrl+Q does.
  e->ignore();
  if (!unloading_) QTimer::singleShot(0, this, [this] { unloadFrom(); });
}

}  // namespace player
