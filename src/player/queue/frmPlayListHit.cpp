/*
 * Shows a frameless, always-on-top list of the most played songs and lets the user move them into
 * the frmPlayList queue, play one at once through frmMain, or reset play counts through a lazily
 * made clsSong. Form_Load positions the panel at the top right and starts Timer2, and each showing
 * reloads the list from the library. Timer2 ticks once a second and raises Tc, which every click,
 * key or grid action sets back to zero, so the panel hides itself after seven idle ticks. Each
 * path that hides the panel stops the timer or lets it stop itself, clears frmMain's
 * chkFocusToPlayListHit and hands focus back to the player.
 */
#include "player/queue/frmPlayListHit.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "library/clsSong.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/HiddenWindowKeys.h"
#include "platform/window/Window.h"
#include "player/queue/PanelParts.h"
#include "player/queue/QueueEntry.h"
#include "player/queue/SongFiles.h"
#include "platform/window/Keys.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMain.h"
#include "player/window/modDeclare.h"

namespace player {

namespace {
const QString kObject = QStringLiteral("frmPlayListHit");

// Makes one caption of fixed size. The constructor calls it twice, 30 twips apart, dark green
// under bright green, so the lower copy shows as a shadow.
QLabel* TitleLabel(QWidget* parent, int left, int top, const QColor& colour) {
  auto* label = new QLabel(QStringLiteral("เพลงยอดนิยม"), parent);
  label->setGeometry(Twips(left), Twips(top), Twips(3180), Twips(510));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(QFont(QStringLiteral("Loma"), 18, QFont::Bold));
  label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colour.name()));
  return label;
}
}  // namespace

frmPlayListHit::frmPlayListHit()
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(kObject);
  resize(Twips(3600), Twips(5745));
  PaintPanelBackground(this);
  TitleLabel(this, 225, -15, QColor(0x00, 0x40, 0x00));
  TitleLabel(this, 195, -45, QColor(0x00, 0xFF, 0x00));
  QWidget* Picture1 = new QWidget(this);
  Picture1->setObjectName(QStringLiteral("Picture1"));
  Picture1->setGeometry(Twips(30), Twips(420), Twips(3525), Twips(4680));
  // The grid is wider than Picture1, and Qt clips a child to its parent, so the title column is
  // cut at the frame's edge.
  grdplaylist = new platform::widgets::ListGrid(Picture1);
  grdplaylist->setObjectName(QStringLiteral("grdplaylist"));
  grdplaylist->setGeometry(Twips(-15), 0, Twips(7260), Twips(4890));
  grdplaylist->SetCheckBoxes(true);
  grdplaylist->AddColumn(QString(), Twips(300));
  grdplaylist->AddColumn(QStringLiteral("ชื่อเพลง"), Twips(6800));  // cut by the frame
  grdplaylist->SetHeaderVisible(false);

  Check1 = new QCheckBox(this);
  Check1->setGeometry(Twips(90), Twips(5115), Twips(240), Twips(240));
  Check1->setFocusPolicy(Qt::NoFocus);
  auto* Label1 = new QLabel(QStringLiteral("เพลงยอดฮิตทั้งหมด"), this);
  Label1->setGeometry(Twips(390), Twips(5130), Twips(2820), Twips(210));
  Label1->setStyleSheet(QStringLiteral("QLabel { color: #ffff00; font-weight: bold; background: transparent; }"));

  const int top = Twips(5385);
  cmdAdd = PanelButton(this, QStringLiteral("cmdAdd"), QStringLiteral("+"), Twips(90), top);
  cmdPlay = PanelButton(this, QStringLiteral("cmdPlay"), QStringLiteral("▶"), Twips(450), top);
  lblQ = CountLabel(this, Twips(825), top, Twips(1410), Twips(315));
  cmdDel = PanelButton(this, QStringLiteral("cmdDel"), QStringLiteral("↺"), Twips(2295), top);
  cmdDelall = PanelButton(this, QStringLiteral("cmdDelall"), QStringLiteral("⟲"), Twips(2640), top);
  cmdClose = PanelButton(this, QStringLiteral("cmdClose"), QStringLiteral("✕"), Twips(3135), top);
  cmdAdd->setToolTip(QStringLiteral("เพิ่มในรายการเล่น"));
  cmdPlay->setToolTip(QStringLiteral("เล่นทันที"));
  cmdDel->setToolTip(QStringLiteral("ล้างจำนวนครั้งที่เล่นของเพลงที่เลือก"));
  cmdDelall->setToolTip(QStringLiteral("ล้างจำนวนครั้งที่เล่นทั้งหมด"));
  connect(cmdAdd, &QToolButton::clicked, this, &frmPlayListHit::cmdAdd_Click);
  connect(cmdPlay, &QToolButton::clicked, this, &frmPlayListHit::cmdPlay_Click);
  connect(cmdDel, &QToolButton::clicked, this, &frmPlayListHit::cmdDel_Click);
  connect(cmdDelall, &QToolButton::clicked, this, &frmPlayListHit::cmdDelall_Click);
  connect(cmdClose, &QToolButton::clicked, this, &frmPlayListHit::closePanel);
  connect(Check1, &QCheckBox::clicked, this, &frmPlayListHit::Check1_Click);

  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, &frmPlayListHit::Timer2_Timer);

  using platform::widgets::ListGrid;
  // Grid activity counts as use, so each of these signals restarts the idle count that
  // Timer2_Timer hides on.
  for (auto signal : {&ListGrid::Click, &ListGrid::Change, &ListGrid::MouseActivity})
    connect(grdplaylist, signal, this, [this] { Tc = 0; });
  connect(grdplaylist, &ListGrid::CheckClick, this, [this] { Tc = 0; });
  connect(grdplaylist, &ListGrid::ItemDblClick, this, [this](int row) {
    core::Guard(kObject, QStringLiteral("grdplaylist_ItemDblClick"), [&] {
      grdplaylist->SetSelectedRow(row);
      AppendSelected();
    });
  });
  // The filter is on both the dialog and the grid, so a key press is caught whichever has focus.
  installEventFilter(this);
  grdplaylist->installEventFilter(this);
}

frmPlayListHit::~frmPlayListHit() = default;

// The song object is made on first use and kept for the panel's lifetime.
library::clsSong& frmPlayListHit::ObjClssong() {
  if (!song_) song_ = std::make_unique<library::clsSong>();
  return *song_;
}

void frmPlayListHit::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setData();
    modDeclare::FormOnTop(this, -1);
    core::LoadDataGrdEffectList(*grdplaylist);
  });
}

void frmPlayListHit::Form_Unload() {
  Timer2->stop();
  GiveFocusToPlayer();
}

void frmPlayListHit::setBGFrom() {
  core::Guard(kObject, QStringLiteral("setBGFrom"), [&] {
    if (auto* main = core::Forms::IfLoaded<frmMain>()) platform::window::SetTransientFor(this, main);
    // The grid's back colour matches the window's colour key.
    grdplaylist->SetBackColor(platform::window::kColorKeyBlue);
    platform::window::SetColorKey(this, platform::window::kColorKeyBlue);
    platform::window::PassKeysWhileHidden(this, PlayerWindow);
  });
}

void frmPlayListHit::setData() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Puts the right edge on the primary screen's right edge, at the top. For example, on a screen
  // at x 0 that is 1920 wide, a 240-pixel panel goes to x 1680.
  move(screen.x() + screen.width() - width(), 0);
  // Starts the idle countdown from zero. Closing or timing out stops it, so it must run again
  // before the next showing.
  EnableTimer(Timer2);
  Tc = 0;
}

void frmPlayListHit::Reload() {
  grdplaylist->Clear();
  ObjClssong().GetDataHitMusic(*grdplaylist);
}

void frmPlayListHit::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  core::Guard(kObject, QStringLiteral("Form_Activate"), [&] {
    Reload();
    // The keys act on the row drawn highlighted: the first, at each showing.
    if (grdplaylist->ListCount() > 0) grdplaylist->SetSelectedRow(0);
    // Focus goes to the grid so that the event filter gets Enter and the other keys at once.
    grdplaylist->setFocus();
  });
}

void frmPlayListHit::getCountMusicList() { core::Forms::Load<frmPlayList>()->CountList(); }

namespace {
// The queue row of a hit: number;title;file name;id[;start;stop].
QueueEntry HitEntry(const platform::widgets::ListGrid& grid, int row, int number, bool withMarks) {
  // Cell 1 of the queue row is the number the caller passes, and the grid's tick cell is left out.
  QStringList cells{QString::number(number), grid.CellText(row, 2), grid.CellText(row, 3), grid.CellText(row, 4)};
  if (withMarks) cells << grid.CellText(row, 5) << grid.CellText(row, 6);
  return QueueEntry(cells);
}
}  // namespace

bool frmPlayListHit::AddPlayList() {
  bool appended = false;
  core::Guard(kObject, QStringLiteral("AddPlayList"), [&] {
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    QList<int> rows;
    // Ticked rows take precedence, and the selected row is used only when none is ticked. For
    // example, ticks on rows 0 and 2 append those two and ignore the selection.
    for (int r = 0; r < grdplaylist->ListCount(); ++r)
      if (grdplaylist->CellCheck(r) == 1) rows.append(r);
    if (rows.isEmpty() && grdplaylist->SelectedRow() >= 0) rows.append(grdplaylist->SelectedRow());
    for (int r : rows) {
      // The number is read from the queue before each append, with its marks.
      queue->appendEntry(HitEntry(*grdplaylist, r, queue->ListCount(), true));
      appended = true;
    }
    getCountMusicList();
  });
  return appended;
}

void frmPlayListHit::cmdAdd_Click() {
  core::Guard(kObject, QStringLiteral("cmdAdd_Click"), [&] {
    AddPlayList();
    // Unticks every row after appending, so a second press does not append them again.
    for (int r = 0; r < grdplaylist->ListCount(); ++r) grdplaylist->SetCellCheck(r, 0);
    core::Forms::Load<frmPlayList>()->getCountMusicList();
  });
}

void frmPlayListHit::AppendSelected() {
  const int sel = grdplaylist->SelectedRow();
  if (sel < 0) return;
  frmPlayList* queue = core::Forms::Load<frmPlayList>();
  // Unlike AddPlayList, this numbers the row one past the queue's count and leaves out the start
  // and stop marks.
  queue->appendEntry(HitEntry(*grdplaylist, sel, queue->ListCount() + 1, false));
  queue->getCountMusicList();
}

void frmPlayListHit::cmdPlay_Click() {
  core::Guard(kObject, QStringLiteral("cmdPlay_Click"), [&] {
    const int sel = grdplaylist->SelectedRow();
    if (sel < 0) return;
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    auto* main = core::Forms::IfLoaded<frmMain>();
    // TimeShowPic == -1 on a loaded frmMain is taken as nothing playing.
    const bool idle = main && main->TimeShowPic == -1;
    if (idle && queue->ListCount() == 0) {
      // The loop starts it at its next tick, with its own marks.
      queue->appendEntry(HitEntry(*grdplaylist, sel, queue->ListCount(), true));
    } else if (main) {
      const QString id = grdplaylist->CellText(sel, 4).trimmed();
      const auto path = SongFiles::PathById(id);
      // Val turns the start-mark cell into a number, and the song starts from that mark.
      const double startMark = platform::basic::Val(grdplaylist->CellText(sel, 5));
      // A song whose id has no file is not played, but the panel still hides below.
      if (path) {
        // The lambda holds its own copy of the path and mark, because it runs later when frmMain
        // is ready.
        main->PlayNowOnceThere(*path, [main, path = *path, startMark, id] {
          modKara::CloseMusic();
          main->showMovie(path, main->PicShow, startMark, id);
          core::Forms::Load<frmPlayList>()->getCountMusicList();
        });
      }
    }
    if (main) main->TimeShowPic = 0;
    hide();
    // With Tc already past 7, the next tick of the still-running timer clears frmMain's flag,
    // returns focus, stops Timer2 and unticks Check1.
    Tc = 8;
  });
}

void frmPlayListHit::cmdDel_Click() {
  core::Guard(kObject, QStringLiteral("cmdDel_Click"), [&] {
    Tc = 0;
    const int sel = grdplaylist->SelectedRow();
    if (sel < 0) return;
    const QString id = grdplaylist->CellText(sel, 4).trimmed();
    // A row with a blank id stops here before the library is touched.
    if (id.isEmpty()) return;
    ObjClssong().ClsVote(id);
    Reload();
  });
}

void frmPlayListHit::cmdDelall_Click() {
  core::Guard(kObject, QStringLiteral("cmdDelall_Click"), [&] {
    Tc = 0;
    const int answer = platform::ui::MsgBox(QStringLiteral("คุณต้องการตั้งค่าเพลงยอดฮิตเป็นค่าเริ่มต้นใช่หรือไม่!"),
                                            platform::ui::vbYesNo + platform::ui::vbExclamation,
                                            core::ProgramTitle(), this);
    if (answer != platform::ui::vbYes) return;
    // The empty string is what the library is given for the reset of every count.
    ObjClssong().ClsVote(QString());
    // The grid is emptied without a reload, and the next showing reads the list again.
    grdplaylist->Clear();
  });
}

void frmPlayListHit::Check1_Click() {
  core::Guard(kObject, QStringLiteral("Check1_Click"), [&] {
    const int value = Check1->isChecked() ? 1 : 0;
    // Every row follows the checkbox's state: ticked sets all to 1, unticked sets all to 0.
    for (int r = 0; r < grdplaylist->ListCount(); ++r) grdplaylist->SetCellCheck(r, value);
    Tc = 0;
  });
}

void frmPlayListHit::closePanel() {
  Tc = 0;
  Timer2->stop();
  hide();
  if (auto* main = core::Forms::IfLoaded<frmMain>()) main->chkFocusToPlayListHit = 0;
  GiveFocusToPlayer();
}

// Routes the dialog's own rejection through closePanel so the timer stops and focus returns.
void frmPlayListHit::reject() { closePanel(); }

void frmPlayListHit::Timer2_Timer() {
  core::Guard(kObject, QStringLiteral("Timer2_Timer"), [&] {
    ++Tc;
    // Seven one-second ticks without activity close the panel.
    if (Tc < 7) return;
    hide();
    if (auto* main = core::Forms::IfLoaded<frmMain>()) main->chkFocusToPlayListHit = 0;
    GiveFocusToPlayer();
    Timer2->stop();
    Tc = 0;
    // Clears the tick-all box so the next showing starts unticked.
    Check1->setChecked(false);
  });
}

bool frmPlayListHit::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int code = platform::window::ToKeyCode(static_cast<QKeyEvent*>(e)).code;
    core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] {
      // Code 13, Enter per the header, appends the selected row, and 46 clears the selected row's
      // count.
      if (code == 13)
        AppendSelected();
      else if (code == 46)
        cmdDel_Click();
      else
        closePanel();
    });
    // Each key press is consumed here, so any other key closes the panel and none reaches the
    // dialog's own handling.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace player
