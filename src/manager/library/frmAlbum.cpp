/*
 * Edits one album record in a fixed-size dialog laid out in twips, and feeds the result back to
 * the main window's album list. Form_Load runs setInterface, which fills the three combos from
 * distinct album column values and prepares a new album under a free id. It then runs LoadData,
 * which may replace that album with the one whose id sits in the selected grdFind row. formOption
 * is the single state routine: 1 prepares a new album, 5 shows the loaded one, 4 validates, and 2
 * copies the controls into the shared clsAlbum and saves it. OK validates, saves and writes the id
 * and name into the main window's hidden holders; Cancel clears them; both end through UnloadSelf.
 */
#include "manager/library/frmAlbum.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/WindowHelpers.h"
#include "library/FieldValues.h"
#include "library/modFSo.h"
#include "manager/library/frmEditList.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

namespace manager {

namespace {

// Name passed to every core::Guard call, so failures are reported under this dialog's object name.
const QString kObject = QStringLiteral("frmAlbum");
// Column of the main window's grdFind whose text getDataOption reads as the selected album's id.
constexpr int kAlbumIdCell = 6;
// Warning that formOption(4) shows when any of the three combos is blank.
const QString kFillIn = QStringLiteral("กรุณากรอกข้อมูลให้ครบด้วย");

using platform::window::TwipsRect;

// A place inside the framed panel (which lies at 75, 75 twips).
QRect InPanel(int left, int top, int width, int height) { return TwipsRect(75 + left, 75 + top, width, height); }

// Editable combo that takes free text and also offers a pick list: NoInsert keeps typed text out
// of the item list, and with no completer the key handling in autoCbo is the only lookup.
QComboBox* Combo(QWidget* parent, const char* name, const QRect& rect) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  combo->setGeometry(rect);
  return combo;
}

// Right-aligned caption in the 90 to 1350 twip column of the panel, so it ends just left of the
// fields that start at 1380.
void Caption(QWidget* parent, const QString& text, int top) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(InPanel(90, top, 1260, 300));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Same as Caption but placed at a given left edge, for the captions of the right-hand pair of
// fields at 3050.
void CaptionAt(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(InPanel(left, top, 1300, 300));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

// Builds every control once; positions are twips converted by TwipsRect, with the field rows at
// panel tops 420, 780, 1110, 1485 and 1845.
frmAlbum::frmAlbum() : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(kObject);
  setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
  setFixedSize(TwipsRect(0, 0, 7470, 4350).size());
  setFont(QFont(QStringLiteral("Loma"), 9));

  // A plain label drawn as the bordered, gradient-filled panel; it is created first so the widgets
  // made after it lie on top.
  auto* frame = new QLabel(this);
  frame->setGeometry(TwipsRect(75, 75, 7275, 3600));
  frame->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #5a8a5a; border-radius: 4px; "
                                      "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #e8f3e8, "
                                      "stop:1 #ffffff); }"));
  auto* heading = new QLabel(QStringLiteral("แก้ไขอัลบั้มเพลง"), this);
  heading->setGeometry(InPanel(120, 30, 3000, 300));
  heading->setStyleSheet(QStringLiteral("QLabel { color: #1d5e1d; font-weight: bold; background: transparent; }"));

  Caption(this, QStringLiteral("รหัสอัลบั้ม:"), 420);
  txtidAlbum = new QLabel(this);
  txtidAlbum->setObjectName(QStringLiteral("txtidAlbum"));
  txtidAlbum->setGeometry(InPanel(1380, 420, 1110, 285));
  txtidAlbum->setAlignment(Qt::AlignCenter);
  txtidAlbum->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #808080; font-weight: bold; background: white; }"));
  CaptionAt(this, QStringLiteral("ว.ด.ป บันทึก:"), 3050, 420);
  DtcurDate = new QDateTimeEdit(this);
  DtcurDate->setObjectName(QStringLiteral("DtcurDate"));
  DtcurDate->setGeometry(InPanel(4410, 420, 2190, 285));
  DtcurDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
  DtcurDate->setCalendarPopup(true);

  Caption(this, QStringLiteral("ชื่ออัลบั้ม:"), 780);
  txtNameAlbum = Combo(this, "txtNameAlbum", InPanel(1380, 780, 5220, 315));
  Caption(this, QStringLiteral("ประเภทเพลง:"), 1110);
  cboTypeSong = Combo(this, "cboTypeSong", InPanel(1380, 1110, 2190, 315));
  CaptionAt(this, QStringLiteral("ค่ายเพลง:"), 3050, 1110);
  cboGroupSong = Combo(this, "cboGroupSong", InPanel(4410, 1110, 2190, 315));
  Caption(this, QStringLiteral("เก็บไฟล์ที่:"), 1485);
  txtPathFile = new QLineEdit(this);
  txtPathFile->setObjectName(QStringLiteral("txtPathFile"));
  txtPathFile->setGeometry(InPanel(1380, 1485, 5220, 285));
  // Read-only, so the path changes only through cmdpathFile_Click, which also stores it in the
  // registry.
  txtPathFile->setReadOnly(true);
  cmdPathFile = new QPushButton(QStringLiteral("..."), this);
  cmdPathFile->setObjectName(QStringLiteral("cmdPathFile"));
  cmdPathFile->setGeometry(InPanel(6645, 1470, 435, 300));
  Caption(this, QStringLiteral("หมายเหตุ:"), 1845);
  txtMemo = new QPlainTextEdit(this);
  txtMemo->setObjectName(QStringLiteral("txtMemo"));
  txtMemo->setGeometry(InPanel(1380, 1845, 5220, 1365));

  cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipsRect(5190, 3735, 1035, 525));
  cmdCancle = new QPushButton(QStringLiteral("ยกเลิก"), this);
  cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
  cmdCancle->setGeometry(TwipsRect(6315, 3735, 1035, 525));
  // No button becomes an automatic default, so Enter in a combo does not press OK or the browse
  // button.
  for (QPushButton* button : {cmdPathFile, cmdOK, cmdCancle}) button->setAutoDefault(false);

  connect(cmdOK, &QPushButton::clicked, this, &frmAlbum::cmdOK_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmAlbum::cmdCancle_Click);
  connect(cmdPathFile, &QPushButton::clicked, this, &frmAlbum::cmdpathFile_Click);
  // Key releases in the three combos reach eventFilter, which routes them to autoCbo.
  for (QComboBox* combo : {txtNameAlbum, cboTypeSong, cboGroupSong}) combo->installEventFilter(this);
}

frmAlbum::~frmAlbum() = default;

// Creates the album object on first use; Form_Unload resets it, so a later call starts from a
// fresh object.
library::clsAlbum& frmAlbum::ObjAlbum() {
  if (!objAlbum_) objAlbum_ = std::make_unique<library::clsAlbum>();
  return *objAlbum_;
}

// --- opening ------------------------------------------------------------------

void frmAlbum::Form_Load() {
  // Order matters: setInterface prepares a new album before LoadData may overwrite the fields with
  // a stored one, and the path fallback runs last so that a loaded album's own path wins.
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setInterface();
    LoadData();
    if (txtPathFile->text().trimmed().isEmpty()) {
      // An empty path is filled from the registry value that cmdpathFile_Click writes, or else
      // from the song folder under the program folder.
      QString folder = platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                                      QStringLiteral("pathFileSong"));
      if (folder.trimmed().isEmpty())
        folder = platform::FileSystem::BuildPath(platform::ProgramFolder(), QStringLiteral("song"));
      txtPathFile->setText(folder);
    }
  });
}

void frmAlbum::setInterface() {
  core::Guard(kObject, QStringLiteral("setInterface"), [&] {
    setWindowTitle(core::ProgramTitle());
    // Each call appends the distinct non-null values of one album column to its combo.
    GetDataToCbo(QStringLiteral("typeSong"), cboTypeSong);
    GetDataToCbo(QStringLiteral("GroupSong"), cboGroupSong);
    GetDataToCbo(QStringLiteral("nameAlbum"), txtNameAlbum);
    // Adding items to an editable combo makes the first item current; clearing the edit text
    // leaves these two combos blank, and formOption(1) does the same for the name.
    cboTypeSong->setEditText(QString());
    cboGroupSong->setEditText(QString());
    formOption(1);
  });
}

void frmAlbum::LoadData() {
  core::Guard(kObject, QStringLiteral("LoadData"), [&] {
    // "NEW" skips reading the selection, so the dialog keeps the new album that setInterface
    // prepared; the flag is then cleared, so the next load reads the selection unless a caller
    // sets the flag again.
    if (g_ChkNew != QStringLiteral("NEW")) getDataOption();
    g_ChkNew.clear();
  });
}

void frmAlbum::getDataOption() {
  core::Guard(kObject, QStringLiteral("getDataOption"), [&] {
    frmEditList* main = frmEditList::IfLoaded();
    // The id comes from the main window's grid, so without that window the call raises and Guard
    // reports it.
    if (!main) platform::Raise(platform::err::ObjectVariableNotSet);
    const int row = main->grdFind->SelectedRow();
    // With no selected row the id is empty; if GetData then returns false, the dialog stays on the
    // new album with its free id.
    g_IDAlbum = row < 0 ? QString() : main->grdFind->CellText(row, kAlbumIdCell);
    if (ObjAlbum().GetData(g_IDAlbum)) {
      newAlbum_ = false;
      formOption(5);
    }
  });
}

void frmAlbum::GetDataToCbo(const QString& column, QComboBox* combo) {
  core::Guard(kObject, QStringLiteral("GetDataToCbo"), [&] {
    static const QStringList columns{QStringLiteral("typeSong"), QStringLiteral("GroupSong"),
                                     QStringLiteral("nameAlbum")};
    // column is pasted into the SQL text, so only these three names pass; any other name raises
    // InvalidProcedureCall.
    if (!columns.contains(column)) platform::Raise(platform::err::InvalidProcedureCall, column);
    if (!combo) platform::Raise(platform::err::ObjectVariableNotSet);
    // Items are appended without clearing the combo first; DISTINCT keeps each value once per
    // call.
    for (auto rs = core::Conn().Query(QStringLiteral("SELECT DISTINCT ") + column + QStringLiteral(" FROM album"));
         !rs.AtEnd(); rs.MoveNext()) {
      if (rs.IsNull(0)) continue;  // nothing to list
      combo->addItem(library::fields::AsStored(rs.Value(0)));
    }
  });
}

// --- the state routine ------------------------------------------------------------

bool frmAlbum::formOption(int option) {
  // result is set false by a case that stops early; ran is Guard's result, and the method reports
  // true only when both hold.
  bool result = true;
  const bool ran = core::Guard(kObject, QStringLiteral("formOption"), [&] {
    auto& album = ObjAlbum();
    switch (option) {
      case 1:  // new
        txtNameAlbum->setEditText(QString());
        DtcurDate->setDateTime(QDateTime::currentDateTime());
        newAlbum_ = true;
        txtidAlbum->setText(album.GetFreeAlbumId());
        break;
      case 2: {  // save
        album.id = txtidAlbum->text();
        album.nameAlbum = txtNameAlbum->currentText();
        album.curDate = DtcurDate->dateTime();
        album.typeSong = cboTypeSong->currentText();
        album.groupSong = cboGroupSong->currentText();
        album.pathFile = txtPathFile->text();
        album.Memmo = txtMemo->toPlainText();
        // A new album takes the next free id when it is written (the id shown
        // may have been taken meanwhile); the counter moves with the insert.
        lastSave_ = newAlbum_ ? album.saveNew() : album.save(txtidAlbum->text());
        // On Failed, newAlbum_ and the shown id stay unchanged, so another OK repeats the same
        // kind of save.
        if (lastSave_ == library::clsAlbum::SaveOutcome::Failed) {
          result = false;  // logged and shown by the album class
          return;
        }
        if (newAlbum_) {
          // The written id replaces the shown one, and newAlbum_ becomes false, so a second save
          // updates this record instead of inserting another.
          txtidAlbum->setText(album.id);
          newAlbum_ = false;
        }
        break;
      }
      case 4: {  // validate
        using namespace platform::ui;
        // The first blank field is named, and the focus goes to it.
        for (QComboBox* box : {txtNameAlbum, cboTypeSong, cboGroupSong}) {
          // Whitespace-only text counts as blank; the list order makes the name combo the first to
          // get focus.
          if (!box->currentText().trimmed().isEmpty()) continue;
          MsgBox(kFillIn, vbOKOnly | vbExclamation, core::ProgramTitle(), this);
          box->setFocus();
          result = false;
          return;
        }
        if (txtPathFile->text().trimmed().isEmpty()) {
          MsgBox(QStringLiteral("กรุณาเลือกตำแหน่งบันทึกไฟล์ด้วย"), vbOKOnly | vbExclamation, core::ProgramTitle(), this);
          // The browse dialog opens at once, but result stays false even when a folder is chosen
          // there, so the user must press OK again.
          cmdpathFile_Click();
          result = false;
          return;
        }
        break;
      }
      case 5:  // show
        txtidAlbum->setText(album.id);
        txtNameAlbum->setEditText(album.nameAlbum);
        DtcurDate->setDateTime(album.curDate);
        cboTypeSong->setEditText(album.typeSong);
        cboGroupSong->setEditText(album.groupSong);
        txtMemo->setPlainText(album.Memmo);
        txtPathFile->setText(album.pathFile);
        break;
      // Any other option, 3 included, changes nothing and reports true.
      default:
        break;
    }
  });
  return ran && result;
}

bool frmAlbum::SaveDataOption() {
  bool saved = false;
  core::Guard(kObject, QStringLiteral("SaveDataOption"), [&] {
    // Saving runs only after validation passes; saved stays false when either step fails or Guard
    // stops the body.
    if (formOption(4)) saved = formOption(2);
  });
  return saved;
}

// --- buttons --------------------------------------------------------------------

void frmAlbum::cmdOK_Click() {
  core::Guard(kObject, QStringLiteral("cmdOK_Click"), [&] {
    // A blank field stops here, before any save is attempted.
    if (!formOption(4)) return;
    // A failed save was shown by the album class; the dialog stays open.
    if (!SaveDataOption()) return;
    // Without a loaded main window the save still stands and the dialog still closes; only the
    // hand-back is skipped.
    if (frmEditList* main = frmEditList::IfLoaded()) {
      main->txtidAlbum->setText(txtidAlbum->text());
      main->txtNameAlbum->setText(txtNameAlbum->currentText());
    }
    UnloadSelf();
  });
}

void frmAlbum::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] {
    // Cancel empties the holders, so the main window sees no album chosen.
    if (frmEditList* main = frmEditList::IfLoaded()) {
      main->txtidAlbum->setText(QString());
      main->txtNameAlbum->setText(QString());
    }
    UnloadSelf();
  });
}

void frmAlbum::cmdpathFile_Click() {
  core::Guard(kObject, QStringLiteral("cmdpathFile_Click"), [&] {
    const QString chosen =
        platform::ui::BrowseForFolder(QStringLiteral("<<<<  ค้นหาไฟล์  >>>>"), txtPathFile->text(), this);
    // An empty result, from a cancelled browse, keeps the old path and leaves the registry
    // untouched.
    if (chosen.isEmpty()) return;
    txtPathFile->setText(chosen);
    // A whole drive becomes its song folder.
    txtPathFile->setText(modFSo::SongFolderAtDriveRoot(chosen));
    // Stored under the same registry keys that Form_Load reads, so the next new album starts in
    // this folder.
    platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                    txtPathFile->text());
  });
}

void frmAlbum::autoCbo(QComboBox* combo, int KeyCode, int Shift) {
  core::Guard(kObject, QStringLiteral("autoCbo"), [&] {
    if (!combo) platform::Raise(platform::err::ObjectVariableNotSet);
    // A disabled combo ignores keys; ScrollCombo receives the combo, the key code and the shift
    // state.
    if (!combo->isEnabled()) return;
    int position = 0;
    core::ScrollCombo(combo, position, KeyCode, Shift);
  });
}

// --- window -----------------------------------------------------------------------

void frmAlbum::UnloadSelf() {
  // An instance held by the forms registry is unloaded through it; one created any other way is
  // hidden and deleted once the current event has finished.
  if (core::Forms::IfLoaded<frmAlbum>() == this) core::Forms::Unload<frmAlbum>();
  else {
    hide();
    deleteLater();
  }
}

void frmAlbum::Form_Unload() {
  // Drops the album object; ObjAlbum builds a new one if the dialog is used again.
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] { objAlbum_.reset(); });
}

void frmAlbum::closeEvent(QCloseEvent* event) {
  // The close box unloads too and leaves the main window's holder alone.
  event->accept();
  // UnloadSelf runs even though the event was accepted, so closing from the close box also
  // destroys the dialog.
  UnloadSelf();
}

void frmAlbum::mousePressEvent(QMouseEvent* event) {
  // A press on the dialog's own surface starts dragging the window through core::MoveForm; the
  // base handler still runs afterwards.
  core::Guard(kObject, QStringLiteral("Form_MouseMove"), [&] { core::MoveForm(this); });
  QWidget::mousePressEvent(event);
}

bool frmAlbum::eventFilter(QObject* watched, QEvent* event) {
  // Only real key releases count; auto-repeat releases while a key is held are skipped, so autoCbo
  // runs once per key.
  if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
    // ToKeyCode turns the Qt event into the key code and shift state that autoCbo takes.
    const auto [code, shift] = platform::window::ToKeyCode(static_cast<QKeyEvent*>(event));
    if (watched == txtNameAlbum)
      core::Guard(kObject, QStringLiteral("txtNameAlbum_KeyUp"), [&] { autoCbo(txtNameAlbum, code, shift); });
    else if (watched == cboTypeSong)
      core::Guard(kObject, QStringLiteral("cboTypeSong_KeyUp"), [&] { autoCbo(cboTypeSong, code, shift); });
    else if (watched == cboGroupSong)
      core::Guard(kObject, QStringLiteral("cboGroupSong_KeyUp"), [&] { autoCbo(cboGroupSong, code, shift); });
  }
  // The event is never swallowed, so the combo still handles the key itself.
  return QWidget::eventFilter(watched, event);
}

}  // namespace manager
