/*
 * Drives the queue panel. The buttons call ActiveKey with the same codes the keys use. The event
 * filter on the panel and its list lets through only the queue's keys, and most of these act at
 * key-up. Tc counts idle seconds on Timer2 and goes back to 0 on clicks, edits and moves; at 7 the
 * panel hides and focus returns to the player unless a menu is active. Moves and deletes renumber
 * the rows, and CountList also sends the queue length to each loaded window that shows it.
 * Playlist files are opened or saved inside withIdlePaused, and a read or write error becomes a
 * box that names the file.
 */
#include "player/queue/frmPlayList.h"

#include <QPointer>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "library/clsSong.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/HiddenWindowKeys.h"
#include "platform/window/Window.h"
#include "player/queue/PanelParts.h"
#include "player/queue/clsList.h"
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
const QString kPlaylistFilter = QStringLiteral("Tunora File|*.m3u");

// The box that names a playlist file the panel could not save or read.
void FileBox(const QString& what, const QString& path, const QString& why, QWidget* owner) {
  // The box shows the heading, then the path on its own line, then the reason on a third line when
  // there is one.
  QString text = what + QStringLiteral(" :\r\n") + path;
  if (!why.isEmpty()) text += QStringLiteral("\r\n") + why;
  platform::ui::MsgBox(text, platform::ui::vbExclamation, core::ProgramTitle(), owner);
}

// What a file error means to the user.
QString Reason(const platform::BasicError& e, bool writing) {
  // Known file errors get a fixed message, worded differently for writing and reading when
  // permission is refused; any other error shows its own text.
  switch (e.number()) {
    case platform::err::FileNotFound: return QStringLiteral("ไม่พบไฟล์");
    case platform::err::PathNotFound: return QStringLiteral("ไม่พบโฟลเดอร์");
    case platform::err::PermissionDenied:
      return writing ? QStringLiteral("ไฟล์เป็นแบบอ่านอย่างเดียว หรือไม่มีสิทธิ์เขียนไฟล์")
                     : QStringLiteral("ไม่มีสิทธิ์อ่านไฟล์");
    case platform::err::DiskFull: return QStringLiteral("เขียนไฟล์ไม่สำเร็จ (พื้นที่ดิสก์อาจเต็ม)");
    default: return e.text();
  }
}
}

// A frameless tool window that stays on top; every size and position is given through Twips.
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
  cmdSavePlaylist = PanelButton(this, QStringLiteral("cmdSavePlaylist"), QStringLiteral("⇩"), Twips(900), top);
  cmdSavePlaylist->setToolTip(QStringLiteral("บันทึกรายการเพลง"));
  cmdOpenPlaylist = PanelButton(this, QStringLiteral("cmdOpenPlaylist"), QStringLiteral("⇧"), Twips(1230), top);
  cmdOpenPlaylist->setToolTip(QStringLiteral("เปิดรายการเพลง"));
  lblQ = CountLabel(this, Twips(1605), top, Twips(810), Twips(315));
  cmdUP = PanelButton(this, QStringLiteral("cmdUP"), QStringLiteral("▲"), Twips(2445), top);
  cmdDown = PanelButton(this, QStringLiteral("cmdDown"), QStringLiteral("▼"), Twips(2790), top);
  cmdClose = PanelButton(this, QStringLiteral("cmdClose"), QStringLiteral("✕"), Twips(3165), top);
  // Each button sends ActiveKey its key code, so a click and a key take the same path. The codes
  // 189 and 187 from cmdDown and cmdUP are not among the keys eventFilter keeps, so pressing those
  // keys on the keyboard closes the panel instead.
  connect(cmdPlay, &QToolButton::clicked, this, [this] { ActiveKey(13); });
  connect(cmdDel, &QToolButton::clicked, this, [this] { ActiveKey(46); });
  connect(cmdDown, &QToolButton::clicked, this, [this] { ActiveKey(189); });
  connect(cmdUP, &QToolButton::clicked, this, [this] { ActiveKey(187); });
  connect(cmdClose, &QToolButton::clicked, this, [this] { closePanel(); });
  connect(cmdSavePlaylist, &QToolButton::clicked, this, [this] { cmdSavePlaylist_Click(); });
  connect(cmdOpenPlaylist, &QToolButton::clicked, this, [this] { cmdOpenPlaylist_Click(); });

  Timer2 = new QTimer(this);
  Timer2->setInterval(1000);
  connect(Timer2, &QTimer::timeout, this, &frmPlayList::Timer2_Timer);

  using platform::widgets::ListGrid;
  // Any click or change in the list restarts the idle count.
  connect(grdplaylist, &ListGrid::Click, this, [this] { Tc = 0; });
  connect(grdplaylist, &ListGrid::Change, this, [this] { Tc = 0; });
  connect(grdplaylist, &ListGrid::ItemDblClick, this, &frmPlayList::grdplaylist_ItemDblClick);
  // Only drags within this list are moved; moveRow renumbers the rows but leaves the count labels
  // alone, since the length does not change.
  connect(grdplaylist, &ListGrid::DropList, this, [this](ListGrid* source, int sourceRow, int target) {
    if (source == grdplaylist) core::Guard(kObject, QStringLiteral("grdplaylist_DropList"), [&] {
        moveRow(sourceRow, target);
      });
  });
  // Both the panel and its list are filtered, so every key reaches eventFilter before the list can
  // act on it.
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
  // The list's background and the window's colour key are the same colour, so the list shows
  // through as transparent; keys typed while the panel is hidden go to PlayerWindow.
  if (auto* main = core::Forms::IfLoaded<frmMain>()) platform::window::SetTransientFor(this, main);
  grdplaylist->SetBackColor(platform::window::kColorKeyBlue);
  platform::window::SetColorKey(this, platform::window::kColorKeyBlue);
  platform::window::PassKeysWhileHidden(this, PlayerWindow);
}

void frmPlayList::setData() {
  move(0, 0);
  EnableTimer(Timer2);
  Tc = 0;
}

void frmPlayList::CountList() {
  core::Guard(kObject, QStringLiteral("CountList"), [&] {
    // Rows are numbered from 1: with three rows, cell 1 reads 1, 2 and 3.
    for (int i = 0; i < ListCount(); ++i) grdplaylist->SetCellText(i, 1, QString::number(i + 1));
  });
  getCountMusicList();
}

void frmPlayList::getCountMusicList() {
  core::Guard(kObject, QStringLiteral("getCountMusicList"), [&] {
    const QString text = QueueCountText(ListCount());
    // Each other window is updated only when it is loaded; this panel's own label always is.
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
    // The keys act on the row drawn highlighted: the first, at each showing.
    if (ListCount() > 0) grdplaylist->SetSelectedRow(0);
    grdplaylist->setFocus();
  });
}

void frmPlayList::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

// Tc goes back to 0 here, so the next showing starts a fresh idle count.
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

// The panel hides on the seventh tick after the last reset; a Tc of 10 or 8, set by play-now,
// hides it at the next tick.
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

// The row is taken out before the target is clamped, so the target counts rows without it. With A,
// B, C, moving row 0 to 1 gives B, A, C; a target past the end appends the row.
void frmPlayList::moveRow(int from, int to) {
  if (from < 0 || from >= ListCount()) return;
  const QStringList cells = grdplaylist->RowCells(from);
  grdplaylist->RemoveRow(from);
  to = std::clamp(to, 0, ListCount());
  grdplaylist->InsertRow(to, cells);
  grdplaylist->SetSelectedRow(to);
  for (int i = 0; i < ListCount(); ++i) grdplaylist->SetCellText(i, 1, QString::number(i + 1));
}

void frmPlayList::playRowNow(int row, std::function<void()> started) {
  const QueueEntry chosen = entry(row);
  // A row with no file key, or whose path comes back empty, starts nothing, and `started` never
  // runs.
  if (chosen.fileKey().isEmpty()) return;
  const QString path = QueueFilePath(chosen);
  // The song the room is singing stops only for a file that can take its place.
  auto* main = core::Forms::IfLoaded<frmMain>();
  if (!main || path.isEmpty()) return;
  // Counted once it has opened, as the playback loop counts.
  main->PlayMovice(path, row, IsPictureFile(path) ? QString() : chosen.cell(4).trimmed(), std::move(started),
                   false);
}

void frmPlayList::ActiveKey(int KeyCode) {
  core::Guard(kObject, QStringLiteral("ActiveKey"), [&] {
    const int sel = ListIndex();
    switch (KeyCode) {
      case 189:
      case 109:  // move down
        // Down does nothing on the last row or when nothing is selected.
        if (sel < 0 || sel + 1 >= ListCount()) break;
        moveRow(sel, sel + 1);
        CountList();
        Tc = 0;
        break;
      case 187:
      case 107:  // move up
        // On the first row, or with nothing selected, up only selects row 0.
        if (sel < 1) {
          if (ListCount() > 0) grdplaylist->SetSelectedRow(0);
          break;
        }
        moveRow(sel, sel - 1);
        CountList();
        Tc = 0;
        break;
      case 13:  // play now; the panel hides at the next idle tick
        // Set again once the song has started: taking its row out counts
        // as a change of the list, which restarts the idle count.
        if (sel >= 0) playRowNow(sel, [panel = QPointer<frmPlayList>(this)] {
            if (panel) panel->Tc = 10;
          });
        // With Tc 10 the next tick counts 11, which is past 7, so the panel hides then.
        Tc = 10;
        break;
      case 46:  // delete
        if (sel < 0) break;
        removeEntry(sel);
        CountList();
        // The selection keeps its index or moves to the new last row: deleting row 2 of 3 selects
        // row 1, and deleting the only row passes -1.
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
    // The panel hides as soon as the song starts. With Tc 8 the next tick reaches 9, stops the
    // idle timer and sets Tc back to 0.
    playRowNow(row, [panel = QPointer<frmPlayList>(this)] {
      if (!panel) return;
      panel->hide();
      panel->Tc = 8;
    });
  });
}

bool frmPlayList::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    // The panel sees every key first: only the queue's own keys go through.
    const int code = platform::window::ToKeyCode(static_cast<QKeyEvent*>(e)).code;
    // Codes 40 and 38 go on to the list. The other kept codes are swallowed at the press and run
    // from the list's key-up, so a held key moves or deletes only once.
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
  // A window of the panel's own (a dialog it opened, or a box of that
  // dialog) does not count. isAncestorOf stops at window boundaries, so the
  // active window's parents are walked instead.
  for (const QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget())
    if (w == this) return;
  closePanel();
}

// ---- playlist files ----

QString frmPlayList::PlaylistFolder() const {
  return lastPlaylistFolder_.isEmpty() ? QDir::homePath() : lastPlaylistFolder_;
}

void frmPlayList::withIdlePaused(const std::function<void()>& body) {
  // The timer restarts only if it was running and the panel is still shown, so a call from the
  // control bar with the panel hidden leaves it off; setting Tc to 0 keeps the time spent in the
  // dialog out of the idle count.
  const bool idleRunning = Timer2->isActive();
  Timer2->stop();
  body();
  Tc = 0;
  if (idleRunning && isVisible()) EnableTimer(Timer2);
}

void frmPlayList::cmdOpenPlaylist_Click(QWidget* owner) {
  core::Guard(kObject, QStringLiteral("cmdOpenPlaylist_Click"), [&] {
    QWidget* parent = owner ? owner : this;
    withIdlePaused([&] {
      const QString file = platform::ui::GetOpenFileName(QString(), kPlaylistFilter, PlaylistFolder(), parent);
      // A cancelled dialog or a blank name does nothing and keeps the last folder.
      if (file.trimmed().isEmpty()) return;
      lastPlaylistFolder_ = platform::FileSystem::GetParentFolderName(file);
      LoadFile(file, parent);
    });
  });
}

void frmPlayList::cmdSavePlaylist_Click(QWidget* owner) {
  core::Guard(kObject, QStringLiteral("cmdSavePlaylist_Click"), [&] {
    QWidget* parent = owner ? owner : this;
    withIdlePaused([&] {
      const QString file = platform::ui::GetSaveFileName(QStringLiteral("บันทึกรายการเพลง"), kPlaylistFilter,
                                                         PlaylistFolder(), parent);
      if (file.trimmed().isEmpty()) return;
      lastPlaylistFolder_ = platform::FileSystem::GetParentFolderName(file);
      saveList(file, parent);
    });
  });
}

bool frmPlayList::saveList(const QString& path, QWidget* owner) {
  bool saved = false;
  core::Guard(kObject, QStringLiteral("saveList"), [&] {
    // Only the player's file errors become a box here, and saved stays false for them; any other
    // failure is left to the guard.
    try {
      clsList list;
      list.saveData(*grdplaylist, path);
      saved = true;
    } catch (const platform::BasicError& e) {
      FileBox(QStringLiteral("ไม่สามารถบันทึกรายการเพลงได้"), path, Reason(e, true), owner ? owner : this);
    }
  });
  return saved;
}

void frmPlayList::LoadFile(const QString& path, QWidget* owner) {
  core::Guard(kObject, QStringLiteral("LoadFile"), [&] {
    std::optional<QStringList> lines;
    try {
      lines = clsList::ReadLines(path);
    } catch (const platform::BasicError& e) {
      FileBox(QStringLiteral("ไม่สามารถเปิดรายการเพลงได้"), path, Reason(e, false), owner ? owner : this);
      return;
    }
    // A file that ReadLines does not take as a playlist gives no lines and gets its own box, with
    // no reason line.
    if (!lines) {
      FileBox(QStringLiteral("ไฟล์นี้ไม่ใช่รายการเพลง"), path, QString(), owner ? owner : this);
      return;
    }
    // Each line is split on ';' and its row led by the row count at that moment: two rows plus a
    // three-line file give leading cells 2, 3 and 4.
    for (const QString& line : *lines) {
      QStringList cells = line.split(QLatin1Char(';'));
      cells.prepend(QString::number(ListCount()));
      grdplaylist->AddRow(cells);
    }
  });
}

}  // namespace player
