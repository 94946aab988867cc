#include "player/queue/frmPlayList.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "core/ErrorGuard.h"
#include "core/GridStyle.h"
#include "library/clsSong.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"
#include "player/queue/PanelParts.h"
#include "platform/window/Keys.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMain.h"
#include "player/window/modDeclare.h"

namespace player {

namespace {
const QString kObject = QStringLiteral("frmPlayList");
}

frmPlayList::frmPlayList() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(kObject);
  resize(Twips(3585), Twips(5745));
  PaintPanelBackground(this);
  QWidget* Picture1 = new QWidget(this);
  Picture1->setGeometry(Twips(90), Twips(150), Twips(3435), Twips(5160));
  grdplaylist = new platform::widgets::ListGrid(Picture1);
  grdplaylist->setObjectName(QStringLiteral("grdplaylist"));
  grdplaylist->setGeometry(Twips(-30), Twips(60), Twips(7560), Twips(5130));
  grdplaylist->AddColumn(QStringLiteral("N"), Twips(450));
  grdplaylist->AddColumn(QStringLiteral("ชื่อเพลง"), Twips(7000));  // cut by the frame
  grdplaylist->SetHeaderVisible(false);
  grdplaylist->SetDragRows(true);

  const int top = Twips(5340);
  cmdPlay = PanelButton(this, QStringLiteral("cmdPlay"), QStringLiteral("▶"), Twips(120), top);
  cmdDel = PanelButton(this, QStringLiteral("cmdDel"), QStringLiteral("✖"), Twips(495), top);
  lblQ = CountLabel(this, Twips(1605), top, Twips(810), Twips(315));
  cmdUP = PanelButton(this, QStringLiteral("cmdUP"), QStringLiteral("▲"), Twips(2445), top);
  cmdDown = PanelButton(this, QStringLiteral("cmdDown"), QStringLiteral("▼"), Twips(2790), top);
  cmdClose = PanelButton(this, QStringLiteral("cmdClose"), QStringLiteral("✕"), Twips(3165), top);
  connect(cmdPlay, &QToolButton::clicked, this, [this] { ActiveKey(13); });
  connect(cmdDel, &QToolButton::clicked, this, [this] { ActiveKey(46); });
  connect(cmdDown, &QToolButton::clicked, this, [this] { ActiveKey(189); });
  connect(cmdUP, &QToolButton::clicked, this, [this] { ActiveKey(187); });
  connect(cmdClose, &QToolButton::clicked, this, [this] { closePanel(); });

  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, &frmPlayList::Timer2_Timer);

  using platform::widgets::ListGrid;
  connect(grdplaylist, &ListGrid::Click, this, [this] { Tc = 0; });
  connect(grdplaylist, &ListGrid::Change, this, [this] { Tc = 0; });
  connect(grdplaylist, &ListGrid::ItemDblClick, this, &frmPlayList::grdplaylist_ItemDblClick);
  connect(grdplaylist, &ListGrid::DropList, this, [this](ListGrid* source, int sourceRow, int target) {
    if (source == grdplaylist) core::Guard(kObject, QStringLiteral("grdplaylist_DropList"), [&] {
        moveRow(sourceRow, target);
      });
  });
  installEventFilter(this);
  grdplaylist->installEventFilter(this);
}

frmPlayList::~frmPlayList() = default;

void frmPlayList::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setData();
    modDeclare::FormOnTop(this, -1);
    core::LoadDataGrdEffectList(*grdplaylist);
  });
}

void frmPlayList::Form_Unload() { Timer2->stop(); }

// ---- the queue ----

int frmPlayList::ListCount() const { return grdplaylist->ListCount(); }
int frmPlayList::ListIndex() const { return grdplaylist->SelectedRow(); }

QString frmPlayList::cell(int row, int column) const { return grdplaylist->CellText(row, column); }

QueueEntry frmPlayList::entry(int row) const {
  if (row < 0 || row >= ListCount()) return {};
  return QueueEntry(grdplaylist->RowCells(row));
}

void frmPlayList::appendEntry(const QueueEntry& entry) { grdplaylist->AddRow(entry.cells); }

void frmPlayList::removeEntry(int row) {
  if (row >= 0 && row < ListCount()) grdplaylist->RemoveRow(row);
}

void frmPlayList::clearQueue() { grdplaylist->Clear(); }

// ---- panel ----

void frmPlayList::setBGFrom() {
  if (auto* main = core::Forms::IfLoaded<frmMain>()) platform::window::SetTransientFor(this, main);
  grdplaylist->SetBackColor(platform::window::kColorKeyBlue);
  platform::window::SetColorKey(this, platform::window::kColorKeyBlue);
}

void frmPlayList::setData() {
  move(0, 0);
  EnableTimer(Timer2);
  Tc = 0;
}

void frmPlayList::CountList() {
  core::Guard(kObject, QStringLiteral("CountList"), [&] {
    for (int i = 0; i < ListCount(); ++i) grdplaylist->SetCellText(i, 1, QString::number(i + 1));
  });
  getCountMusicList();
}

void frmPlayList::getCountMusicList() {
  core::Guard(kObject, QStringLiteral("getCountMusicList"), [&] {
    const QString text = QueueCountText(ListCount());
    if (auto* hit = core::Forms::IfLoaded<frmPlayListHit>()) hit->lblQ->setText(text);
    lblQ->setText(text);
    if (auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>()) {
      overlay->lblDetail->setText(text);
      overlay->lblQ2->setText(text);
    }
    if (auto* bar = core::Forms::IfLoaded<frmBarMusicControl>()) bar->lblQ->setText(text);
  });
}

void frmPlayList::Form_Activate() {
  core::Guard(kObject, QStringLiteral("Form_Activate"), [&] {
    getCountMusicList();
    CountList();
    grdplaylist->setFocus();
  });
}

void frmPlayList::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

void frmPlayList::closePanel() {
  Tc = 0;
  Timer2->stop();
  hide();
  if (auto* main = core::Forms::IfLoaded<frmMain>()) {
    main->chkFocusToPlayList = 0;
    if (MenuActive == 0) GiveFocusToPlayer();
  }
}

void frmPlayList::reject() { closePanel(); }

void frmPlayList::Timer2_Timer() {
  core::Guard(kObject, QStringLiteral("Timer2_Timer"), [&] {
    ++Tc;
    if (Tc < 7) return;
    hide();
    if (auto* main = core::Forms::IfLoaded<frmMain>()) main->chkFocusToPlayList = 0;
    if (MenuActive == 0) GiveFocusToPlayer();
    Timer2->stop();
    Tc = 0;
  });
}

void frmPlayList::moveRow(int from, int to) {
  if (from < 0 || from >= ListCount()) return;
  const QStringList cells = grdplaylist->RowCells(from);
  grdplaylist->RemoveRow(from);
  to = std::clamp(to, 0, ListCount());
  grdplaylist->InsertRow(to, cells);
  grdplaylist->SetSelectedRow(to);
  for (int i = 0; i < ListCount(); ++i) grdplaylist->SetCellText(i, 1, QString::number(i + 1));
}

bool frmPlayList::playRowNow(int row) {
  const QueueEntry chosen = entry(row);
  if (chosen.fileKey().isEmpty()) return false;
  const QString path = QueueFilePath(chosen);
  // The song the room is singing stops only for a file that can take its place.
  if (path.isEmpty() || !platform::fso().FileExists(path)) return false;
  auto* main = core::Forms::IfLoaded<frmMain>();
  if (!main) return false;
  if (!IsPictureFile(path)) main->OBJSongData().saveDataVote(chosen.cell(4).trimmed());
  main->PlayMovice(path, row);
  return true;
}

void frmPlayList::ActiveKey(int KeyCode) {
  core::Guard(kObject, QStringLiteral("ActiveKey"), [&] {
    const int sel = ListIndex();
    switch (KeyCode) {
      case 189:
      case 109:  // move down
        if (sel < 0 || sel + 1 >= ListCount()) break;
        moveRow(sel, sel + 1);
        CountList();
        Tc = 0;
        break;
      case 187:
      case 107:  // move up
        if (sel < 1) {
          if (ListCount() > 0) grdplaylist->SetSelectedRow(0);
          break;
        }
        moveRow(sel, sel - 1);
        CountList();
        Tc = 0;
        break;
      case 13:  // play now; the panel hides at the next idle tick
        if (sel >= 0) playRowNow(sel);
        Tc = 10;
        break;
      case 46:  // delete
        if (sel < 0) break;
        removeEntry(sel);
        CountList();
        grdplaylist->SetSelectedRow(sel < ListCount() ? sel : ListCount() - 1);
        Tc = 0;
        break;
      default:
        break;
    }
    grdplaylist->setFocus();
  });
}

void frmPlayList::grdplaylist_ItemDblClick(int row) {
  core::Guard(kObject, QStringLiteral("grdplaylist_ItemDblClick"), [&] {
    if (!playRowNow(row)) return;
    hide();
    Tc = 8;
  });
}

bool frmPlayList::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // The panel sees every key first: only the queue's own keys go through.
    const int code = platform::window::ToKeyCode(static_cast<QKeyEvent*>(e)).code;
    static const QList<int> kept = {40, 38, 13, 109, 107, 46};
    if (!kept.contains(code)) {
      core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] { closePanel(); });
      return true;
    }
    if (code == 13 || code == 109 || code == 107 || code == 46) return true;  // acted on at key-up
  } else if (e->type() == QEvent::KeyRelease && watched == grdplaylist) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (!key->isAutoRepeat())
      core::Guard(kObject, QStringLiteral("grdplaylist_KeyUp"), [&] { ActiveKey(platform::window::ToKeyCode(key).code); });
  }
  return QDialog::eventFilter(watched, e);
}

void frmPlayList::changeEvent(QEvent* e) {
  QDialog::changeEvent(e);
  // Losing the focus to another window closes the panel, as Escape does.
  if (e->type() != QEvent::ActivationChange || !isVisible() || isActiveWindow()) return;
  // A window of the panel's own (a dialog it opened) does not count.
  const QWidget* active = QApplication::activeWindow();
  if (active && isAncestorOf(active)) return;
  closePanel();
}

}  // namespace player
