/*
 * Builds and runs the song edit dialog: the constructor lays out two editable name boxes, a swap
 * button, two mark boxes, three read-only lines and the OK and Cancel buttons, and installs a
 * key-release filter on the name boxes. Form_Load fills both name lists from the song table. Each
 * showing runs Form_Activate, which places the window, fills the album lines from g_IDAlbum and
 * copies the static values into the boxes. OK copies the boxes back into the static values before
 * hiding and Cancel only hides, so the caller reads the values in the continuation that runs once
 * the modal show ends. Most handlers wrap their work in core::Guard, tagged with kObject and the
 * handler's name.
 */
#include "manager/transfer/frmAddFileSub.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/ModalShow.h"
#include "core/WindowHelpers.h"
#include "library/FieldValues.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

namespace manager {

namespace {

// Set as the window's object name and passed to each Guard call in this file, so a reported error
// names this dialog.
const QString kObject = QStringLiteral("frmAddFileSub");
constexpr int kDarkGreen = 32768;

using platform::window::TwipsRect;

// Right-aligned so each caption ends next to the box it labels.
QLabel* Caption(QWidget* parent, const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// A full-width read-only line at x 8; the three lines sit 18 px apart (tops 88, 106 and 124), one
// more than their 17 px height.
QLabel* Line(QWidget* parent, const char* name, const QString& text, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(8, top, 384, 17);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(platform::window::FromVbColor(kDarkGreen).name()));
  return label;
}

QComboBox* NameBox(QWidget* parent, const char* name, int top) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  // Enter in the box must not add the typed text to the list.
  combo->setInsertPolicy(QComboBox::NoInsert);
  // Qt's own completer is removed, so typed text is completed only through autoCbo, which the
  // key-release filter calls.
  combo->setCompleter(nullptr);
  combo->setGeometry(92, top, 200, 24);
  return combo;
}

}  // namespace

// Has no parent and is a fixed-size dialog window; its size is set from a twips rectangle just
// below.
frmAddFileSub::frmAddFileSub() : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(kObject);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  setFixedSize(TwipsRect(0, 0, 5985, 2685).size());
  setFont(QFont(QStringLiteral("Loma"), 9));
  // A click on the background gives the window itself the focus (Enter and Esc
  // then act as OK and Cancel).
  setFocusPolicy(Qt::ClickFocus);

  Caption(this, QStringLiteral("ชื่อเพลง :"), QRect(4, 6, 84, 24));
  cboname = NameBox(this, "cboname", 6);
  Caption(this, QStringLiteral("ชื่อศิลปิน :"), QRect(4, 34, 84, 24));
  cbonamesong = NameBox(this, "cbonamesong", 34);
  cmdChang = new QPushButton(QStringLiteral("สลับตำแหน่ง"), this);
  cmdChang->setObjectName(QStringLiteral("cmdChang"));
  cmdChang->setGeometry(298, 6, 94, 52);

  Caption(this, QStringLiteral("เริ่มเล่น :"), QRect(4, 62, 84, 22));
  txtTimeStart = new QLineEdit(this);
  txtTimeStart->setObjectName(QStringLiteral("txtTimeStart"));
  txtTimeStart->setGeometry(92, 62, 80, 22);
  Caption(this, QStringLiteral("เวลาสิ้นสุดเพลง :"), QRect(174, 62, 116, 22));
  txtTimeStop = new QLineEdit(this);
  txtTimeStop->setObjectName(QStringLiteral("txtTimeStop"));
  txtTimeStop->setGeometry(298, 62, 94, 22);

  lblidAlbum = Line(this, "lblidAlbum", QStringLiteral("ชื่ออัลบัม :"), 88);
  lblFileForm = Line(this, "lblFileForm", QStringLiteral("ไฟล์ต้นทาง :"), 106);
  lblFileTo = Line(this, "lblFileTo", QStringLiteral("ตำแหน่งเก็บไฟล์ :"), 124);

  cmdOK = new QPushButton(QStringLiteral("แก้ไข"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // height() is already the fixed height here, so both buttons sit 34 px above the bottom edge;
  // this needs setFixedSize to run before the buttons are placed.
  cmdOK->setGeometry(212, height() - 34, 86, 28);
  cmdCancle = new QPushButton(QStringLiteral("ยกเลิก"), this);
  cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
  cmdCancle->setGeometry(306, height() - 34, 86, 28);
  // No default button: Enter in a box stays in the box.
  for (QPushButton* button : {cmdChang, cmdOK, cmdCancle}) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  connect(cmdChang, &QPushButton::clicked, this, &frmAddFileSub::cmdChang_Click);
  connect(cmdOK, &QPushButton::clicked, this, &frmAddFileSub::cmdOK_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmAddFileSub::cmdCancle_Click);
  // The filter passes key releases in either name box to its KeyUp handler, and eventFilter still
  // lets the box handle the key itself.
  cboname->installEventFilter(this);
  cbonamesong->installEventFilter(this);
}

// Returns the dialog that the forms registry holds; the edited values are read from the static
// members in afterClose, not from the returned pointer.
frmAddFileSub* frmAddFileSub::Show(QWidget* owner, std::function<void()> afterClose) {
  frmAddFileSub* dialog = core::Forms::Load<frmAddFileSub>();
  core::ShowModal(dialog, owner, std::move(afterClose));
  return dialog;
}

// --- load and activation ---------------------------------------------------------

void frmAddFileSub::Form_Load() {
  // Items are appended: titles come from the song name column and artists from the namesong
  // column, each through GetDataNameAll.
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    GetDataNameAll(QStringLiteral("name"), cboname);
    GetDataNameAll(QStringLiteral("namesong"), cbonamesong);
  });
}

void frmAddFileSub::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Form_Activate();
}

void frmAddFileSub::Form_Activate() {
  core::Guard(kObject, QStringLiteral("Form_Activate"), [&] {
    // With no primary screen the window keeps its position and placed_ stays false, but the boxes
    // are still filled.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      // Centred on the first showing; afterwards only across.
      const int top = placed_ ? y() : area.top() + (area.height() - height()) / 2;
      // Horizontal centring runs on every showing, for example (1920 - 400) / 2 = 760.
      move(area.left() + (area.width() - width()) / 2, top);
      placed_ = true;
    }
    // The dialog stays loaded between showings, so when no album has the id the album lines keep
    // the text from the previous showing.
    GetDataAlbum(g_IDAlbum);
    cboname->setEditText(G_name);
    cbonamesong->setEditText(G_nameSong);
    // The caption prefix is rebuilt each time because the whole label text is replaced.
    lblFileForm->setText(QStringLiteral("ไฟล์ต้นทาง :  ") + G_FileForm);
    txtTimeStart->setText(G_TimeStart);
    txtTimeStop->setText(G_TimeStop);
    // With the title box holding focus, keyPressEvent leaves Enter and Esc to the box instead of
    // treating them as OK and Cancel.
    cboname->setFocus();
  });
}

// Returns Guard's result, so it is false only when a step raised.
bool frmAddFileSub::GetDataNameAll(const QString& column, QComboBox* combo) {
  return core::Guard(kObject, QStringLiteral("GetDataNameAll"), [&] {
    // The column is one of the two name columns, never outside text.
    if (column.compare(QLatin1String("name"), Qt::CaseInsensitive) != 0 &&
        column.compare(QLatin1String("namesong"), Qt::CaseInsensitive) != 0)
      platform::Raise(platform::err::InvalidProcedureCall, column);
    // A null box raises instead of reaching the query.
    if (!combo) platform::Raise(platform::err::ObjectVariableNotSet);
    // In the order the songs were added, whichever indexes the table has.
    for (auto rs = core::Conn().Query(QStringLiteral("SELECT DISTINCT ") + column +
                                      QStringLiteral(" FROM song NOT INDEXED"));
         !rs.AtEnd(); rs.MoveNext()) {
      // Skipped rows add nothing, so the list can be shorter than the number of distinct values.
      if (rs.IsNull(0)) continue;  // a NULL name has nothing to list
      // AsStored turns the stored value into the text shown in the list.
      combo->addItem(library::fields::AsStored(rs.Value(0)));
    }
  });
}

// The id is trimmed and matched without regard to case, and LIMIT 1 keeps the first matching
// album.
bool frmAddFileSub::GetDataAlbum(const QString& albumId) {
  return core::Guard(kObject, QStringLiteral("GetDataAlbum"), [&] {
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT nameAlbum, typeSong, groupSong, pathFile FROM album WHERE id = ?1 COLLATE NOCASE "
                       "LIMIT 1"),
        {albumId.trimmed()});
    // No matching album is not an error, so Guard still returns true and both labels keep their
    // text.
    if (rs.AtEnd()) return;
    using library::fields::AsStored;
    // Columns 0 to 2 (album name, genre, label) become three bracketed parts, each after its own
    // caption.
    lblidAlbum->setText(QStringLiteral("[อัลบัม") + AsStored(rs.Value(0)) + QStringLiteral("][แนวเพลง") +
                        AsStored(rs.Value(1)) + QStringLiteral("][ค่าย") + AsStored(rs.Value(2)) +
                        QStringLiteral("]"));
    // Column 3, the album's folder, follows the storage caption.
    lblFileTo->setText(QStringLiteral("ตำแหน่งเก็บไฟล์ :  ") + AsStored(rs.Value(3)));
  });
}

// --- type-ahead and swap ---------------------------------------------------------

void frmAddFileSub::autoCbo(QComboBox* combo, int KeyCode, int Shift) {
  core::Guard(kObject, QStringLiteral("autoCbo"), [&] {
    if (!combo) platform::Raise(platform::err::ObjectVariableNotSet);
    // A disabled box returns before ScrollCombo runs.
    if (!combo->isEnabled()) return;  // a locked box takes no completion
    // A fresh position of 0 is passed on every key release, so nothing carries over between calls.
    int position = 0;
    core::ScrollCombo(combo, position, KeyCode, Shift);
  });
}

// Key codes come from eventFilter, which skips auto-repeated releases.
void frmAddFileSub::cboname_KeyUp(int KeyCode, int Shift) {
  core::Guard(kObject, QStringLiteral("cboname_KeyUp"), [&] { autoCbo(cboname, KeyCode, Shift); });
}

void frmAddFileSub::cbonamesong_KeyUp(int KeyCode, int Shift) {
  core::Guard(kObject, QStringLiteral("cbonamesong_KeyUp"), [&] { autoCbo(cbonamesong, KeyCode, Shift); });
}

void frmAddFileSub::cmdChang_Click() {
  core::Guard(kObject, QStringLiteral("cmdChang_Click"), [&] {
    // The title is saved first because the next line overwrites the title box; only the edit texts
    // swap, not the lists.
    const QString title = cboname->currentText();
    cboname->setEditText(cbonamesong->currentText());
    cbonamesong->setEditText(title);
  });
}

// --- OK and Cancel ------------------------------------------------------------------

QString frmAddFileSub::MarkText(const QString& text) {
  // Val reads the leading number of the text, which is how "1500ms" gives 1500 and "abc" gives 0.
  const double value = platform::basic::Val(text);
  // NaN, infinity and magnitudes beyond 2147483647 all give "0": "2147483647" is kept and
  // "2147483648" becomes "0".
  if (!std::isfinite(value) || std::fabs(value) > 2147483647.0) return QStringLiteral("0");
  return platform::basic::CStr(value);
}

void frmAddFileSub::cmdOK_Click() {
  core::Guard(kObject, QStringLiteral("cmdOK_Click"), [&] {
    // The values are stored before hide() because the caller's continuation runs once the dialog
    // has hidden and reads them then.
    G_name = cboname->currentText();
    G_nameSong = cbonamesong->currentText();
    // Only the marks pass through MarkText; both names are stored exactly as typed.
    G_TimeStart = MarkText(txtTimeStart->text());
    G_TimeStop = MarkText(txtTimeStop->text());
    hide();
  });
}

// Hides without touching any static value, so the caller reads back what it passed in.
void frmAddFileSub::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { hide(); });
}

void frmAddFileSub::Form_KeyPress(int KeyAscii) {
  core::Guard(kObject, QStringLiteral("Form_KeyPress"), [&] {
    // 13 is Enter and 27 is Esc; any other code does nothing.
    if (KeyAscii == 13) cmdOK_Click();
    else if (KeyAscii == 27) cmdCancle_Click();
  });
}

void frmAddFileSub::keyPressEvent(QKeyEvent* event) {
  // Only keys sent to the window itself: Enter or Esc typed into a box (which
  // the box passes on) stays with the box.
  QWidget* focus = focusWidget();
  // Ignoring the event leaves the key unhandled here while a child such as a name box or mark box
  // has focus.
  if (focus && focus != this) {
    event->ignore();
    return;
  }
  // Esc is matched by its Qt key, while Enter is matched through its KeyAscii code below.
  if (event->key() == Qt::Key_Escape) {
    Form_KeyPress(27);
    return;
  }
  const int ascii = platform::window::KeyAscii(event);
  if (ascii == 13) {
    Form_KeyPress(13);
    return;
  }
  // Every other key gets the base widget's handling.
  QWidget::keyPressEvent(event);
}

bool frmAddFileSub::eventFilter(QObject* watched, QEvent* event) {
  // Only key releases are handled, so a box's own key presses are never touched.
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeated releases while a key is held are skipped, so one real release gives one KeyUp
    // call.
    if (!key->isAutoRepeat()) {
      const platform::window::KeyCode code = platform::window::ToKeyCode(key);
      if (watched == cboname) cboname_KeyUp(code.code, code.shift);
      else if (watched == cbonamesong) cbonamesong_KeyUp(code.code, code.shift);
    }
  }
  // The base filter returns false, so the box still receives every event.
  return QWidget::eventFilter(watched, event);
}

}  // namespace manager
