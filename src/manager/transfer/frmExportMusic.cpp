// The export window itself: its controls and load, the search of the library
// and the export list.
#include "manager/transfer/frmExportMusic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <deque>
#include <optional>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/GridStyle.h"
#include "core/mConfig.h"
#include "manager/library/DialogParts.h"
#include "manager/transfer/ExportCopyRun.h"
#include "manager/transfer/ExportFileChecks.h"
#include "manager/transfer/ExportListRows.h"
#include "manager/transfer/ExportSongSearch.h"
#include "manager/transfer/ExportTargets.h"
#include "platform/basic/BasicError.h"
#include "platform/app/ProgramFolder.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/ListGridRows.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Slider.h"
#include "platform/window/Window.h"

namespace manager {

namespace {

const QString kObject = QStringLiteral("frmExportMusic");
using platform::window::TwipsRect;

const char* const kFieldCaptions[4] = {"เพลง", "อัลบั้ม", "ศิลปิน", "รหัส"};

// The search and the add-all fill let the window's events in every few
// milliseconds (or after this many rows, should rows ever be slow): a click
// is answered at once, while the list is not repainted for every row.
constexpr int kRowsPerYield = 4096;
constexpr qint64 kMsBetweenYields = 10;
// The search's caption follows its checks a few times a second.
constexpr qint64 kMsBetweenCaptions = 40;
// Songs the search reads ahead of the answers about their files.
constexpr std::size_t kSongsAhead = 8192;
// How long the search waits on this thread for those answers before it lets
// the window's events in again.
constexpr int kMsWaitingForChecks = 5;
// How long a stopped search still lists the songs it read before the stop
// (a file that never answers keeps its song and those after it out).
constexpr qint64 kMsFinishingAfterStop = 1000;

void SetupExportGrid(platform::widgets::ListGrid* grid) {
  grid->AddColumn(QStringLiteral("ลำดับ"), 45);
  grid->AddColumn(QStringLiteral("รหัส"), 70);
  grid->AddColumn(QStringLiteral("ชื่อเพลง"), 140);
  grid->AddColumn(QStringLiteral("ชื่อศิลปิน"), 110);
  grid->AddColumn(QStringLiteral("ขนาดไฟล์"), 70);
  grid->AddColumn(QString(), 300);
  grid->SetDragRows(true);
  // Numbers, codes and sizes whole at any list font, the size within the
  // list's width (title and artist give it room); the path past the right
  // edge, which the list scrolls sideways to.
  manager::parts::FitColumnsToTexts(*grid, {1, 2, 5}, nullptr, manager::parts::OtherColumns::WholeColumnsInView);
}

// The size cells of the rows (cell 5).
QStringList SizeCells(const platform::widgets::ListGrid& grid) {
  QStringList cells;
  cells.reserve(grid.ListCount());
  for (int row = 0; row < grid.ListCount(); ++row) cells << grid.CellText(row, 5);
  return cells;
}

}  // namespace

frmExportMusic::frmExportMusic(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(kObject);
  setWindowTitle(QStringLiteral("นำออกไฟล์"));
  setFont(QFont(QStringLiteral("Loma"), 9));
  setFixedSize(platform::window::TwipsToPixels(11115), platform::window::TwipsToPixels(8040));
  busy_ = new core::BusyLoop(this);
  BuildSearchPanel();
  BuildSidePanels();
  Form_Load();
}

frmExportMusic::~frmExportMusic() = default;

bool frmExportMusic::Busy() const { return busy_->Busy(); }

void frmExportMusic::BuildSearchPanel() {
  auto* GradientFrame1 = parts::Panel(this, QStringLiteral("เลือกรายการเพลงที่ต้องการคัดลอก"), 75, 105, 7125, 7725);
  lblFind = new QLabel(QStringLiteral("ค้นหา เพลง:"), GradientFrame1);
  lblFind->setObjectName(QStringLiteral("lblFind"));
  lblFind->setGeometry(TwipsRect(75, 330, 1170, 285));
  lblFind->setStyleSheet(QStringLiteral("font-weight: bold; background: transparent;"));
  const int lefts[4] = {1260, 1935, 2610, 3285};
  for (int i = 0; i < 4; ++i) {
    optFind2[i] = parts::Button(GradientFrame1, "optFind2", QString::fromUtf8(kFieldCaptions[i]), lefts[i], 300, 660, 300);
    optFind2[i]->setObjectName(QStringLiteral("optFind2(%1)").arg(i));
    connect(optFind2[i], &QPushButton::clicked, this, [this, i] { optFind2_Click(i); });
  }
  txtFind = new QLineEdit(GradientFrame1);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  txtFind->setGeometry(TwipsRect(1260, 630, 3870, 285));
  txtFind->setStyleSheet(QStringLiteral("background: white; color: #000080; font-weight: bold;"));
  txtFind->installEventFilter(this);
  cmdFind = parts::Button(GradientFrame1, "cmdFind", QStringLiteral("ค้นหา"), 5160, 540, 930, 405);
  isButton2 = parts::Button(GradientFrame1, "isButton2", QStringLiteral("ยกเลิก"), 6105, 540, 930, 405);
  grdList = new platform::widgets::ListGrid(GradientFrame1);
  grdList->setObjectName(QStringLiteral("grdList"));
  grdList->setGeometry(TwipsRect(45, 990, 6975, 2145));
  SetupExportGrid(grdList);

  auto* addFrame = new QWidget(GradientFrame1);
  addFrame->setGeometry(TwipsRect(45, 3150, 2400, 555));
  addFrame->setStyleSheet(QStringLiteral("background: #c0ffc0;"));
  cmdOk = parts::Button(addFrame, "cmdOk", QStringLiteral("เพิ่มรายการ"), 60, 75, 1110, 405);
  cmdAddAll = parts::Button(addFrame, "cmdAddAll", QStringLiteral("เพิ่มทั้งหมด"), 1215, 75, 1110, 405);
  auto* delFrame = new QWidget(GradientFrame1);
  delFrame->setGeometry(TwipsRect(2490, 3150, 2400, 555));
  delFrame->setStyleSheet(QStringLiteral("background: #ff8080;"));
  cmdDel = parts::Button(delFrame, "cmdDel", QStringLiteral("ลบรายการ"), 60, 75, 1110, 405);
  cmdDel->setStyleSheet(QStringLiteral("color: red;"));
  cmdDelall = parts::Button(delFrame, "cmdDelall", QStringLiteral("ลบทั้งหมด"), 1215, 75, 1110, 405);
  auto* fileFrame = new QWidget(GradientFrame1);
  fileFrame->setGeometry(TwipsRect(4920, 3150, 2100, 555));
  fileFrame->setStyleSheet(QStringLiteral("background: #ff8080;"));
  cmdSave = parts::Button(fileFrame, "cmdSave", QStringLiteral("บันทึก"), 60, 75, 960, 405);
  cmdSave->setStyleSheet(QStringLiteral("color: red;"));
  cmdLoad = parts::Button(fileFrame, "cmdLoad", QStringLiteral("Load"), 1080, 75, 960, 405);

  picShowFile = new QWidget(GradientFrame1);
  picShowFile->setObjectName(QStringLiteral("picShowFile"));
  picShowFile->setGeometry(TwipsRect(45, 3210, 6990, 495));
  picShowFile->setStyleSheet(QStringLiteral("background: #c0c0c0;"));
  pgShowFile = new QProgressBar(picShowFile);
  pgShowFile->setGeometry(TwipsRect(60, 90, 5640, 315));
  pgShowFile->setTextVisible(false);
  cmdShowFilecancle =
      parts::Button(picShowFile, "cmdShowFilecancle", QStringLiteral("ยกเลิก"), 5790, 60, 1110, 375);
  picShowFile->hide();

  grdMusic = new platform::widgets::ListGrid(GradientFrame1);
  grdMusic->setObjectName(QStringLiteral("grdMusic"));
  grdMusic->setGeometry(TwipsRect(45, 3795, 6990, 3855));
  SetupExportGrid(grdMusic);
  grdMusic->SetSortOnHeading(true);

  connect(cmdFind, &QPushButton::clicked, this, &frmExportMusic::cmdFind_Click);
  connect(isButton2, &QPushButton::clicked, this, &frmExportMusic::isButton2_Click);
  connect(cmdOk, &QPushButton::clicked, this, &frmExportMusic::cmdOk_Click);
  connect(cmdAddAll, &QPushButton::clicked, this, &frmExportMusic::cmdAddAll_Click);
  connect(cmdDel, &QPushButton::clicked, this, &frmExportMusic::cmdDel_Click);
  connect(cmdDelall, &QPushButton::clicked, this, &frmExportMusic::cmdDelall_Click);
  connect(cmdSave, &QPushButton::clicked, this, &frmExportMusic::cmdSave_Click);
  connect(cmdLoad, &QPushButton::clicked, this, &frmExportMusic::cmdLoad_Click);
  connect(cmdShowFilecancle, &QPushButton::clicked, this, &frmExportMusic::cmdShowFilecancle_Click);
  connect(grdList, &platform::widgets::ListGrid::ItemDblClick, this, [this] { grdList_DblClick(); });
  connect(grdMusic, &platform::widgets::ListGrid::ItemDblClick, this, [this] { ShowEdit(grdMusic->CurrentRow()); });
  connect(grdMusic, &platform::widgets::ListGrid::KeyUp, this, [this](QKeyEvent* e) {
    grdMusic_KeyUp(e->key() == Qt::Key_Space ? 32 : (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ? 13
                                                                                                              : 0);
  });
  connect(grdMusic, &platform::widgets::ListGrid::ColumnSorted, this, [this] { grdMusic_ColumnSorted(); });
  connect(grdMusic, &platform::widgets::ListGrid::DropList, this,
          [this](platform::widgets::ListGrid* source, int sourceRow, int index) {
            grdMusic_DropList(source, sourceRow, index);
          });
  // An export row dragged back over the search grid moves within the export list.
  connect(grdList, &platform::widgets::ListGrid::DropList, this,
          [this](platform::widgets::ListGrid* source, int sourceRow, int index) {
            if (source == grdMusic) grdMusic_DropList(source, sourceRow, qMin(index, grdMusic->ListCount()));
          });
}

void frmExportMusic::BuildSidePanels() {
  auto* GradientFrame4 = parts::Panel(this, QStringLiteral("หน้าต่างแสดงผล"), 7215, 90, 3825, 4065);
  MPshow = new QWidget(GradientFrame4);
  MPshow->setObjectName(QStringLiteral("MPshow"));
  MPshow->setGeometry(TwipsRect(105, 345, 3585, 3210));
  MPshow->setStyleSheet(QStringLiteral("background: black;"));
  MPshow->setAttribute(Qt::WA_StyledBackground);
  const int lefts[6] = {0, 105, 2280, 2760, 585, 3240};
  const char* const glyphs[6] = {"", "▶", "◀◀", "▶▶", "■", "▣"};
  const char* const tips[6] = {"", "เล่น / หยุดชั่วคราว", "เพลงก่อนหน้า", "เพลงถัดไป", "หยุด", "เต็มจอ"};
  for (int i = 1; i <= 5; ++i) {
    auto* button = new platform::widgets::PictureButton(GradientFrame4);
    button->setObjectName(QStringLiteral("cmdControl(%1)").arg(i));
    button->setGeometry(TwipsRect(lefts[i], 3600, 450, 345));
    button->setText(QString::fromUtf8(glyphs[i]));
    button->setToolTip(QString::fromUtf8(tips[i]));
    connect(button, &QAbstractButton::clicked, this, [this, i] { cmdControl_Click(i); });
    cmdControl[i] = button;
  }
  sldTime = new platform::widgets::Slider(Qt::Horizontal, GradientFrame4);
  sldTime->setObjectName(QStringLiteral("sldTime"));
  sldTime->setGeometry(TwipsRect(1065, 3600, 1185, 345));
  sldTime->setRange(0, 100);
  connect(sldTime, &platform::widgets::Slider::MouseUp, this, &frmExportMusic::sldTime_MouseUp);

  auto* GradientFrame2 = parts::Panel(this, QStringLiteral("ตำแหน่งไฟล์"), 7215, 4200, 3825, 1455);
  auto* jobLabel = new QLabel(QStringLiteral("ชื่องาน:"), GradientFrame2);
  jobLabel->setGeometry(TwipsRect(90, 390, 1200, 285));
  txtJob = new QLineEdit(GradientFrame2);
  txtJob->setObjectName(QStringLiteral("txtJob"));
  txtJob->setGeometry(TwipsRect(1230, 360, 1920, 315));
  cmdJob = parts::Button(GradientFrame2, "cmdJob", QStringLiteral("<--"), 3180, 360, 540, 315);
  auto* pathLabel = new QLabel(QStringLiteral("ตำแหน่งส่งออก:"), GradientFrame2);
  pathLabel->setGeometry(TwipsRect(90, 840, 1200, 285));
  txtPathFile = new QLineEdit(GradientFrame2);
  txtPathFile->setObjectName(QStringLiteral("txtPathFile"));
  txtPathFile->setGeometry(TwipsRect(1230, 810, 1920, 315));
  txtPathFile->setReadOnly(true);
  txtPathFile->setStyleSheet(QStringLiteral("background: #e0e0e0;"));
  cmdPathFile = parts::Button(GradientFrame2, "cmdPathFile", QStringLiteral("..."), 3180, 810, 540, 315);
  // The Thai captions run wider than the design's font: each whole, the
  // fields beside them narrowed from the left.
  parts::FitCaptions({jobLabel, pathLabel}, {txtJob, txtPathFile});

  auto* GradientFrame3 = parts::Panel(this, QStringLiteral("ข้อมูลไฟล์"), 7215, 5700, 3825, 1470);
  lblFileCount = new QLabel(QStringLiteral("จำนวนไฟล์:"), GradientFrame3);
  lblFileCount->setObjectName(QStringLiteral("lblFileCount"));
  lblFileCount->setGeometry(TwipsRect(90, 330, 3600, 255));
  lblSizeFile = new QLabel(QStringLiteral("ขนาดไฟล์:"), GradientFrame3);
  lblSizeFile->setObjectName(QStringLiteral("lblSizeFile"));
  lblSizeFile->setGeometry(TwipsRect(90, 600, 3600, 255));
  lblFileCopy = new QLabel(GradientFrame3);
  lblFileCopy->setObjectName(QStringLiteral("lblFileCopy"));
  lblFileCopy->setGeometry(TwipsRect(90, 870, 3600, 255));
  lblFileCopy->setAlignment(Qt::AlignCenter);
  pgCopy = new QProgressBar(GradientFrame3);
  pgCopy->setObjectName(QStringLiteral("pgCopy"));
  pgCopy->setGeometry(TwipsRect(90, 1140, 3600, 240));
  pgCopy->setTextVisible(false);

  cmdStart = parts::Button(this, "cmdStart", QStringLiteral("เริ่มคัดลอกไฟล์"), 7320, 7320, 1230, 555);
  isButton9 = parts::Button(this, "isButton9", QStringLiteral("ปิดหน้าต่าง"), 9630, 7305, 1230, 555);
  parts::FitButtonCaption(cmdStart);
  parts::FitButtonCaption(isButton9);

  connect(cmdJob, &QPushButton::clicked, this, &frmExportMusic::cmdJob_Click);
  connect(cmdPathFile, &QPushButton::clicked, this, &frmExportMusic::cmdpathFile_Click);
  connect(cmdStart, &QPushButton::clicked, this, &frmExportMusic::cmdStart_Click);
  connect(isButton9, &QPushButton::clicked, this, &frmExportMusic::isButton9_Click);
}

void frmExportMusic::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setCursor(Qt::WaitCursor);
    setWindowTitle(core::ProgramTitle());
    g_FindType = 1;
    g_V = 0;
    core::LoadDataGrdEffect(*grdList);
    core::LoadDataGrdEffect(*grdMusic);
    txtJob->setText(ExportJobName(clock()));
    QString folder = mConfig::read_ini(QStringLiteral("ExportFile"), QStringLiteral("pathFileExport"));
    if (folder.isEmpty()) folder = platform::ProgramFolder();
    txtPathFile->setText(folder);
    unsetCursor();
  });
}

bool frmExportMusic::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtFind) {
    if (event->type() == QEvent::MouseButtonPress) txtFind_Click();
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        txtFind_KeyPress(13);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// --- search --------------------------------------------------------------------

void frmExportMusic::cmdFind_Click() {
  core::Guard(kObject, QStringLiteral("cmdFind_Click"), [&] {
    const QString text = txtFind->text().trimmed();
    // Refused while the lists are being filled or a run goes on.
    if (text.isEmpty() || busy_->Busy()) return;
    GetGrdList(text, *grdList, g_FindType);
  });
}

void frmExportMusic::txtFind_KeyPress(int KeyAscii) {
  core::Guard(kObject, QStringLiteral("txtFind_KeyPress"), [&] {
    if (KeyAscii == 13) cmdFind_Click();
  });
}

void frmExportMusic::txtFind_Click() {
  core::Guard(kObject, QStringLiteral("txtFind_Click"), [&] { txtFind->clear(); });
}

void frmExportMusic::optFind2_Click(int Index) {
  core::Guard(kObject, QStringLiteral("optFind2_Click"), [&] {
    if (searching_) return;
    g_FindType = Index + 1;
    txtFind->clear();
    txtFind->setFocus();
    lblFind->setText(QStringLiteral("ค้นหา ") + optFind2[Index]->text() + QLatin1Char(':'));
  });
}

void frmExportMusic::isButton2_Click() {
  core::Guard(kObject, QStringLiteral("isButton2_Click"), [&] { g_V = -1; });
}

void frmExportMusic::isButton9_Click() {
  core::Guard(kObject, QStringLiteral("isButton9_Click"), [&] { close(); });
}

void frmExportMusic::SetSearchEnabled(bool on) {
  cmdFind->setEnabled(on);
  for (QPushButton* button : optFind2) button->setEnabled(on);
}

bool frmExportMusic::GetGrdList(const QString& text, platform::widgets::ListGrid& grid, int findType) {
  bool result = false;
  if (findType < 1 || findType > 4) return false;
  // A cancel pressed while no search ran must not stop this one.
  g_V = 0;
  core::BusyLoop::Scope running(*busy_);
  searching_ = true;
  SetSearchEnabled(false);
  const QString savedCaption = windowTitle();
  core::Guard(kObject, QStringLiteral("GetGrdList"), [&] {
    ExportSongSearch found(static_cast<ExportField>(findType), text);
    grid.Clear();
    // Nothing found (and not stopped): the caption was not touched.
    if (!ListFoundSongs(found, grid) && g_V != -1) return;
    setWindowTitle(savedCaption);
    g_V = 0;
    result = true;
  });
  searching_ = false;
  SetSearchEnabled(true);
  return result;
}

namespace {

// A song the search read whose file is being looked for.
struct FoundSong {
  QStringList cells;  // its export row, numbered once listed
  QString title;      // as stored, for the caption
};

}  // namespace

// The songs found read in order on this thread, a stretch of codes at a time
// (ExportSongSearch), their files looked for on another (ExportFileChecks),
// and those whose file is there listed in blocks as the answers come, the
// window's events let in every few milliseconds meanwhile. Ends early when the user stops the search or the
// window closes (the rows listed so far stay); raises as the listing fails.
// Returns whether the search found any song.
bool frmExportMusic::ListFoundSongs(ExportSongSearch& rs, platform::widgets::ListGrid& grid) {
  ExportFileChecks checks;
  std::deque<FoundSong> asked;
  QHash<QString, QString> folders;  // stored album folder -> the paths' beginning
  bool nullFolder = false;          // the statement's next song has no album folder
  bool anyFound = false;
  int n = 0;
  QString lastTitle;
  QElapsedTimer sinceCaption;
  sinceCaption.start();
  // Lists the songs answered so far (waiting at most waitMs for one), the caption following the last.
  const auto listAnswered = [&](int waitMs) {
    const std::vector<char> answers = checks.Answers(waitMs);
    if (answers.empty()) return;
    platform::widgets::ListGridRows rows(6, qsizetype(answers.size()));
    for (const char there : answers) {
      FoundSong& song = asked.front();
      if (there) {
        song.cells[0] = QString::number(++n);
        for (const QString& cell : song.cells) rows.Cell(cell);
      }
      lastTitle = std::move(song.title);
      asked.pop_front();
    }
    if (rows.Rows() > 0) grid.AddRows(std::move(rows));
    // The caption follows the checks; redrawn a few times a second, not per song.
    if (sinceCaption.elapsed() >= kMsBetweenCaptions) {
      setWindowTitle(QStringLiteral("กำลังตรวจสอบสถานะไฟล์  : ") + lastTitle + QStringLiteral(" ..."));
      sinceCaption.restart();
    }
  };
  core::BusyLoop::Pace pace(*busy_, kRowsPerYield, kMsBetweenYields);
  // Once the user stops the search, the songs read before it was stopped are
  // still listed as their answers come, for a moment at most.
  bool stopping = false;
  QElapsedTimer sinceStop;
  for (;;) {
    if (!stopping && !nullFolder && !rs.AtEnd() && asked.size() < kSongsAhead) {
      if (!rs.HasRow()) {
        rs.MoveNext();  // a stretch of codes without a match: the events may be due
      } else if (rs.IsNull(5)) {
        anyFound = nullFolder = true;
        continue;
      } else {
        anyFound = true;
        const QString stored = rs.Value(5).toString();
        auto known = folders.constFind(stored);
        if (known == folders.constEnd()) known = folders.insert(stored, ExportFileChecks::FolderOf(stored));
        const QString name = rs.Value(6).toString();
        checks.Ask(stored, name);
        asked.push_back({ExportListRow(0, rs.Value(0), rs.Value(1), rs.Value(3), rs.Value(4), *known + name),
                         rs.Value(1).toString()});
        rs.MoveNext();
      }
    } else if (asked.empty()) {
      break;
    } else {
      listAnswered(kMsWaitingForChecks);
    }
    if (stopping && sinceStop.elapsed() >= kMsFinishingAfterStop) return anyFound;
    if (pace.Due()) {
      listAnswered(0);
      if (!pace.Yield()) return anyFound;
      if (g_V == -1 && !stopping) {
        stopping = true;
        sinceStop.start();
      }
    }
  }
  if (nullFolder && !stopping) {
    if (!lastTitle.isNull())
      setWindowTitle(QStringLiteral("กำลังตรวจสอบสถานะไฟล์  : ") + lastTitle + QStringLiteral(" ..."));
    platform::Raise(platform::err::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
  }
  return anyFound;
}

QString frmExportMusic::GetPath(const QString& songId) { return ExportSongSearch::GetPath(songId); }

// --- export list ---------------------------------------------------------------

bool frmExportMusic::AlreadyListed(const QString& songId) const {
  for (int row = 0; row < grdMusic->ListCount(); ++row)
    if (grdMusic->CellText(row, 2) == songId) return true;
  return false;
}

void frmExportMusic::AddList() {
  core::Guard(kObject, QStringLiteral("AddList"), [&] {
    const int selected = grdList->SelectedRow();
    if (selected < 0) return;
    QStringList cells = grdList->RowCells(selected);
    if (AlreadyListed(cells.value(1))) return;
    cells[0] = QString::number(grdMusic->ListCount() + 1);
    grdMusic->AddRow(cells);
  });
}

void frmExportMusic::AddListLoop() {
  core::Guard(kObject, QStringLiteral("AddListLoop"), [&] {
    picShowFile->show();
    picShowFile->raise();
    core::BusyLoop::Scope running(*busy_);
    pgShowFile->setRange(0, grdList->ListCount());
    QSet<QString> listed;
    for (int row = 0; row < grdMusic->ListCount(); ++row) listed.insert(grdMusic->CellText(row, 2));
    // The rows are added a block at a time, each block before the window's
    // events are let in, so that the list and the bar are drawn once per block.
    std::optional<platform::widgets::ListGridRows> block;
    int lastAdded = -1;
    const auto addBlock = [&] {
      if (block && block->Rows() > 0) grdMusic->AddRows(std::move(*block));
      block.reset();
      if (lastAdded >= 0) pgShowFile->setValue(lastAdded);
    };
    core::BusyLoop::Pace pace(*busy_, kRowsPerYield, kMsBetweenYields);
    for (int row = 0; row < grdList->ListCount(); ++row) {
      if (pace.Due()) {
        addBlock();
        if (!pace.Yield() || g_CancelAdd == -1) break;
      }
      const QString id = grdList->CellText(row, 2);
      if (listed.contains(id)) continue;
      if (!block) block.emplace(6);
      block->Cell(QString::number(grdMusic->ListCount() + block->Rows() + 1));
      for (int column = 2; column <= 6; ++column) block->Cell(grdList->CellTextView(row, column));
      listed.insert(id);
      lastAdded = row;
    }
    addBlock();
    picShowFile->hide();
  });
}

void frmExportMusic::SortNum() {
  core::Guard(kObject, QStringLiteral("SortNum"), [&] {
    // Only the numbers that change are written: a list filled in order is
    // numbered already.
    for (int row = 0; row < grdMusic->ListCount(); ++row) {
      const QString number = QString::number(row + 1);
      if (grdMusic->CellTextView(row, 1) != number) grdMusic->SetCellText(row, 1, number);
    }
  });
}

QString frmExportMusic::SumSizeFile() const { return SumSizeCells(SizeCells(*grdMusic)); }

void frmExportMusic::VSizeFile() {
  core::Guard(kObject, QStringLiteral("VSizeFile"), [&] { lblSizeFile->setText(SizeLabelTextOfCells(SizeCells(*grdMusic))); });
}

void frmExportMusic::VCountFile() {
  core::Guard(kObject, QStringLiteral("VCountFile"), [&] { lblFileCount->setText(CountLabelText(grdMusic->ListCount())); });
}

void frmExportMusic::cmdOk_Click() {
  busy_->WhenIdle([this] {
    core::Guard(kObject, QStringLiteral("cmdOk_Click"), [&] {
      AddList();
      VSizeFile();
      VCountFile();
      SortNum();
    });
  });
}

void frmExportMusic::cmdAddAll_Click() {
  busy_->WhenIdle([this] {
    core::Guard(kObject, QStringLiteral("cmdAddAll_Click"), [&] {
      g_CancelAdd = 0;
      AddListLoop();
      VSizeFile();
      VCountFile();
      SortNum();
    });
  });
}

void frmExportMusic::cmdDel_Click() {
  busy_->WhenIdle([this] {
    core::Guard(kObject, QStringLiteral("cmdDel_Click"), [&] {
      const int selected = grdMusic->SelectedRow();
      if (selected >= 0) grdMusic->RemoveRow(selected);
      VSizeFile();
      VCountFile();
      SortNum();
    });
  });
}

void frmExportMusic::cmdDelall_Click() {
  busy_->WhenIdle([this] {
    core::Guard(kObject, QStringLiteral("cmdDelall_Click"), [&] {
      grdMusic->Clear();
      VSizeFile();
      VCountFile();
      SortNum();
    });
  });
}

void frmExportMusic::cmdShowFilecancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdShowFilecancle_Click"), [&] { g_CancelAdd = -1; });
}

void frmExportMusic::grdMusic_KeyUp(int KeyCode) {
  core::Guard(kObject, QStringLiteral("grdMusic_KeyUp"), [&] {
    if (KeyCode == 32 || KeyCode == 13) cmdOk_Click();
  });
}

void frmExportMusic::grdMusic_ColumnSorted() {
  core::Guard(kObject, QStringLiteral("grdMusic_ColumnSorted"), [&] { SortNum(); });
}

void frmExportMusic::grdMusic_DropList(platform::widgets::ListGrid* source, int sourceRow, int index) {
  // A row dropped during a search or fill is taken once it has ended.
  busy_->WhenIdle([=, this]() mutable {
    core::Guard(kObject, QStringLiteral("grdMusic_DropList"), [&] {
      if (source == grdMusic) {
        if (sourceRow < 0 || sourceRow >= grdMusic->ListCount()) return;
        const QStringList cells = grdMusic->RowCells(sourceRow);
        grdMusic->RemoveRow(sourceRow);
        if (index > sourceRow) --index;
        grdMusic->InsertRow(qBound(0, index, grdMusic->ListCount()), cells);
      } else if (source == grdList) {
        if (sourceRow < 0 || sourceRow >= grdList->ListCount()) return;
        const QStringList cells = grdList->RowCells(sourceRow);
        if (!AlreadyListed(cells.value(1))) grdMusic->InsertRow(qBound(0, index, grdMusic->ListCount()), cells);
      }
      SortNum();
      VCountFile();
      VSizeFile();
    });
  });
}

}  // namespace manager
