/*
 * Builds and applies the column text tool: the constructor lays out the cut group (front count,
 * back count, character to drop), the replace group and the buttons, then fills the count lists
 * through Form_Load. OK hands the four texts and g_Col to ApplyColumnText on the chosen grid and
 * accepts the dialog only when that ran inside Guard without raising. The default constructor
 * targets column 3 and looks up the import window's grid only when OK is pressed.
 */
#include "manager/transfer/frmAddFile_CutWord.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "manager/transfer/ColumnText.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "platform/window/Window.h"

namespace manager::transfer {

namespace {

const QString kObject = QStringLiteral("frmAddFile_CutWord");
using platform::window::TwipsRect;

// An editable box, so a count outside the list can be typed.
QComboBox* CountBox(QWidget* parent, const char* name, const QRect& rect) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  // NoInsert keeps the list at exactly 0 to 30 after Enter.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setGeometry(rect);
  return box;
}

QLabel* Caption(QWidget* parent, const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(rect);
  return label;
}

}  // namespace

// A null grid makes cmdOK_Click use the import window's grid, found when OK is pressed.
frmAddFile_CutWord::frmAddFile_CutWord(platform::widgets::ListGrid* grid, int column, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      g_Col(column),
      grid_(grid) {
  setObjectName(kObject);
  // All sizes are in twips, converted by TwipsRect.
  setFixedSize(TwipsRect(0, 0, 3345, 3555).size());
  setFont(QFont(QStringLiteral("Loma"), 9));

  auto* cut = new QGroupBox(QStringLiteral("ตัดคำ"), this);
  cut->setObjectName(QStringLiteral("GradientFrame1"));
  cut->setGeometry(TwipsRect(60, 60, 3225, 1560));
  Caption(cut, QStringLiteral("ตัดอักษรด้านหน้า______________"), TwipsRect(90, 300, 2300, 300));
  cboBef = CountBox(cut, "cboBef", TwipsRect(2400, 270, 735, 315));
  Caption(cut, QStringLiteral("ตัดอักษรด้านหลัง____________"), TwipsRect(90, 720, 2300, 300));
  cboAef = CountBox(cut, "cboAef", TwipsRect(2400, 690, 735, 315));
  Caption(cut, QStringLiteral("ตัวอักขระที่ต้องการตัดออก____________"), TwipsRect(90, 1140, 2300, 300));
  txtChar = new QLineEdit(cut);
  txtChar->setObjectName(QStringLiteral("txtChar"));
  txtChar->setGeometry(TwipsRect(2400, 1110, 735, 315));

  auto* change = new QGroupBox(QStringLiteral("เปลี่ยนคำทั้งคอลัมน์"), this);
  change->setObjectName(QStringLiteral("GradientFrame2"));
  change->setGeometry(TwipsRect(60, 1680, 3225, 900));
  txtChang = new QLineEdit(change);
  txtChang->setObjectName(QStringLiteral("txtChang"));
  txtChang->setGeometry(TwipsRect(90, 360, 2430, 360));
  cmdCLs = new QPushButton(QStringLiteral("ล้าง"), change);
  cmdCLs->setObjectName(QStringLiteral("cmdCLs"));
  cmdCLs->setGeometry(TwipsRect(2580, 360, 555, 360));

  cmdOK = new QPushButton(QStringLiteral("ตกลง"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipsRect(600, 2760, 1200, 480));
  cmdClose = new QPushButton(QStringLiteral("ปิด"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setGeometry(TwipsRect(1920, 2760, 1200, 480));
  // With auto-default off, Enter in a text box presses none of the three buttons.
  for (QPushButton* button : {cmdCLs, cmdOK, cmdClose}) button->setAutoDefault(false);

  connect(cmdOK, &QPushButton::clicked, this, &frmAddFile_CutWord::cmdOK_Click);
  connect(cmdCLs, &QPushButton::clicked, this, &frmAddFile_CutWord::cmdCLs_Click);
  connect(cmdClose, &QPushButton::clicked, this, &frmAddFile_CutWord::cmdClose_Click);
  // Runs last, once both count boxes exist.
  Form_Load();
}

frmAddFile_CutWord::frmAddFile_CutWord() : frmAddFile_CutWord(nullptr, 3) {}

void frmAddFile_CutWord::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    cboBef->clear();
    cboAef->clear();
    // 31 entries, 0 through 30, in each box.
    for (int i = 0; i <= 30; ++i) {
      cboBef->addItem(QString::number(i));
      cboAef->addItem(QString::number(i));
    }
    // Both counts start at 0.
    cboBef->setCurrentIndex(0);
    cboAef->setCurrentIndex(0);
  });
}

void frmAddFile_CutWord::cmdOK_Click() {
  // applied is Guard's result: false only when a step inside raised.
  const bool applied = core::Guard(kObject, QStringLiteral("cmdOK_Click"), [&] {
    platform::widgets::ListGrid* grid = grid_;
    // The import window is used only when it is loaded; with no grid at all, nothing changes and
    // the dialog is still accepted.
    if (!grid)
      if (auto* import = frmAddFileAuto::IfLoaded()) grid = import->grdMusic;
    if (grid)
      ApplyColumnText(*grid, g_Col,
                      {cboBef->currentText(), cboAef->currentText(), txtChar->text(), txtChang->text()});
  });
  // A count that cannot be read leaves the grid as it was and the tool open.
  if (applied) accept();
}

// Focus returns to the replacement box so new text can be typed at once.
void frmAddFile_CutWord::cmdCLs_Click() {
  core::Guard(kObject, QStringLiteral("cmdCLs_Click"), [&] {
    txtChang->clear();
    txtChang->setFocus();
  });
}

// Closes through reject, leaving the grid as it is.
void frmAddFile_CutWord::cmdClose_Click() {
  core::Guard(kObject, QStringLiteral("cmdClose_Click"), [&] { reject(); });
}

}  // namespace manager::transfer
