/*
 * Lists the library's songs whose media file is missing and lets ticked ones be deleted. The scan
 * is put off until the dialog is first shown: showEvent starts Timer1 and Timer1_Timer runs
 * FindData once. FindData fills grdMusic through clsSong and writes the count into lblTitle.
 * cmdDel_Click asks first, deletes the ticked rows by their id cell, then scans again and reports.
 * Form_Unload stops the timer and drops the clsSong, which Song() creates again on its next call.
 */
#include "manager/library/frmchkBadFile.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "library/clsSong.h"
#include "manager/library/DialogParts.h"
#include "manager/library/TickedSongDeletion.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager {
namespace {

// The name every Guard call below reports its procedure under.
const QString kObject = QStringLiteral("frmchkBadFile");

// The rows are clsSong's eight-cell missing-file rows; the dialog shows cells
// 1 to 5 and 8 (the tested path) and keeps the play count and size hidden.
constexpr int kIdCell = 2;

}  // namespace

frmchkBadFile::frmchkBadFile(QWidget* owner) : QDialog(owner) {
  busy_ = new core::BusyLoop(this);
  parts::SetUpDialog(this, kObject, 11010, 7260);
  QGroupBox* panel = parts::Panel(this, QStringLiteral("ตรวจสอบรายการที่ไม่พบไฟล์"), 60, 60, 10875, 6510);
  grdMusic = parts::List(panel,
                         {QString(), QStringLiteral("รหัส"), QStringLiteral("ชื่อเพลง"), QStringLiteral("ชื่อศิลปิน"),
                          QStringLiteral("ชื่ออัลบั้ม"), QString(), QString(), QStringLiteral("ตำแหน่งไฟล์")},
                         {20, 65, 130, 130, 160, 0, 0, 250}, 45, 345, 10725, 6075);
  grdMusic->setColumnHidden(5, true);
  grdMusic->setColumnHidden(6, true);
  grdMusic->SetCheckBoxes(true);
  // The select-all box is built from the list itself, and the id and title columns are widened to
  // fit their heading texts.
  Check2 = parts::SelectAllBox(*grdMusic);
  parts::FitColumnsToTexts(*grdMusic, {1, 2}, Check2);
  cmdDel = parts::Button(this, "cmdDel", QStringLiteral("ลบรายการ"), 60, 6645, 1440, 525);
  cmdCancle = parts::Button(this, "cmdCancle", QStringLiteral("ปิดหน้าต่าง"), 9495, 6660, 1440, 525);
  lblTitle = parts::SummaryLabel(this, 1560, 6705, 7875, 420);
  lblTitle->setAlignment(Qt::AlignCenter);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(50);
  connect(Timer1, &QTimer::timeout, this, &frmchkBadFile::Timer1_Timer);
  connect(Check2, &QCheckBox::clicked, this, &frmchkBadFile::Check2_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmchkBadFile::cmdDel_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmchkBadFile::cmdCancle_Click);
}

frmchkBadFile::~frmchkBadFile() = default;

frmchkBadFile* frmchkBadFile::IfLoaded() { return core::Forms::IfLoaded<frmchkBadFile>(); }

library::clsSong& frmchkBadFile::Song() {
  // Created on first use, so a dialog that never scans or deletes builds no clsSong.
  if (!song_) song_ = std::make_unique<library::clsSong>();
  return *song_;
}

void frmchkBadFile::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    core::LoadDataGrdEffect(*grdMusic);
  });
}

// The scan starts 50 ms after the window first appears, so it is seen first.
void frmchkBadFile::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // scanned_ is set only once the timer fires, so a show before that restarts the same 50 ms wait
  // rather than queuing a second scan.
  if (!scanned_) Timer1->start();
}

void frmchkBadFile::Timer1_Timer() {
  // Stopped before the scan so the repeating timer acts as a single shot.
  Timer1->stop();
  // Set before FindData runs, so a scan that fails inside the Guard is not tried again on the next
  // show.
  scanned_ = true;
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] { FindData(); });
}

void frmchkBadFile::FindData() {
  core::Guard(kObject, QStringLiteral("FindData"), [&] {
    // FindDataBadFile fills the grid and returns the count text appended to the label.
    lblTitle->setText(QStringLiteral("พบรายการเพลงจำนวน : ") + Song().FindDataBadFile(*grdMusic));
  });
}

void frmchkBadFile::Check2_Click() {
  core::Guard(kObject, QStringLiteral("Check2_Click"), [&] {
    // TickAll ticks or clears every row and returns the box's new caption; adjustSize makes the
    // box fit that text.
    Check2->setText(parts::TickAll(*grdMusic, Check2->isChecked()));
    Check2->adjustSize();
  });
}

void frmchkBadFile::cmdDel_Click() {
  core::Guard(kObject, QStringLiteral("cmdDel_Click"), [&] {
    if (platform::ui::MsgBox(DeleteTickedWarning(), platform::ui::vbYesNo | platform::ui::vbExclamation,
                             core::ProgramTitle(), this) != platform::ui::vbYes)
      return;
    const TickedDeletion result = DeleteTickedSongs(*grdMusic, kIdCell, Song(), *busy_);
    // Nothing changed after Cancel at the in-use box: the list stays as it
    // is, and nothing more is said.
    if (result.ticked == 0 || result.cancelled) return;
    // The rescan comes before the report, so the list already shows what is left when the result
    // box appears.
    FindData();
    ShowTickedDeletion(result, this);
  });
}

void frmchkBadFile::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { close(); });
}

void frmchkBadFile::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] {
    // Stopped so a scan still waiting on its 50 ms cannot run after unload.
    Timer1->stop();
    song_.reset();
  });
}

void frmchkBadFile::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  parts::UnloadDialog(this);
}

}  // namespace manager
