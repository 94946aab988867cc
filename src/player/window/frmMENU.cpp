#include "player/window/frmMENU.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/ScreenOptions.h"
#include "core/mConfig.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/window/PlayerWindows.h"
#include "platform/window/BlockedWindowKeys.h"
#include "platform/window/HiddenWindowKeys.h"
#include "platform/window/Keys.h"
#include "player/queue/PanelParts.h"
#include "platform/window/Window.h"

namespace player {

namespace {

const char* const kOptionKeys[] = {"sound", "screensaver", "taskbar", "show"};
const char* const kOptionCaptions[] = {"ไม่ต้องแสดงเสียงของระบบ Windows", "ไม่ต้องแสดง Screen Saver",
                                       "ไม่ต้องแสดง Taskbar", "ไม่ต้องแสดงหน้างต่างนี้อีก "};

bool IsOn(const QString& key) { return platform::basic::Val(mConfig::read_ini("menuscreen", key)) != 0; }

}  // namespace

frmMENU::frmMENU() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmMENU"));
  setFont(QFont(QStringLiteral("Loma"), 11));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 20, 28, 20);
  layout->setSpacing(8);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setStyleSheet(QStringLiteral("color: #ffd200; font-weight: bold; font-size: 15pt;"));
  layout->addWidget(Label1);

  cmdItem[0] = new QPushButton(QStringLiteral("กด 1= ห้องคาราโอเกะ"), this);
  cmdItem[2] = new QPushButton(QStringLiteral("กด 2 = งานเลี้ยงเลิกลา"), this);
  for (int i : {0, 2}) {
    cmdItem[i]->setObjectName(QStringLiteral("cmdItem%1").arg(i));
    cmdItem[i]->setMinimumHeight(36);
    cmdItem[i]->setStyleSheet(QStringLiteral(
        "QPushButton { background: #203060; color: white; border: 1px solid #8090c0; border-radius: 6px; }"
        "QPushButton:focus { border: 2px solid #ffd200; }"));
    connect(cmdItem[i], &QPushButton::clicked, this, [this, i] { cmdItem_Click(i); });
    layout->addWidget(cmdItem[i]);
  }

  lblTime = new QLabel(QStringLiteral("เข้าสู่ระบบ 15 ..."), this);
  lblTime->setObjectName(QStringLiteral("lblTime"));
  lblTime->setAlignment(Qt::AlignCenter);
  lblTime->setStyleSheet(QStringLiteral("color: #80ff80;"));
  layout->addWidget(lblTime);

  for (int i = 0; i < 4; ++i) {
    OPtControlAPI[i] = new QCheckBox(QString::fromUtf8(kOptionCaptions[i]), this);
    OPtControlAPI[i]->setObjectName(QStringLiteral("OPtControlAPI%1").arg(i));
    OPtControlAPI[i]->setStyleSheet(QStringLiteral("color: white;"));
    connect(OPtControlAPI[i], &QCheckBox::clicked, this, [this, i] { OPtControlAPI_Click(i); });
    layout->addWidget(OPtControlAPI[i]);
  }
  for (int i = 0; i < 5; ++i) {
    lblmemo[i] = new QLabel(this);
    lblmemo[i]->setStyleSheet(QStringLiteral("color: #c0c8e0; font-size: 9pt;"));
    layout->addWidget(lblmemo[i]);
  }
  lblShow = new QLabel(QStringLiteral("กด 1 หรือ 2 เพื่อเลือก"), this);
  lblShow->setObjectName(QStringLiteral("lblShow"));
  lblShow->setAlignment(Qt::AlignCenter);
  lblShow->setStyleSheet(QStringLiteral("color: #a0a0a0; font-size: 9pt;"));
  layout->addWidget(lblShow);

  Timer1 = new QTimer(this);
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &frmMENU::Timer1_Timer);
  setFixedSize(std::max(480, sizeHint().width()), sizeHint().height());
}

frmMENU::~frmMENU() = default;

frmMENU* frmMENU::Load() { return core::Forms::Load<frmMENU>(); }

void frmMENU::paintEvent(QPaintEvent*) {
  // The menu's shape on pure blue, which the colour key makes invisible and
  // click-through.
  QPainter painter(this);
  painter.fillRect(rect(), platform::window::kColorKeyBlue);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QLinearGradient shade(0, 0, 0, height());
  shade.setColorAt(0, QColor(16, 24, 48));
  shade.setColorAt(1, QColor(40, 56, 96));
  painter.setBrush(shade);
  painter.setPen(QPen(QColor(255, 210, 0), 2));
  painter.drawRoundedRect(rect().adjusted(2, 2, -3, -3), 18, 18);
}

void frmMENU::Form_Load() {
  core::Guard("frmMENU", "Form_Load", [&] {
    platform::window::SetColorKey(this, platform::window::kColorKeyBlue);  // 1
    countdown_ = 15;                                                        // 2
    setWindowTitle(core::ProgramTitle());                                   // 3
    Label1->setText(core::ProgramTitle());
    lblmemo[0]->setText(core::ProgramTitle() + QStringLiteral("เป็นโปรแกรมเพื่อช่วยจัดการ"));  // 4
    lblmemo[1]->setText(QStringLiteral("ไฟล์ข้อมูลมัลติมีเดียเพื่อให้ง่าย และสะดวกต่อการค้นหา"));
    lblmemo[2]->setText(QStringLiteral("ไฟล์ข้อมูลวีซีดีที่ละเมิดลิขสิทธิ์  และ ทรัพย์สินทางปัญญา"));
    lblmemo[3]->setText(QStringLiteral("ผู้พัฒนาจะไม่รับผิดชอบไม่ว่ากรณีใดๆ ทั้งสิ้น...."));
    lblmemo[4]->clear();
    if (IsOn("sound")) OPtControlAPI[0]->setChecked(true);                 // 5
    if (IsOn("taskbar")) OPtControlAPI[2]->setChecked(true);
    if (IsOn("screensaver")) OPtControlAPI[1]->setChecked(true);
    modKara::CloseMusic();                                                  // 6
  });
  // Keys typed behind the "1" that returns to the player are the player's.
  platform::window::PassKeysWhileHidden(this, PlayerWindow);
}

void frmMENU::ShowMenu(const std::function<void()>& unloadBelow) {
  enteringPlayer_ = false;
  // Were the window below gone first, the focus would pass through no
  // window of the program, and keys typed then would be lost.
  ChangePlaces(
      [&] {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        move(screen.center() - QPoint(width() / 2, height() / 2));
        show();
        raise();
        activateWindow();
        if (cmdItem[0]) cmdItem[0]->setFocus();
        // The menu is up: the player stays suspended until an item is chosen.
        Form_Activate();
        platform::window::WaitForFocus(this, platform::window::kFocusHandOverMs);
        // Keys that reached the window below before the focus moved are
        // held before that window goes; those the program reads only after
        // it has gone (late, or all of them with a window manager that never
        // maps the menu) were typed for the menu as well.
        keysAhead_.Begin(platform::window::KeysAhead::From::EveryWindow);
        for (QWindow* below : QGuiApplication::topLevelWindows()) {
          if (below != windowHandle() && below->isVisible() && below->handle()) {
            platform::window::KeysOfGoneWindowAreFor(quint32(below->winId()),
                                                      [menu = QPointer<QWidget>(this)] { return menu.data(); });
          }
        }
        unloadBelow();
      },
      [this] { return this; });
  // The first showing's countdown runs from the moment the menu is up and
  // holds the focus: a busy machine's hand-over takes none of its seconds.
  if (countdown_ > 0 && !ended_ && isVisible() && !Timer1->isActive()) Timer1->start();
}

void frmMENU::EnterPlayer() {
  // From here on the menu is being left: a box of the player's load (the
  // mixer box) hands the focus back to it when answered, which must not
  // suspend the player again.
  enteringPlayer_ = true;
  ChangePlaces(
      [&] {
        LoadAPi();
        MenuActive = 0;
        ReadSongListAside();
        ShowPlayerWindows();
        if (QWidget* player = PlayerWindow()) {
          player->activateWindow();
          platform::window::WaitForFocus(player, platform::window::kFocusHandOverMs);
        }
        keysAhead_.Begin(platform::window::KeysAhead::From::EveryWindow);
        hide();
      },
      PlayerWindow);
}

void frmMENU::ReadSongListAside() {
  // The overlay loaded with the player's windows reads the list anew: on a
  // thread of its own, as at the start, so that the window never waits on
  // the library or its folders. A read of the start not taken yet (the menu
  // came before it ended) is the one the overlay takes.
  const QString file = core::Conn().FilePath();
  if (core::Conn().IsOpen() && !TvSongIndexLoad::Begun(file)) TvSongIndexLoad::Start(file);
}

void frmMENU::ChangePlaces(const std::function<void()>& change, const std::function<QWidget*()>& receiver) {
  keysAhead_.Begin(platform::window::KeysAhead::From::EveryWindow);
  try {
    change();
  } catch (...) {
    // The hold ends whatever went wrong: the keyboard is never left dead.
    keysAhead_.GiveTo(nullptr, {});
    throw;
  }
  keysAhead_.GiveTo(receiver(), [this](const QKeyEvent& key) { PassOn(key); });
}

void frmMENU::PassOn(const QKeyEvent& key) {
  QWindow* own = windowHandle();
  if (!own) return;
  std::unique_ptr<QKeyEvent> copy(key.clone());
  QCoreApplication::sendEvent(own, copy.get());
}

void frmMENU::Form_Activate() {
  core::Guard("frmMENU", "Form_Activate", [&] { MenuActive = -1; });
}

bool frmMENU::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !enteringPlayer_) Form_Activate();
  return QWidget::event(e);
}

void frmMENU::keyReleaseEvent(QKeyEvent* e) {
  if (e->isAutoRepeat()) return;
  const platform::window::KeyCode key = platform::window::ToKeyCode(e);
  Form_KeyUp(key.code, key.shift);
}

void frmMENU::Form_KeyUp(int KeyCode, int /*Shift*/) {
  core::Guard("frmMENU", "Form_KeyUp", [&] {
    if (KeyCode == 49 || KeyCode == 97) cmdItem_Click(0);
    if (KeyCode == 50 || KeyCode == 98) cmdItem_Click(2);
  });
}

void frmMENU::Timer1_Timer() {
  core::Guard("frmMENU", "Timer1_Timer", [&] {
    --countdown_;
    lblTime->setText(QStringLiteral("เข้าสู่ระบบ ") + QString::number(countdown_) + QStringLiteral(" ..."));
    if (countdown_ <= 0) {
      Timer1->stop();
      lblTime->setText(QStringLiteral("ยินดีต้อนรับ"));
      cmdItem_Click(0);
    }
  });
}

void frmMENU::cmdItem_Click(int Index) {
  core::Guard("frmMENU", "cmdItem_Click", [&] {
    if (Index != 0 && Index != 2) return;
    countdown_ = 0;
    Timer1->stop();
    lblTime->setText(QStringLiteral("ยินดีต้อนรับ"));
    if (Index == 0) {
      EnterPlayer();
      return;
    }
    UnloadPlayerWindows();
    core::Forms::Unload(QStringLiteral("frmExportMusic"));
    ended_ = true;
    hide();
    QCoreApplication::exit(0);
  });
}

void frmMENU::OPtControlAPI_Click(int Index) {
  core::Guard("frmMENU", "OPtControlAPI_Click", [&] {
    if (Index < 0 || Index > 3) return;
    mConfig::write_ini("menuscreen", kOptionKeys[Index], OPtControlAPI[Index]->isChecked() ? "1" : "0");
  });
}

void frmMENU::LoadAPi() {
  core::Guard("frmMENU", "LoadAPi", [&] { core::ApplyMenuScreenOptionsOrRaise(); });
}

void frmMENU::mousePressEvent(QMouseEvent* e) {
  // The borderless menu is dragged by any free spot.
  if (e->button() == Qt::LeftButton) platform::window::StartDrag(this);
  QWidget::mousePressEvent(e);
}

void frmMENU::closeEvent(QCloseEvent* e) {
  // Closing the last window of the program through the window manager ends
  // it, as item 2 does; it never leaves the program running unseen.
  e->ignore();
  if (!ended_) QTimer::singleShot(0, this, [this] { cmdItem_Click(2); });
}

}  // namespace player
