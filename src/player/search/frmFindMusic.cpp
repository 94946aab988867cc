/*
 * Runs the list search window. Each change of the search box runs a paged prefix search in the
 * current mode into grdList, while grdMusic holds an editable copy of the queue taken from the
 * play list window. Results reach the copy through the add button, Enter, a double click or a
 * drag, and rows there are removed, reordered and renumbered. Form_Load must run before use: it
 * restores the stored geometry, resets the box and mode, runs the first search and copies the
 * queue in. Cancel, play and SongStartedFromQueue each write the whole copy back through
 * AddPlayList, replacing the queue, then close through finish.
 */
#include "player/search/frmFindMusic.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/ErrorGuard.h"
#include "core/WindowHelpers.h"
#include "core/modMain.h"
#include "library/clsSong.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "platform/registry/Registry.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/PanelParts.h"
#include "player/queue/QueueEntry.h"
#include "platform/window/HeldKey.h"
#include "platform/window/HiddenWindowKeys.h"
#include "platform/window/Keys.h"
#include "player/queue/frmPlayList.h"
#include "player/search/SearchQueueRows.h"
#include "core/Forms.h"
#include "player/window/frmMain.h"

namespace player {

namespace {
// Used as the object name and as the first argument of every core::Guard call in this file.
const QString kObject = QStringLiteral("frmFindMusic");
const QString kApp = QStringLiteral("karaoke");
// The registry section holding height, top and left, read by StoredTwips and written by
// Form_Unload.
const QString kSection = QStringLiteral("sizeAddfile");

// index picks the optFind slot; left is a twips x position passed to Button.
struct ModeButton {
  int index;
  const char* caption;
  int left;
  QColor colour;
};
// Left to right: code, title, artist, album; the mode is the index plus one.
const ModeButton kModeButtons[] = {{0, "รหัส", 2355, QColor(0x80, 0xFF, 0x80)},
                                   {1, "เพลง", 3000, QColor(0x00, 0xFF, 0xFF)},
                                   {3, "ศิลปิน", 3630, QColor(0xFF, 0x80, 0xFF)},
                                   {2, "อัลบั้ม", 4260, QColor(0xFF, 0xC0, 0x80)}};

// Looks the colour up by slot index rather than by array position, because the artist and album
// entries are listed out of index order; an unknown index gives white.
QColor ModeColour(int index) {
  for (const ModeButton& b : kModeButtons)
    if (b.index == index) return b.colour;
  return Qt::white;
}

// Buttons never take focus, so a click leaves the caret in whichever box or grid had it; every
// geometry argument is in twips.
QPushButton* Button(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// Returns nullopt when the setting is missing, empty or not a number; a fraction is cut toward
// zero, so "2880.7" gives 2880.
std::optional<int> StoredTwips(const QString& key) {
  const QString text = platform::registry::GetSetting(kApp, kSection, key).trimmed();
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!ok) return std::nullopt;
  return static_cast<int>(value);
}
}  // namespace

frmFindMusic::frmFindMusic() : QDialog(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(kObject);
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#frmFindMusic { background: #80ff80; border: 2px solid #208020; }"));
  resize(Twips(10290), Twips(2880));
  setFont(QFont(QStringLiteral("Loma"), 10));

  txtFind = new QLineEdit(this);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  txtFind->setGeometry(Twips(30), Twips(30), Twips(2310), Twips(360));
  txtFind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont findFont(QStringLiteral("Loma"));
  findFont.setPointSizeF(9.75);
  findFont.setBold(true);
  txtFind->setFont(findFont);
  for (const ModeButton& b : kModeButtons) {
    // The lambda captures the slot by value, so each button passes its own slot: the artist button
    // passes 3, which sets mode 4.
    optFind[b.index] = Button(this, QString::fromUtf8(b.caption), b.left, 30, 615, 360);
    const int index = b.index;
    connect(optFind[b.index], &QPushButton::clicked, this, [this, index] { optFind_Click(index); });
  }
  cmdOK = Button(this, QStringLiteral("เล่น"), 8880, 30, 615, 360);
  cmdCancle = Button(this, QStringLiteral("ปิด"), 9510, 30, 615, 360);
  grdList = new platform::widgets::ListGrid(this);
  grdList->setObjectName(QStringLiteral("grdList"));
  grdList->setGeometry(Twips(0), Twips(420), Twips(4845), Twips(2400));
  for (const auto& [caption, width] : {std::pair{"N", 450}, {"รหัส", 900}, {"ชื่อเพลง", 1800}, {"ศิลปิน", 1300},
                                       {"ไฟล์", 1200}, {"อัลบั้ม", 1300}})
    grdList->AddColumn(QString::fromUtf8(caption), Twips(width));
  cmdAdd = Button(this, QStringLiteral(">>"), 4860, 420, 300, 1065);
  cmdDel = Button(this, QStringLiteral("<<"), 4860, 1755, 300, 1065);
  grdMusic = new platform::widgets::ListGrid(this);
  grdMusic->setObjectName(QStringLiteral("grdMusic"));
  grdMusic->setGeometry(Twips(5175), Twips(420), Twips(9675), Twips(2370));
  for (const auto& [caption, width] : {std::pair{"N", 450}, {"ชื่อเพลง", 1800}, {"ศิลปิน", 1800}, {"ไฟล์", 1500},
                                       {"รหัส", 900}})
    grdMusic->AddColumn(QString::fromUtf8(caption), Twips(width));
  // Drops onto grdMusic arrive through the DropList connection below; no DropList handler is
  // connected for grdList here.
  grdList->SetDragRows(true);
  grdMusic->SetDragRows(true);

  // Acts as a one-shot delay: Form_Load starts it, and the first timeout stops it and puts the
  // focus in the box.
  Timer2 = new QTimer(this);
  Timer2->setInterval(100);
  connect(Timer2, &QTimer::timeout, this, [this] {
    Timer2->stop();
    txtFind->setFocus();
  });

  // Every text change, whether typed or set in code, reruns the search; Form_Load blocks signals
  // while clearing the box so that the clearing does not search.
  connect(txtFind, &QLineEdit::textChanged, this, [this] { txtFind_Change(); });
  connect(cmdOK, &QPushButton::clicked, this, &frmFindMusic::cmdOk_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmFindMusic::cmdCancle_Click);
  connect(cmdAdd, &QPushButton::clicked, this, &frmFindMusic::AddGrdMusic);
  connect(cmdDel, &QPushButton::clicked, this, &frmFindMusic::cmdDel_Click);
  using platform::widgets::ListGrid;
  connect(grdList, &ListGrid::DblClick, this, &frmFindMusic::AddGrdMusic);
  connect(grdMusic, &ListGrid::DblClick, this, &frmFindMusic::cmdOk_Click);
  // The row is built first and then inserted at target clamped to 0..count, so a target of 10
  // among 4 rows appends. Cell 1 of every row is then renumbered from 1. A result row becomes a
  // queue-style row with its number cleared. A row dragged within grdMusic is removed from its old
  // place before the insert. Drops from any other source, or with a row out of range, change
  // nothing.
  connect(grdMusic, &ListGrid::DropList, this, [this](ListGrid* source, int sourceRow, int target) {
    core::Guard(kObject, QStringLiteral("grdMusic_DropList"), [&] {
      QStringList row;
      if (source == grdList) {
        if (sourceRow < 0 || sourceRow >= grdList->ListCount()) return;
        const QStringList r = grdList->RowCells(sourceRow);
        row = SearchQueueRows::FromResult({r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)}, 0);
        row[0].clear();
      } else if (source == grdMusic) {
        if (sourceRow < 0 || sourceRow >= grdMusic->ListCount()) return;
        row = grdMusic->RowCells(sourceRow);
        grdMusic->RemoveRow(sourceRow);
      } else {
        return;
      }
      grdMusic->InsertRow(std::clamp(target, 0, grdMusic->ListCount()), row);
      for (int i = 0; i < grdMusic->ListCount(); ++i) grdMusic->SetCellText(i, 1, QString::number(i + 1));
    });
  });
  // This is the default Tab cycle; Form_Load may replace it with the grid-first order.
  tabOrder_ = {txtFind, grdList, grdMusic};
  // The filter goes on the window and on the three widgets that take focus, so eventFilter sees
  // each key press whichever of them has the focus.
  installEventFilter(this);
  for (QWidget* w : {static_cast<QWidget*>(txtFind), static_cast<QWidget*>(grdList), static_cast<QWidget*>(grdMusic)})
    w->installEventFilter(this);
}

frmFindMusic::~frmFindMusic() = default;

void frmFindMusic::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    // The stored left and top below move the window again when they are present.
    move(0, 0);                                                    // 1
    // Tab goes round the search box, the results and the copy of the queue;
    // opened from the player window, the copy comes first.
    if (chkModeList == QLatin1String("list")) tabOrder_ = {grdMusic, txtFind, grdList};  // 2
    // The grid is emptied before AddPlayMusic refills it, so loading again does not append the
    // queue a second time.
    grdMusic->Clear();                                             // 3
  });
  // From here on a failing step is skipped and the next one runs.
  if (auto h = StoredTwips(QStringLiteral("height"))) resize(width(), Twips(*h));  // 4
  {
    // A missing coordinate keeps the position from move(0, 0); with only "left" stored, the window
    // stays at the top.
    const auto top = StoredTwips(QStringLiteral("top"));
    const auto left = StoredTwips(QStringLiteral("left"));
    move(left ? Twips(*left) : x(), top ? Twips(*top) : y());
  }
  // The value is cleared once read, so the grid-first order is chosen again only when the caller
  // sets "list" before the next load.
  chkModeList.clear();                                             // 5
  // Signals are blocked so that emptying the box does not search; optFind_Click below runs the
  // load's one search.
  txtFind->blockSignals(true);                                     // 6
  txtFind->clear();
  txtFind->blockSignals(false);
  // mode_ is already 2 when optFind_Click(1) runs; the click still colours the box for slot 1 and,
  // with the box empty, calls txtFind_Change itself.
  mode_ = 2;                                                       // 7
  optFind_Click(1);
  // The result is ignored: a failed copy leaves the grid empty and the window still opens.
  AddPlayMusic();                                                  // 8
  Timer2->start();
  // Keys typed behind the one that closes the search are the player's.
  platform::window::PassKeysWhileHidden(this, PlayerWindow);
}

// Each value is stored as pixels times 15 and read back through Twips in Form_Load; a height of
// 192 pixels is stored as "2880".
void frmFindMusic::Form_Unload() {
  platform::registry::SaveSetting(kApp, kSection, QStringLiteral("height"), QString::number(height() * 15));
  platform::registry::SaveSetting(kApp, kSection, QStringLiteral("top"), QString::number(y() * 15));
  platform::registry::SaveSetting(kApp, kSection, QStringLiteral("left"), QString::number(x() * 15));
}

// The mode becomes Index + 1, so slot 2 gives mode 3. Emptying a non-empty box fires textChanged,
// which searches in the new mode.
void frmFindMusic::optFind_Click(int Index) {
  txtFind->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: #000080; }").arg(ModeColour(Index).name()));
  mode_ = Index + 1;
  if (txtFind->text().isEmpty())
    txtFind_Change();  // an unchanged box still lists every song
  else
    txtFind->setText(QString());
  txtFind->setFocus();
}

void frmFindMusic::txtFind_Change() {
  core::Guard(kObject, QStringLiteral("txtFind_Change"), [&] {
    // The caret is moved to the end because grid typing sets the text in code. The search uses the
    // trimmed text, so " ab " searches "ab".
    txtFind->setCursorPosition(txtFind->text().size());
    QString text = txtFind->text().trimmed();
    GetGrdList(text, grdList, mode_);
  });
}

// Only the first page is listed now. The search object and the row counter are shared with the
// SetMoreRows callback, so later pages continue the numbering: if the first page held 50 rows, the
// next page starts at 51.
bool frmFindMusic::GetGrdList(QString& text, platform::widgets::ListGrid* list, int mode) {
  bool found = false;
  core::Guard(kObject, QStringLiteral("GetGrdList"), [&] {
    auto search = std::make_shared<SongPrefixSearch>(text, mode);
    const QVector<SongPrefixSearch::Row> rows = search->NextPage();
    // Emptied only once the query has run: a failed search leaves the rows.
    list->Clear();
    auto numbered = std::make_shared<int>(0);
    const auto cells = [numbered](const QVector<SongPrefixSearch::Row>& page) {
      QList<QStringList> out;
      out.reserve(page.size());
      for (const SongPrefixSearch::Row& r : page)
        out.append({QString::number(++*numbered), r.id, r.title, r.artist, r.fileName, r.album});
      return out;
    };
    for (const QStringList& row : cells(rows)) list->AddRow(row);
    // The rest page by page, as the user scrolls down.
    if (!search->AtEnd()) {
      list->SetMoreRows([search, cells]() {
        QList<QStringList> more;
        core::Guard(kObject, QStringLiteral("GetGrdList"), [&] { more = cells(search->NextPage()); });
        return more;
      });
    }
    // This reflects the first page only; it stays false when the search failed under Guard.
    found = !rows.isEmpty();
  });
  return found;
}

// Each queue entry becomes a grid row built from the entry and its queue index i. The function
// returns true once every entry has been copied.
bool frmFindMusic::AddPlayMusic() {
  bool loaded = false;
  core::Guard(kObject, QStringLiteral("AddPlayMusic"), [&] {
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    for (int i = 0; i < queue->ListCount(); ++i) grdMusic->AddRow(SearchQueueRows::FromQueue(queue->entry(i), i));
    loaded = true;
  });
  return loaded;
}

// With nothing selected, the first result is taken. Cells 1 to 5 of a result row hold the code,
// title, artist, file and album as GetGrdList wrote them. The new row is numbered one past the
// current count, so no renumbering is needed.
void frmFindMusic::AddGrdMusic() {
  core::Guard(kObject, QStringLiteral("AddGrdMusic"), [&] {
    if (grdList->ListCount() == 0) return;
    if (grdList->SelectedRow() < 0) grdList->SetSelectedRow(0);
    const QStringList r = grdList->RowCells(grdList->SelectedRow());
    grdMusic->AddRow(SearchQueueRows::FromResult({r.value(1), r.value(2), r.value(3), r.value(4), r.value(5)},
                                                 grdMusic->ListCount() + 1));
    // Only the play list window's count is refreshed here; the queue itself changes when
    // AddPlayList writes the grid back.
    getCountMusicList();
  });
}

// Removes the selected row, or row 0 when none is selected, then renumbers cell 1 so the rows read
// 1..n again.
void frmFindMusic::cmdDel_Click() {
  core::Guard(kObject, QStringLiteral("cmdDel_Click"), [&] {
    if (grdMusic->ListCount() == 0) return;
    const int sel = grdMusic->SelectedRow();
    grdMusic->RemoveRow(sel >= 0 ? sel : 0);
    for (int i = 0; i < grdMusic->ListCount(); ++i) grdMusic->SetCellText(i, 1, QString::number(i + 1));
  });
}

void frmFindMusic::getCountMusicList() {
  core::Guard(kObject, QStringLiteral("getCountMusicList"), [&] { core::Forms::Load<frmPlayList>()->CountList(); });
}

// Replaces the whole queue with the grid. The queue is cleared, then each row is converted with
// the queue's count before its append, so rows are given 0, 1, 2 and so on.
bool frmFindMusic::AddPlayList() {
  bool written = false;
  core::Guard(kObject, QStringLiteral("AddPlayList"), [&] {
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    queue->clearQueue();
    for (int i = 0; i < grdMusic->ListCount(); ++i)
      queue->appendEntry(SearchQueueRows::ToQueue(grdMusic->RowCells(i), queue->ListCount()));
    getCountMusicList();
    written = true;
  });
  return written;
}

// With an empty queue, a loaded player window and TimeShowPic at -1, the chosen song is put at the
// head of the queue for the player to start. Otherwise, when the player window is loaded, the song
// is started through PlayNowOnceThere. Either way, the row leaves the grid before the grid is
// written back.
void frmFindMusic::cmdOk_Click() {
  core::Guard(kObject, QStringLiteral("cmdOk_Click"), [&] {
    if (grdMusic->ListCount() == 0) return;
    if (grdMusic->SelectedRow() < 0) grdMusic->SetSelectedRow(0);
    const int chosenRow = grdMusic->SelectedRow();
    const QStringList chosen = grdMusic->RowCells(chosenRow);
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    auto* main = core::Forms::IfLoaded<frmMain>();
    std::optional<QueueEntry> first;
    if (queue->ListCount() == 0 && main && main->TimeShowPic == -1) {
      // The player is idle: the chosen song goes first, the loop starts it.
      first = SearchQueueRows::ToQueue(chosen, 0);
    } else if (main) {
      const QString path = SearchQueueRows::FilePath(chosen);
      const double startMark = platform::basic::Val(chosen.value(5));
      // The count id is cell 4 trimmed; it is left empty for a row whose cell 3 equals
      // kOpenFileKey.
      const QString countId = chosen.value(3) != kOpenFileKey ? chosen.value(4).trimmed() : QString();
      if (!path.isEmpty()) {
        main->PlayNowOnceThere(path, [main, path, startMark, countId] {
          modKara::CloseMusic();
          main->showMovie(path, main->PicShow, startMark, countId);
        });
      }
    }
    grdMusic->RemoveRow(chosenRow);
    // AddPlayList clears the queue, so the chosen entry can only be put first after it runs. All
    // entries are collected, the queue is emptied, and everything is appended again behind the
    // chosen song.
    AddPlayList();
    if (first) {
      // The queued song stands ahead of the rows written back.
      const int rest = queue->ListCount();
      QList<QueueEntry> entries{*first};
      for (int i = 0; i < rest; ++i) entries.append(queue->entry(i));
      queue->clearQueue();
      for (const QueueEntry& e : entries) queue->appendEntry(e);
      queue->CountList();
    }
    if (main) main->TimeShowPic = 0;
    ParkPointerOnPlayer();
    finish();
  });
}

void frmFindMusic::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] {
    AddPlayList();
    finish();
    ParkPointerOnPlayer();
  });
}

// The row is matched by cell 8 against the origin row number, not by grid position, and only the
// first match is removed. With no match, the copy is still written back and the window closes.
void frmFindMusic::SongStartedFromQueue(int row) {
  core::Guard(kObject, QStringLiteral("SongStartedFromQueue"), [&] {
    // The started row leaves the copy by its origin, whatever the user moved.
    const QString origin = QString::number(row);
    for (int i = 0; i < grdMusic->ListCount(); ++i) {
      if (grdMusic->CellText(i, 8) == origin) {
        grdMusic->RemoveRow(i);
        break;
      }
    }
    AddPlayList();
    finish();
  });
}

// When this instance is the one core::Forms holds, closing goes through Forms::Unload; any other
// instance saves its geometry and only hides.
void frmFindMusic::finish() {
  if (core::Forms::IfLoaded<frmFindMusic>() == this) {
    core::Forms::Unload<frmFindMusic>();
  } else {
    Form_Unload();
    hide();
  }
}

// Dialog rejection is routed to cancel, so the copy of the queue is written back before the window
// closes.
void frmFindMusic::reject() { cmdCancle_Click(); }

// Tab cycles through tabOrder_ only and wraps around. With three entries, Shift+Tab from the first
// gives ((0 - 1) % 3 + 3) % 3 = 2, the last. Focus outside the list goes to the first entry on Tab
// and to the last on Shift+Tab. Returning true keeps Qt's own chain out.
bool frmFindMusic::focusNextPrevChild(bool next) {
  const int n = int(tabOrder_.size());
  int at = int(tabOrder_.indexOf(focusWidget()));
  if (at < 0) at = next ? -1 : 0;
  QWidget* target = tabOrder_.at(((at + (next ? 1 : -1)) % n + n) % n);
  target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

// A left press that reaches the window itself calls core::MoveForm, and the press then goes on to
// QDialog.
void frmFindMusic::mousePressEvent(QMouseEvent* e) {
  // Dragged by its background.
  if (e->button() == Qt::LeftButton)
    core::Guard(kObject, QStringLiteral("Form_MouseMove"), [&] { core::MoveForm(this); });
  QDialog::mousePressEvent(e);
}

// A width above 10200 twips is cut back, and the layout waits for the resize event that the second
// resize raises. Both grids take the height less 200 twips, and the arrow buttons share the height
// from the grid top: at 2880 twips high, each button gets 1240.
void frmFindMusic::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (width() > Twips(10200)) {
    resize(Twips(10200), height());
    return;
  }
  const int h = height();
  grdList->resize(grdList->width(), std::max(0, h - Twips(200)));
  grdMusic->resize(grdMusic->width(), std::max(0, h - Twips(200)));
  const int buttonHeight = std::max(0, h / 2 - Twips(200));
  cmdAdd->setGeometry(cmdAdd->x(), grdMusic->y(), cmdAdd->width(), buttonHeight);
  cmdDel->setGeometry(cmdDel->x(), grdMusic->y() + buttonHeight, cmdDel->width(), buttonHeight);
}

bool frmFindMusic::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    const int code = platform::window::ToKeyCode(key).code;
    // One press, one song: the repeats of a held Enter add nothing more (the
    // list and the box, where Enter adds, each see a key once).
    if (code == 13 && key->isAutoRepeat()) return true;
    // Enter in the box or the results list acts only on a press NewPress reports as new; any other
    // Enter there is swallowed.
    if (code == 13 && (watched == txtFind || watched == grdList) && !platform::window::NewPress(*key)) return true;
    // The window sees every key first (only once: through the control that has the focus).
    if (watched == this || watched == focusWidget()) {
      // Codes 27 and 110 cancel and are consumed; code 46 deletes a grid row and still passes on.
      if (code == 27 || code == 110) {
        core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] { cmdCancle_Click(); });
        return true;
      }
      if (code == 46) core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] { cmdDel_Click(); });
      // Code 32 is consumed only when the grid had rows before the play; with an empty grid, it
      // goes on and the box takes it as typed text.
      if (code == 32) {
        const bool hadRows = grdMusic->ListCount() > 0;
        core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] { cmdOk_Click(); });
        if (hadRows) return true;
      }
    }
    // This runs before the key reaches the box, so the search here uses the text as it was before
    // the key; the key's own textChanged then searches again.
    if (watched == txtFind && txtFind->text().size() <= 1) {
      // The first keys choose the mode: a digit or "." searches codes, any
      // other character titles. The typed text stays and is searched anew.
      const int ascii = platform::window::KeyAscii(key);
      if (ascii > 0 && ascii != 13 && ascii != 32) {
        const int index = modMain::ChkKeyNumber(ascii) == -1 ? 1 : 0;
        if (mode_ != index + 1) {
          mode_ = index + 1;
          txtFind->setStyleSheet(
              QStringLiteral("QLineEdit { background: %1; color: #000080; }").arg(ModeColour(index).name()));
          txtFind_Change();
        }
      }
    }
    // Codes 13 and 40 in the box move the focus to the results, and 13 first adds the selected
    // result. The selection moves one row up or stays at 0, so a selection of 3 becomes 2.
    if (watched == txtFind && (code == 13 || code == 40)) {
      core::Guard(kObject, QStringLiteral("txtFind_KeyDown"), [&] {
        if (code == 13) AddGrdMusic();
        grdList->setFocus();
        const int sel = grdList->SelectedRow();
        if (grdList->ListCount() > 0) grdList->SetSelectedRow(sel > 0 ? sel - 1 : 0);
      });
      return true;
    }
    if (watched == grdList) {
      if (code == 13) {
        core::Guard(kObject, QStringLiteral("grdList_KeyDown"), [&] {
          // Nothing is added while row 0's cell 1 is empty.
          if (grdList->CellText(0, 1).isEmpty()) return;
          if (grdList->SelectedRow() < 0) grdList->SetSelectedRow(0);
          AddGrdMusic();
        });
        return true;
      }
      const QString typed = key->text();
      // Printable keys other than codes 8 and 32 typed in the results are appended to the box.
      // That reruns the search while the focus stays in the list.
      if (code != 8 && !typed.isEmpty() && typed.at(0).isPrint() && code != 32) {
        core::Guard(kObject, QStringLiteral("grdList_KeyPress"), [&] { txtFind->setText(txtFind->text() + typed); });
        return true;
      }
    }
  } else if (e->type() == QEvent::MouseButtonPress && watched == txtFind) {
    // A click empties the box, which fires textChanged and reruns the search with no text; the
    // click still goes on to the box.
    core::Guard(kObject, QStringLiteral("txtFind_Click"), [&] { txtFind->setText(QString()); });
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace player
