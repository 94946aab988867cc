/*
 * Runs the album folder move window: the user picks a label and genre to list matching albums,
 * ticks rows, chooses a target path, and Start rewrites each ticked album's stored folder. The
 * lists and the grid rows come from AlbumRelocation. cmdSart_Click derives each new folder with
 * RelocatedFolder and saves them all in one database transaction, updating the grid rows only
 * after the commit succeeds. Check2 is a tick-all box inside the grid heading, and PlaceCheck2
 * repositions it whenever the heading is resized or scrolled or the window is resized. The window
 * deletes itself when closed.
 */
#include "manager/transfer/frmAlbumChangDrive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "core/modMain.h"
#include "manager/library/DialogParts.h"
#include "core/BusyLoop.h"
#include "manager/transfer/AlbumRelocation.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager {

namespace {
const QString kObject = QStringLiteral("frmAlbumChangDrive");
// The grid column holding each album's folder, which is also the check column; cell reads use 1
// for the id and 2 for the name.
constexpr int kFolderColumn = 3;

void Refill(QComboBox* combo, const QStringList& values) {
  combo->clear();
  combo->addItems(values);
  // Clearing the index and edit text leaves the box empty instead of showing its first item.
  combo->setCurrentIndex(-1);
  combo->setEditText(QString());
}
}  // namespace

frmAlbumChangDrive::frmAlbumChangDrive(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(kObject);
  // close() deletes the window; busy_ and every widget are its children and go with it.
  setAttribute(Qt::WA_DeleteOnClose);
  busy_ = new core::BusyLoop(this);
  setFont(QFont(QStringLiteral("Loma"), 9));
  // The size is given in twips and fixed, so the layouts fill a constant area.
  setFixedSize(platform::window::TwipsToPixels(11220), platform::window::TwipsToPixels(7110));

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* GradientFrame3 = new QGroupBox(QStringLiteral("ค้นหารายการอัลบั้ม"), this);
  auto* findGrid = new QGridLayout(GradientFrame3);
  cboGroupSong = new QComboBox(GradientFrame3);
  cboGroupSong->setObjectName(QStringLiteral("cboGroupSong"));
  cboGroupSong->setEditable(true);
  cboTypeSong = new QComboBox(GradientFrame3);
  cboTypeSong->setObjectName(QStringLiteral("cboTypeSong"));
  cboTypeSong->setEditable(true);
  cmdFind = new QPushButton(QStringLiteral("ค้นหา"), GradientFrame3);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  findGrid->addWidget(new QLabel(QStringLiteral("ค่ายเพลง:"), GradientFrame3), 0, 0);
  findGrid->addWidget(cboGroupSong, 0, 1);
  findGrid->addWidget(new QLabel(QStringLiteral("ประเภทเพลง:"), GradientFrame3), 1, 0);
  findGrid->addWidget(cboTypeSong, 1, 1);
  // The search button spans both rows, beside the label and genre boxes.
  findGrid->addWidget(cmdFind, 0, 2, 2, 1);
  findGrid->setColumnStretch(1, 1);

  auto* GradientFrame2 = new QGroupBox(QStringLiteral("เปลี่ยนชื่อไดว์เป็น"), this);
  auto* folderRow = new QHBoxLayout(GradientFrame2);
  txtPathFile = new QLineEdit(GradientFrame2);
  txtPathFile->setObjectName(QStringLiteral("txtPathFile"));
  // Read-only, so the path can be set only through the browse button.
  txtPathFile->setReadOnly(true);
  cmdpathFile = new QPushButton(QStringLiteral("..."), GradientFrame2);
  cmdpathFile->setObjectName(QStringLiteral("cmdpathFile"));
  cmdpathFile->setFixedWidth(32);
  cmdSart = new QPushButton(QStringLiteral("เริ่ม"), GradientFrame2);
  cmdSart->setObjectName(QStringLiteral("cmdSart"));
  folderRow->addWidget(txtPathFile, 1);
  folderRow->addWidget(cmdpathFile);
  folderRow->addWidget(cmdSart);
  top->addWidget(GradientFrame3, 1);
  top->addWidget(GradientFrame2, 1);
  layout->addLayout(top);

  grdFind = new platform::widgets::ListGrid(this);
  grdFind->setObjectName(QStringLiteral("grdFind"));
  grdFind->AddColumn(QStringLiteral("รหัสอัลบั้ม"), 80);
  grdFind->AddColumn(QStringLiteral("ชื่ออัลบั้ม"), 250);
  grdFind->AddColumn(QStringLiteral("ตำแหน่งไฟล์"), 400);
  grdFind->AddColumn(QStringLiteral("รหัส"), 75);
  grdFind->AddColumn(QString(), 75);
  grdFind->SetCheckBoxes(true);
  grdFind->SetCheckColumn(kFolderColumn);
  // Album id and code whole at any list font; the list scrolls sideways.
  parts::FitColumnsToTexts(*grdFind, {1, 4}, nullptr, parts::OtherColumns::KeepDesignWidths);
  layout->addWidget(grdFind, 1);
  // A child of the header, so it draws over the heading and moves only when PlaceCheck2 places it.
  Check2 = new QCheckBox(grdFind->horizontalHeader());
  Check2->setObjectName(QStringLiteral("Check2"));

  cmdCancle = new QPushButton(QStringLiteral("ปิดหน้าต่าง"), this);
  cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
  layout->addWidget(cmdCancle, 0, Qt::AlignRight);

  // activated fires only on a user choice, so the Refill calls in Form_Load do not trigger this
  // handler.
  connect(cboGroupSong, qOverload<int>(&QComboBox::activated), this, [this] { cboGroupSong_Click(); });
  connect(cmdFind, &QPushButton::clicked, this, &frmAlbumChangDrive::cmdFind_Click);
  connect(Check2, &QCheckBox::clicked, this, &frmAlbumChangDrive::Check2_Click);
  connect(cmdpathFile, &QPushButton::clicked, this, &frmAlbumChangDrive::cmdpathFile_Click);
  connect(cmdSart, &QPushButton::clicked, this, &frmAlbumChangDrive::cmdSart_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmAlbumChangDrive::cmdCancle_Click);
  connect(grdFind->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { PlaceCheck2(); });
  // The heading scrolls with the list, and a vertical scroll bar narrows it.
  connect(grdFind->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceCheck2(); });
  // rangeChanged covers the vertical scroll bar appearing, which narrows the visible heading.
  connect(grdFind->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { PlaceCheck2(); });
  Form_Load();
}

void frmAlbumChangDrive::Form_Load() {
  setWindowTitle(core::ProgramTitle());
  core::LoadDataGrdEffect(*grdFind);
  Refill(cboGroupSong, AlbumRelocation::GetDataGroupSong(*busy_));
  // cboGroupSong was just emptied by Refill, so the genre list is asked for with an empty label.
  Refill(cboTypeSong, AlbumRelocation::GetDataTypeSong(cboGroupSong->currentText(), *busy_));
}

void frmAlbumChangDrive::cboGroupSong_Click() {
  core::Guard(kObject, QStringLiteral("cboGroupSong_Click"), [&] {
    // Choosing a label reloads the genre list, emptied of any earlier choice.
    const QString label = cboGroupSong->currentText();
    Refill(cboTypeSong, AlbumRelocation::GetDataTypeSong(label, *busy_));
  });
}

void frmAlbumChangDrive::cmdFind_Click() {
  grdFind->Clear();
  // The current texts are used as they stand, including text typed into the editable boxes.
  for (const AlbumDriveRow& album :
       AlbumRelocation::GetData(cboGroupSong->currentText(), cboTypeSong->currentText()))
    grdFind->AddRow({album.id, album.nameAlbum, album.pathFile});
}

void frmAlbumChangDrive::Check2_Click() {
  core::Guard(kObject, QStringLiteral("Check2_Click"), [&] {
    // TickAll sets every row's tick and returns the caption for the box; the new caption changes
    // its width, hence the placement that follows.
    Check2->setText(parts::TickAll(*grdFind, Check2->isChecked()));
    PlaceCheck2();
  });
}

void frmAlbumChangDrive::cmdpathFile_Click() {
  core::Guard(kObject, QStringLiteral("cmdpathFile_Click"), [&] {
    const QString chosen =
        platform::ui::BrowseForFolder(QStringLiteral("<<<<  ค้นหาไดว์  >>>>"), QStringLiteral("/"), this);
    // An empty result means the browse was cancelled, and the path box keeps its old text.
    if (chosen.isEmpty()) return;
    txtPathFile->setText(chosen);
    // The box ends up holding the path as modMain::chkPath returns it.
    txtPathFile->setText(modMain::chkPath(chosen));
  });
}

void frmAlbumChangDrive::cmdSart_Click() {
  const QString title = core::ProgramTitle();
  if (txtPathFile->text().trimmed().isEmpty()) {
    platform::ui::MsgBox(QStringLiteral("กรุณาเลือกไดว์"), platform::ui::vbOKOnly, title, this);
    // The browse runs, but the move does not; Start must be pressed again.
    cmdpathFile_Click();
    return;
  }
  // The ticked albums move in one transaction: another program holding the
  // library at its beginning or its end is answered once for all of them,
  // and Cancel leaves every album (and its row in the list) where it was.
  auto& db = core::Conn();
  bool anyTicked = false;
  // The scan stops at the first row whose check is 1.
  for (int row = 0; row < grdFind->ListCount() && !anyTicked; ++row) anyTicked = grdFind->CellCheck(row) == 1;
  // The transaction begins only when a row is ticked; if Begin fails, the click ends with nothing
  // changed.
  if (anyTicked && !core::Guard(kObject, QStringLiteral("cmdSart_Click"), [&] { db.Begin(); })) return;
  QList<QPair<int, QString>> moves;  // list row, new folder
  QStringList failed;
  bool abandoned = false;  // the transaction cannot be committed as it stands
  for (int row = 0; row < grdFind->ListCount() && !abandoned; ++row) {
    if (grdFind->CellCheck(row) != 1) continue;
    const QString id = grdFind->CellText(row, 1);
    const QString stored = grdFind->CellText(row, kFolderColumn);
    // The new folder is built from the row's stored folder, that folder's drive name and the
    // chosen path.
    const QString moved = RelocatedFolder(stored, platform::FileSystem::GetDriveName(stored), txtPathFile->text());
    if (AlbumRelocation::saveData(id, moved)) {
      moves.append({row, moved});
    } else {
      // A lock failure or a transaction that is no longer open stops the loop; any other failure
      // is listed and the next row is tried.
      abandoned = db.LastFailureWasLock() || !db.InTransaction();
      failed << id + QStringLiteral("  ") + grdFind->CellText(row, 2);
    }
  }
  // On an abandoned loop or a failed commit, everything rolls back and the method returns before
  // the grid changes, so rows stay ticked with their old folders and no message about the failures
  // is shown.
  if (anyTicked && (abandoned || !core::Guard(kObject, QStringLiteral("cmdSart_Click"), [&] { db.Commit(); }))) {
    core::Guard(kObject, QStringLiteral("cmdSart_Click"), [&] { db.Rollback(); });
    return;
  }
  // Rows change only after a successful commit: each moved row shows its new folder and is
  // unticked.
  for (const auto& [row, moved] : moves) {
    grdFind->SetCellText(row, kFolderColumn, moved);
    grdFind->SetCellCheck(row, 0);
  }
  const int relocated = int(moves.size());
  if (!failed.isEmpty())
    platform::ui::MsgBox(QStringLiteral("ไม่สามารถเปลี่ยนตำแหน่งอัลบั้มต่อไปนี้ได้ (ไม่พบอัลบั้มในฐานข้อมูล "
                                        "หรือบันทึกไม่สำเร็จ):\r\n") +
                             failed.join(QStringLiteral("\r\n")),
                         platform::ui::vbExclamation, title, this);
  // Example: three ticked, one failing without a lock gives the failure list and then the
  // completion message; nothing ticked gives only the prompt to select rows.
  if (relocated > 0)
    platform::ui::MsgBox(QStringLiteral("การเปลี่ยนไดว์เสร็จสมบูรณ์"), platform::ui::vbInformation, title, this);
  else if (failed.isEmpty())
    platform::ui::MsgBox(QStringLiteral("กรุณาเลือกรายการ"), platform::ui::vbOKOnly, title, this);
}

// Because of WA_DeleteOnClose, this also deletes the window.
void frmAlbumChangDrive::cmdCancle_Click() { close(); }

void frmAlbumChangDrive::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceCheck2();
}

// The box lies at the right end of the visible part of the ticked column's
// heading, wherever the list is scrolled; it hides while that heading is
// scrolled out of sight (too little of it shows to hold the box).
void frmAlbumChangDrive::PlaceCheck2() {
  QHeaderView* header = grdFind->horizontalHeader();
  Check2->adjustSize();
  // Clipped to 0 when the heading's start is scrolled off the left edge.
  const int left = std::max(0, header->sectionViewportPosition(kFolderColumn - 1));
  // For a section at -50 that is 120 wide in a 600 px header, left is 0 and right is 70.
  const int right = std::min(header->width(), header->sectionViewportPosition(kFolderColumn - 1) +
                                                  header->sectionSize(kFolderColumn - 1));
  // 8 px of margin is kept, so that example leaves 62 px of room.
  const int room = right - left - 8;
  // The box hides when the room is less than its own height.
  if (room < Check2->height()) {
    Check2->hide();
    return;
  }
  // The box is narrowed to the room, which can cut its caption.
  Check2->resize(std::min(Check2->width(), room), Check2->height());
  // The header only ever grows to fit the box; it is never shrunk back.
  if (header->minimumHeight() < Check2->height()) header->setMinimumHeight(Check2->height());
  // The box sits 4 px inside the right edge of the visible heading, centred vertically.
  Check2->move(right - Check2->width() - 4, (header->height() - Check2->height()) / 2);
  Check2->show();
}

}  // namespace manager
