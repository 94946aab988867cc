/*
 * Builds the most-played dialog from twips geometry and wires each control to its handler. The
 * order buttons set orderMode_, which FindData turns into a sort word for
 * clsSong::FindDataHotVote; that call fills grdMusic and returns the count text shown after
 * kFound. Clearing and deleting both work on ticked rows, found by their tick cell and identified
 * by the code in kIdCell, through a clsSong made on first use. After a clearing, getLoopFileSize
 * rebuilds the summary from the rows still shown, while a deletion runs the search again. The
 * close button and the close box both end in closeEvent, which hands the dialog to
 * parts::UnloadDialog.
 */
#include "manager/library/frmHotMusic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "core/BusyLoop.h"
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "library/SizeText.h"
#include "library/clsSong.h"
#include "manager/library/DialogParts.h"
#include "manager/library/TickedSongDeletion.h"
#include "platform/basic/Basic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager {
namespace {

const QString kObject = QStringLiteral("frmHotMusic");
// Start of the summary label, used by both FindData and getLoopFileSize, so both summaries read
// alike.
const QString kFound = QStringLiteral("พบรายการเพลงจำนวน : ");

// Cells of a HotSongRow.
constexpr int kIdCell = 2, kSizeCell = 7;

}  // namespace

frmHotMusic::frmHotMusic(QWidget* owner) : QDialog(owner) {
  // Parented to the dialog, so the dialog owns it; cmdDel_Click passes it to DeleteTickedSongs.
  busy_ = new core::BusyLoop(this);
  parts::SetUpDialog(this, kObject, 8775, 7245);
  QGroupBox* panel = parts::Panel(this, QStringLiteral("จัดอันดับเพลงยอดนิยม"), 60, 60, 7815, 750);
  const QString captions[2] = {QStringLiteral("จากมากไปหาน้อย"), QStringLiteral("จากน้อยไปหามาก")};
  const int lefts[2] = {1605, 4740}, widths[2] = {2400, 2400};
  // Each lambda captures i by value, so each button reports its own index to optFind_Click.
  for (int i = 0; i < 2; ++i) {
    optFind[i] = new QRadioButton(captions[i], panel);
    optFind[i]->setObjectName(QStringLiteral("optFind(%1)").arg(i));
    optFind[i]->setGeometry(platform::window::TwipsRect(lefts[i], 360, widths[i], 285));
    connect(optFind[i], &QRadioButton::clicked, this, [this, i] { optFind_Click(i); });
  }
  cmdStart = parts::Button(this, "cmdStart", QStringLiteral("ค้นหา"), 7890, 45, 825, 780);
  lblTitle = parts::SummaryLabel(this, 135, 885, 8580, 240);
  // Eight columns: an untitled tick column, code, title, artist, album and play count, then two
  // untitled columns; the last one (kSizeCell) holds the size that getLoopFileSize adds up.
  grdMusic = parts::List(this,
                         {QString(), QStringLiteral("รหัส"), QStringLiteral("ชื่อเพลง"), QStringLiteral("ชื่อศิลปิน"),
                          QStringLiteral("ชื่ออัลบั้ม"), QStringLiteral("จำนวนครั้ง"), QString(), QString()},
                         {20, 65, 130, 130, 160, 70, 75, 75}, 75, 1155, 8640, 5415);
  grdMusic->SetCheckBoxes(true);
  // The select-all box is made only after the list has tick boxes; FitColumnsToTexts is then given
  // it.
  Check2 = parts::SelectAllBox(*grdMusic);
  // Tick, code, play count and size whole; the names share the rest.
  parts::FitColumnsToTexts(*grdMusic, {1, 2, 6, 7}, Check2);
  cmdEdit = parts::Button(this, "cmdEdit", QStringLiteral("ล้างคะแนน"), 60, 6645, 1440, 525);
  cmdDel = parts::Button(this, "cmdDel", QStringLiteral("ลบรายการ"), 1545, 6645, 1440, 525);
  cmdCancle = parts::Button(this, "cmdCancle", QStringLiteral("ปิดหน้าต่าง"), 7260, 6660, 1440, 525);
  connect(cmdStart, &QPushButton::clicked, this, &frmHotMusic::cmdStart_Click);
  connect(Check2, &QCheckBox::clicked, this, &frmHotMusic::Check2_Click);
  connect(cmdEdit, &QPushButton::clicked, this, &frmHotMusic::cmdEdit_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmHotMusic::cmdDel_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmHotMusic::cmdCancle_Click);
}

frmHotMusic::~frmHotMusic() = default;

frmHotMusic* frmHotMusic::IfLoaded() { return core::Forms::IfLoaded<frmHotMusic>(); }

// Made on first use; Form_Unload resets it, so the next call after an unload makes a new one.
library::clsSong& frmHotMusic::Song() {
  if (!song_) song_ = std::make_unique<library::clsSong>();
  return *song_;
}

void frmHotMusic::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    // setChecked does not emit clicked, so optFind_Click does not run here; orderMode_ is set
    // directly to match the first button.
    orderMode_ = 0;
    optFind[0]->setChecked(true);
    core::LoadDataGrdEffect(*grdMusic);
  });
}

void frmHotMusic::optFind_Click(int Index) {
  core::Guard(kObject, QStringLiteral("optFind_Click"), [&] { orderMode_ = Index; });
}

void frmHotMusic::cmdStart_Click() {
  core::Guard(kObject, QStringLiteral("cmdStart_Click"), [&] {
    // The new listing starts with nothing ticked, so the select-all box is cleared first to match.
    Check2->setChecked(false);
    FindData();
  });
}

void frmHotMusic::FindData() {
  // Mode 0 gives " DESC "; any other index gives a blank word, which leaves clsSong's own order.
  const QString word = orderMode_ == 0 ? QStringLiteral(" DESC ") : QStringLiteral("  ");
  lblTitle->setText(kFound + Song().FindDataHotVote(word, *grdMusic));
}

void frmHotMusic::Check2_Click() {
  core::Guard(kObject, QStringLiteral("Check2_Click"), [&] {
    // TickAll ticks or unticks every row and returns the box's new caption; adjustSize lets a
    // longer caption fit.
    Check2->setText(parts::TickAll(*grdMusic, Check2->isChecked()));
    Check2->adjustSize();
  });
}

void frmHotMusic::cmdEdit_Click() {
  core::Guard(kObject, QStringLiteral("cmdEdit_Click"), [&] {
    if (platform::ui::MsgBox(QStringLiteral("คุณต้องการล้างผลคะแนนการร้องใช่หรือไม่ !"), platform::ui::vbYesNo,
                             core::ProgramTitle(), this) != platform::ui::vbYes)
      return;
    // The counts are cleared in one transaction: another program holding
    // the library is answered once for all of them, and a cancelled or
    // refused clearing leaves every count and every row as it was. The rows
    // leave the list once the library holds the clearing.
    QList<int> ticked;  // from the last row up, as they leave the list
    // Rows are collected from the bottom up so that removing one does not shift those still to go:
    // with rows 1 and 3 ticked, removing 3 first leaves row 1 at index 1.
    for (int row = grdMusic->ListCount() - 1; row >= 0; --row)
      if (grdMusic->CellCheck(row) == 1) ticked << row;
    if (!ticked.isEmpty()) {
      platform::db::Transaction clearing(core::Conn());
      for (const int row : ticked)
        if (Song().CleanDataHotVote(grdMusic->CellText(row, kIdCell)).isEmpty()) return;
      clearing.Commit();
    }
    for (const int row : ticked) grdMusic->RemoveRow(row);
    // Runs even when nothing was ticked, so the summary always reflects the rows shown.
    getLoopFileSize();
  });
}

void frmHotMusic::getLoopFileSize() {
  core::Guard(kObject, QStringLiteral("getLoopFileSize"), [&] {
    qint64 total = 0;
    for (int row = 0; row < grdMusic->ListCount(); ++row)
      total += qint64(platform::basic::Val(grdMusic->CellText(row, kSizeCell)));
    lblTitle->setText(kFound + QString::number(grdMusic->ListCount()) + QStringLiteral(" ระเบียน       ขนาดไฟล์   ") +
                      library::SizeText(double(total)));
  });
}

void frmHotMusic::cmdDel_Click() {
  core::Guard(kObject, QStringLiteral("cmdDel_Click"), [&] {
    if (platform::ui::MsgBox(DeleteTickedWarning(), platform::ui::vbYesNo | platform::ui::vbExclamation,
                             core::ProgramTitle(), this) != platform::ui::vbYes)
      return;
    // The deletion reads the tick column and kIdCell itself; busy_ keeps the dialog from closing
    // while it runs.
    const TickedDeletion result = DeleteTickedSongs(*grdMusic, kIdCell, Song(), *busy_);
    // Nothing changed after Cancel at the in-use box: the list stays as it
    // is, and nothing more is said.
    if (result.ticked == 0 || result.cancelled) return;
    // The list is fetched again instead of rows being removed one by one, so counts and the
    // summary come from the library.
    FindData();
    ShowTickedDeletion(result, this);
  });
}

void frmHotMusic::cmdCancle_Click() {
  // close() runs closeEvent, so the button unloads the dialog just as the close box does.
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { close(); });
}

void frmHotMusic::Form_Unload() {
  // Drops the song object; Song() makes a new one when next needed.
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] { song_.reset(); });
}

void frmHotMusic::closeEvent(QCloseEvent* event) {
  // The base handler runs first, then the dialog is handed on to be unloaded.
  QDialog::closeEvent(event);
  parts::UnloadDialog(this);
}

}  // namespace manager
