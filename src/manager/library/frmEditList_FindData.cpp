/*
 * Runs a search dialog over the whole song library: a field button and a match mode pick how the
 * text in txtFind is matched, and each change or keystroke reruns FindData, which fills grdMusic
 * and the count line through a clsSong made on first use. Form_Load must run before a search,
 * since it sets the default field and mode. Edit hands the selected row to the shared
 * frmAddFileSub dialog through its static fields and writes the result back in a callback. Delete
 * removes the record first, then the song's own file unless another song still names it, then the
 * row. Form_Unload drops the song object, and closing the window unloads the dialog.
 */
#include "manager/library/frmEditList_FindData.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "library/SongOwnFile.h"
#include "library/clsSong.h"
#include "manager/library/AlbumTexts.h"
#include "manager/library/DialogParts.h"
#include "manager/transfer/frmAddFileSub.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager {
namespace {

const QString kObject = QStringLiteral("frmEditList_FindData");

// Cells of a SongFindRow.
constexpr int kIdCell = 1, kTitleCell = 2, kArtistCell = 3, kPathCell = 6, kAlbumCell = 7;

// Button i becomes SongField value i in FindData, so this order decides which field each button
// searches.
const char* const kFieldCaptions[5] = {"รหัส", "เพลง", "ศิลปิน", "อัลบั้ม", "ขนาดไฟล์"};

}  // namespace

frmEditList_FindData* frmEditList_FindData::Load() { return core::Forms::Load<frmEditList_FindData>(); }

frmEditList_FindData* frmEditList_FindData::IfLoaded() { return core::Forms::IfLoaded<frmEditList_FindData>(); }

frmEditList_FindData::frmEditList_FindData() : QDialog(nullptr) {
  parts::SetUpDialog(this, kObject, 8775, 7230);
  QGroupBox* find = parts::Panel(this, QStringLiteral("ค้นหารายการเพลง"), 75, 75, 6345, 1185);
  parts::Label(find, "Label1", QStringLiteral("ค้นหา เพลง:"), 75, 375, 1260, 300);
  // Left edges in twips. The last button is 840 wide instead of 660 to fit its longer caption.
  const int lefts[5] = {1335, 2010, 2685, 3360, 4065};
  for (int i = 0; i < 5; ++i) {
    optFind2[i] = parts::Button(find, "", QString::fromUtf8(kFieldCaptions[i]), lefts[i], 360, i == 4 ? 840 : 660, 300);
    optFind2[i]->setObjectName(QStringLiteral("optFind2(%1)").arg(i));
    optFind2[i]->setCheckable(true);
    // Auto-exclusive checkable buttons in one group box act like radio buttons: checking one
    // unchecks the other four.
    optFind2[i]->setAutoExclusive(true);
    connect(optFind2[i], &QPushButton::clicked, this, [this, i] { optFind2_Click(i); });
  }
  lblFind = parts::Label(find, "lblFind", QStringLiteral("จาก เพลง :"), 75, 750, 1245, 285);
  txtFind = new QLineEdit(find);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  txtFind->setGeometry(platform::window::TwipsRect(1320, 720, 4200, 315));
  cmdFind = parts::Button(find, "cmdFind", QStringLiteral("ค้นหา"), 5565, 720, 675, 315);

  QGroupBox* sql = parts::Panel(this, QStringLiteral("SQL :"), 6480, 75, 2220, 1185);
  const QString modes[3] = {QStringLiteral("ค้นจากด้านหน้า"), QStringLiteral("ค้นระหว่างคำ"), QStringLiteral("ค้นจากท้ายคำ")};
  for (int i = 0; i < 3; ++i) {
    optSQL[i] = new QRadioButton(modes[i], sql);
    optSQL[i]->setObjectName(QStringLiteral("optSQL(%1)").arg(i));
    optSQL[i]->setGeometry(platform::window::TwipsRect(135, 300 + i * 270, 1980, 255));
    connect(optSQL[i], &QRadioButton::clicked, this, [this, i] { optSQL_Click(i); });
  }
  lblTitle = parts::SummaryLabel(this, 120, 1290, 8580, 240);
  // Seven columns, the last two without headers. The widths are starting values that
  // FitColumnsToTexts then adjusts.
  grdMusic = parts::List(this,
                         {QStringLiteral("รหัส"), QStringLiteral("ชื่อเพลง"), QStringLiteral("ชื่อศิลปิน"),
                          QStringLiteral("ชื่ออัลบั้ม"), QStringLiteral("ขนาดไฟล์"), QString(), QString()},
                         {65, 130, 130, 180, 70, 75, 75}, 60, 1560, 8640, 5055);
  // Code, size and album code whole; the names and the path share the rest.
  parts::FitColumnsToTexts(*grdMusic, {1, 5, 7});
  cmdEdit = parts::Button(this, "cmdEdit", QStringLiteral("แก้ไขรายการ"), 45, 6645, 1440, 525);
  cmdDel = parts::Button(this, "cmdDel", QStringLiteral("ลบรายการ"), 1530, 6645, 1440, 525);
  cmdCancle = parts::Button(this, "cmdCancle", QStringLiteral("ปิดหน้าต่าง"), 7245, 6660, 1440, 525);
  // No button takes Enter as a default press; keyPressEvent decides what Enter does.
  for (QPushButton* b : {cmdEdit, cmdDel, cmdCancle, cmdFind}) b->setAutoDefault(false);

  // Each edit of the text searches again. A text that trims to empty is skipped by FindData, so
  // clearing the box leaves the last results.
  connect(txtFind, &QLineEdit::textChanged, this, &frmEditList_FindData::cmdFind_Click);
  connect(cmdFind, &QPushButton::clicked, this, &frmEditList_FindData::cmdFind_Click);
  connect(cmdEdit, &QPushButton::clicked, this, &frmEditList_FindData::cmdEdit_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmEditList_FindData::cmdDel_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmEditList_FindData::cmdCancle_Click);
}

frmEditList_FindData::~frmEditList_FindData() = default;

// Created on first use and released in Form_Unload. The next call after an unload makes a new one.
library::clsSong& frmEditList_FindData::Song() {
  if (!song_) song_ = std::make_unique<library::clsSong>();
  return *song_;
}

void frmEditList_FindData::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    // Both the stored choice and the checked button are set, because FindData reads only
    // searchField_ and matchMode_.
    searchField_ = 1;
    optFind2[1]->setChecked(true);
    matchMode_ = 0;
    optSQL[0]->setChecked(true);
    core::LoadDataGrdEffect(*grdMusic);
  });
}

void frmEditList_FindData::FindData(const QString& text) {
  core::Guard(kObject, QStringLiteral("FindData"), [&] {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;  // the list and the summary stay
    // The SQL radio index 0 to 2 maps to MatchMode 1 to 3. For example, the middle option, index
    // 1, searches with MatchMode 2.
    const QString summary = Song().FindDataGrd(static_cast<library::SongField>(searchField_), trimmed,
                                               static_cast<library::MatchMode>(matchMode_ + 1), *grdMusic);
    lblTitle->setText(QStringLiteral("พบรายการเพลงจำนวน : ") + summary);
  });
}

void frmEditList_FindData::cmdFind_Click() {
  core::Guard(kObject, QStringLiteral("cmdFind_Click"), [&] { FindData(txtFind->text()); });
}

void frmEditList_FindData::keyPressEvent(QKeyEvent* event) {
  // Enter in the search box searches; it never closes the dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter from any other control is swallowed, so it neither searches nor reaches QDialog.
    if (txtFind->hasFocus()) cmdFind_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmEditList_FindData::optFind2_Click(int Index) {
  core::Guard(kObject, QStringLiteral("optFind2_Click"), [&] {
    // setChecked does not emit clicked, so checking the button here does not call this handler
    // again.
    searchField_ = Index;
    optFind2[Index]->setChecked(true);
    lblFind->setText(QStringLiteral("จาก ") + optFind2[Index]->text() + QStringLiteral(" :"));
    txtFind->setFocus();
    FindData(txtFind->text());
  });
}

void frmEditList_FindData::optSQL_Click(int Index) {
  core::Guard(kObject, QStringLiteral("optSQL_Click"), [&] {
    matchMode_ = Index;
    optSQL[Index]->setChecked(true);
    txtFind->setFocus();
    FindData(txtFind->text());
  });
}

void frmEditList_FindData::cmdEdit_Click() {
  core::Guard(kObject, QStringLiteral("cmdEdit_Click"), [&] { ShowEdit(grdMusic->SelectedRow(), *grdMusic); });
}

void frmEditList_FindData::ShowEdit(int Index, platform::widgets::ListGrid& list) {
  core::Guard(kObject, QStringLiteral("ShowEdit"), [&] {
    if (Index < 0 || Index >= list.ListCount()) {
      platform::ui::MsgBox(QStringLiteral("กรุณาเลือกรายการที่ต้องการแก้ไข"), platform::ui::vbExclamation,
                           core::ProgramTitle(), this);
      return;
    }
    list.SetSelectedRow(Index);
    // frmAddFileSub reads these static fields when it opens and leaves the edited values in them
    // for the callback.
    frmAddFileSub::G_FileForm.clear();
    frmAddFileSub::g_IDAlbum = list.CellText(Index, kAlbumCell);
    frmAddFileSub::G_name = list.CellText(Index, kTitleCell);
    frmAddFileSub::G_nameSong = list.CellText(Index, kArtistCell);
    frmAddFileSub::G_nIndex = QString::number(Index);
    // The marks are not this dialog's: none are shown, none are stored.
    frmAddFileSub::G_TimeStart.clear();
    frmAddFileSub::G_TimeStop.clear();
    const QString id = list.CellText(Index, kIdCell);
    QPointer<frmEditList_FindData> self(this);
    QPointer<platform::widgets::ListGrid> grid(&list);
    // The QPointers let the callback return quietly if the dialog or the list was destroyed while
    // the edit was open.
    frmAddFileSub::Show(this, [self, grid, Index, id] {
      if (!self || !grid) return;
      core::Guard(kObject, QStringLiteral("ShowEdit"), [&] {
        // Cancel hands back what was handed in, so the song stays as it was.
        // The row shows the edit once the library holds it.
        if (!self->Song().saveDataF(id, frmAddFileSub::G_name, frmAddFileSub::G_nameSong, QString(), QString()))
          return;
        // The library write goes by id whatever happened to the list. The row is updated only if
        // the same song is still at that index.
        if (Index < grid->ListCount() && grid->CellText(Index, kIdCell) == id) {
          grid->SetCellText(Index, kTitleCell, frmAddFileSub::G_name);
          grid->SetCellText(Index, kArtistCell, frmAddFileSub::G_nameSong);
        }
      });
    });
  });
}

void frmEditList_FindData::cmdDel_Click() {
  core::Guard(kObject, QStringLiteral("cmdDel_Click"), [&] {
    const int row = grdMusic->SelectedRow();
    if (row < 0) {
      platform::ui::MsgBox(QStringLiteral("กรุณาเลือกรายการเพลง"), platform::ui::vbExclamation, core::ProgramTitle(), this);
      return;
    }
    const QString id = grdMusic->CellText(row, kIdCell);
    const QString question = QStringLiteral("คุณต้องการลบรายการ :\r\r- รหัส : ") + id + QStringLiteral("\r- เพลง : ") +
                             grdMusic->CellText(row, kTitleCell) + QStringLiteral("\r- ศิลปิน : ") +
                             grdMusic->CellText(row, kArtistCell) + QStringLiteral("\r\r ออกจากระบบ ใช่หรือไม่ !!!");
    if (platform::ui::MsgBox(question, platform::ui::vbYesNo | platform::ui::vbExclamation, core::ProgramTitle(),
                             this) != platform::ui::vbYes)
      return;
    // Only the song's own file: its album folder joined with its plain name.
    // It goes only after its row went, so a refused row keeps its file.
    const QString file = library::SongOwnFile(id);
    // An empty path from SongOwnFile counts as a missing file, and the user is asked whether to
    // delete the record anyway.
    const bool fileThere = !file.isEmpty() && platform::fso().FileExists(file);
    if (!fileThere &&
        platform::ui::MsgBox(QStringLiteral("ไม่พบตำแหน่งไฟล์ : \r\r") + grdMusic->CellText(row, kPathCell) +
                                 QStringLiteral("\r\rคุณยังคงต้องการลบรายการจากฐานข้อมูลต่อไปหรือไม่ ?"),
                             platform::ui::vbYesNo | platform::ui::vbExclamation, core::ProgramTitle(),
                             this) != platform::ui::vbYes)
      return;
    // A refused delete leaves the record, the file and the row as they were.
    if (!Song().DelData(id)) return;
    // A file that another song still names stays, and the closing box says so.
    const bool keptShared = fileThere && library::FilesNoSongNames({file}).isEmpty();
    if (fileThere && !keptShared) platform::DelFile(file);
    grdMusic->RemoveRow(row);  // gone even when a blank search text lists nothing anew
    // Reruns the current search, so the list and the count reflect the deletion whenever the
    // search text is not blank.
    FindData(txtFind->text());
    platform::ui::MsgBox(keptShared ? SongDeletedFileKeptText() : QStringLiteral("ลบรายการเสร็จสมบูรณ์"),
                         platform::ui::vbInformation, core::ProgramTitle(), this);
  });
}

void frmEditList_FindData::cmdCancle_Click() {
  // Only hides the dialog, so it stays loaded with its last search and results.
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { hide(); });
}

void frmEditList_FindData::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] { song_.reset(); });
}

void frmEditList_FindData::closeEvent(QCloseEvent* event) {
  // Lets QDialog handle the close first, then unloads the dialog through parts::UnloadDialog.
  QDialog::closeEvent(event);
  parts::UnloadDialog(this);
}

}  // namespace manager
