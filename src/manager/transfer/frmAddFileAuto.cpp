/*
 * Builds and runs the window that adds songs from a source folder to an album, keeping the files
 * in place or copying them to a target folder. The constructor lays out the panels, preview and
 * grid in twips turned into pixels; Form_Load then fills the album data, the split options and the
 * file list. Every way out goes through cmdCancle_Click, which closeEvent also calls. Small
 * controls ride on the grid's heading and are re-placed when it scrolls, resizes or moves.
 * running_ and unloading_ gate closing, and the album and song objects are made on first use and
 * dropped on unload.
 */
#include "manager/transfer/frmAddFileAuto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTimer>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/ModalShow.h"
#include "core/GridStyle.h"
#include "core/WindowHelpers.h"
#include "core/mConfig.h"
#include "core/modMain.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "manager/library/DialogParts.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFile_CutWord.h"
#include "media/modKara.h"
#include "platform/fso/Fso.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

namespace manager::transfer {

namespace {

// The window's object name, also the object name every core::Guard call here is given.
const QString kObject = QStringLiteral("frmAddFileAuto");
using platform::window::FromVbColor;
using platform::window::TwipsRect;
using platform::window::TwipsToPixels;

// A stored colour value turned by FromVbColor into the colour's CSS name, ready for a style sheet.
QString Css(qint64 vbColour) { return FromVbColor(vbColour).name(); }

// A push button at an absolute rectangle in its parent, with autoDefault switched off for every
// button made here.
QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QRect& rect) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(rect);
  button->setAutoDefault(false);
  return button;
}

// The boxed, centred label showing a chosen folder path, with the fixed background and text
// colours both folder panels share.
QLabel* FolderLabel(QWidget* parent, const char* name, const QRect& rect) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Box);
  label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }").arg(Css(8454016), Css(4210752)));
  return label;
}

QLabel* Caption(QWidget* parent, const QString& text, const QRect& rect) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(rect);
  return label;
}

// An editable combo box; NoInsert keeps confirmed typed text from being appended to its item list.
QComboBox* EditableCombo(QWidget* parent, const char* name, const QRect& rect) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setGeometry(rect);
  return box;
}

// The three state pictures of the grid: 1 playing, 2 idle, 3 paused.
QPixmap StatePicture(int state) {
  // Each picture starts transparent, so only the shape shows in the cell; any state other than 1
  // or 3 draws the grey dot.
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (state == 1) {
    painter.setBrush(QColor(0, 150, 0));
    painter.drawPolygon(QPolygon({QPoint(4, 2), QPoint(14, 8), QPoint(4, 14)}));
  } else if (state == 3) {
    painter.setBrush(QColor(230, 120, 0));
    painter.drawRect(4, 3, 3, 10);
    painter.drawRect(9, 3, 3, 10);
  } else {
    painter.setBrush(QColor(160, 160, 160));
    painter.drawEllipse(QPoint(8, 8), 3, 3);
  }
  return picture;
}

}  // namespace

// The target frame's caption: one wording when copy is true, another, ending in a space, when it
// is false.
QString RunCaption(bool copy) {
  return copy ? QStringLiteral("ปลายทาง   คัดลอกไฟล์ไปยังตำแหน่งใหม่") : QStringLiteral("ปลายทาง   จัดเก็บไฟล์ในตำแหน่งเดิม ");
}

// The window is obtained through the core::Forms registry rather than built directly.
frmAddFileAuto* frmAddFileAuto::Load() { return core::Forms::Load<frmAddFileAuto>(); }

frmAddFileAuto* frmAddFileAuto::IfLoaded() { return core::Forms::IfLoaded<frmAddFileAuto>(); }

// unloading_ is set first so that a cmdCancle_Click arriving during teardown returns at once. An
// instance the registry does not hold runs the same three steps itself, with deleteLater so that
// deletion waits for the event loop.
void frmAddFileAuto::Unload() {
  unloading_ = true;
  if (IfLoaded() == this) {
    core::Forms::Unload(QStringLiteral("frmAddFileAuto"));  // Form_Unload, hide, delete
  } else {
    Form_Unload();
    hide();
    deleteLater();
  }
}

// Only the title hint is asked for with CustomizeWindowHint, so the frame gets no close, minimise
// or maximise buttons. WA_DeleteOnClose stays off because every close is ignored and deletion
// happens in Unload.
frmAddFileAuto::frmAddFileAuto() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(kObject);
  setAttribute(Qt::WA_DeleteOnClose, false);
  busy_ = new core::BusyLoop(this);
  setFixedSize(TwipsRect(0, 0, 10380, 8010).size());
  setFont(QFont(QStringLiteral("Loma"), 9));
  setWindowTitle(QStringLiteral("เพิ่มเพลง"));
  BuildPanels();
  BuildPreview();
  BuildGrid();
}

frmAddFileAuto::~frmAddFileAuto() = default;

void frmAddFileAuto::BuildPanels() {
  GradientFrame5 = new QGroupBox(QStringLiteral("ต้นทาง  เรียกไฟล์ข้อมูลจาก"), this);
  GradientFrame5->setObjectName(QStringLiteral("GradientFrame5"));
  // Every geometry is given in twips and turned into pixels by TwipsRect, inside the fixed size
  // set in the constructor.
  GradientFrame5->setGeometry(TwipsRect(30, 45, 5370, 705));
  isButton3 = Button(GradientFrame5, "isButton3", QStringLiteral("..."), TwipsRect(45, 345, 495, 300));
  txtPathFile = FolderLabel(GradientFrame5, "txtPathFile", TwipsRect(555, 345, 3510, 285));
  cmdPathFile = Button(GradientFrame5, "cmdPathFile", QStringLiteral("<- เลือกตำแหน่ง"), TwipsRect(4095, 345, 1230, 300));
  cmdPathFile->setStyleSheet(QStringLiteral("background: %1; font-size: 8pt;").arg(Css(33023)));

  FramDis = new QGroupBox(QStringLiteral("ไปยังตำแหน่งเก็บไฟล์  โดยการ-[ คัดลอกไฟล์ ]-"), this);
  FramDis->setObjectName(QStringLiteral("FramDis"));
  FramDis->setGeometry(TwipsRect(30, 780, 5370, 705));
  cmdPath = Button(FramDis, "cmdPath", QStringLiteral("-->"), TwipsRect(45, 330, 495, 300));
  txtPathFileDis = FolderLabel(FramDis, "txtPathFileDis", TwipsRect(555, 345, 3495, 285));
  cmdPathFileDis = Button(FramDis, "cmdPathFileDis", QStringLiteral("<- เลือกตำแหน่ง"), TwipsRect(4080, 345, 1245, 300));
  cmdPathFileDis->setStyleSheet(QStringLiteral("background: %1; font-size: 8pt;").arg(Css(33023)));
  // The captions run wider than the design's font: whole, the folders beside them narrower.
  parts::FitButtonCaptionLeftward(cmdPathFile, txtPathFile);
  parts::FitButtonCaptionLeftward(cmdPathFileDis, txtPathFileDis);

  GradientFrame3 = new QGroupBox(QStringLiteral("ข้อมูลอัลบั้มเพลง"), this);
  GradientFrame3->setObjectName(QStringLiteral("GradientFrame3"));
  GradientFrame3->setGeometry(TwipsRect(30, 1530, 5370, 1500));
  QLabel* idCaption = Caption(GradientFrame3, QStringLiteral("รหัสอัลบั้ม:"), TwipsRect(60, 420, 980, 285));
  txtidAlbum = new QLabel(GradientFrame3);
  txtidAlbum->setObjectName(QStringLiteral("txtidAlbum"));
  txtidAlbum->setGeometry(TwipsRect(1050, 420, 1110, 285));
  txtidAlbum->setAlignment(Qt::AlignCenter);
  txtidAlbum->setFrameShape(QFrame::Box);
  QLabel* dateCaption = Caption(GradientFrame3, QStringLiteral("ว.ด.ป :"), TwipsRect(2700, 420, 700, 285));
  DtcurDate = new QDateTimeEdit(GradientFrame3);
  DtcurDate->setObjectName(QStringLiteral("DtcurDate"));
  DtcurDate->setGeometry(TwipsRect(3405, 420, 1920, 285));
  DtcurDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  DtcurDate->setCalendarPopup(true);
  QLabel* nameCaption = Caption(GradientFrame3, QStringLiteral("ชื่ออัลบั้ม:"), TwipsRect(60, 780, 980, 315));
  txtNameAlbum = EditableCombo(GradientFrame3, "txtNameAlbum", TwipsRect(1050, 780, 3780, 315));
  cdmRef = Button(GradientFrame3, "cdmRef", QStringLiteral("<--"), TwipsRect(4830, 795, 495, 300));
  QLabel* genreCaption = Caption(GradientFrame3, QStringLiteral("ประเภทเพลง:"), TwipsRect(60, 1110, 980, 315));
  cboTypeSong = EditableCombo(GradientFrame3, "cboTypeSong", TwipsRect(1050, 1110, 1920, 315));
  // Both classification boxes start with the text General, which stays until another is picked or
  // typed.
  cboTypeSong->setEditText(QStringLiteral("General"));
  QLabel* labelCaption = Caption(GradientFrame3, QStringLiteral("ค่าย:"), TwipsRect(2980, 1110, 420, 315));
  cboGroupSong = EditableCombo(GradientFrame3, "cboGroupSong", TwipsRect(3405, 1110, 1920, 315));
  cboGroupSong->setEditText(QStringLiteral("General"));
  // The Thai captions run wider than the design's font: each whole, the boxes
  // beside them narrowed from the left.
  const QList<QWidget*> albumFields{txtidAlbum, DtcurDate, txtNameAlbum, cboTypeSong, cboGroupSong};
  // FitCaptions runs once per caption group against the same five fields: the three left-hand
  // captions together, then the date caption alone, then the label caption alone.
  parts::FitCaptions({idCaption, nameCaption, genreCaption}, albumFields);
  parts::FitCaptions({dateCaption}, albumFields);
  parts::FitCaptions({labelCaption}, albumFields);

  GradientFrame1 = new QGroupBox(this);
  GradientFrame1->setObjectName(QStringLiteral("GradientFrame1"));
  GradientFrame1->setGeometry(TwipsRect(45, 3090, 3810, 990));
  chkCutWord = new QCheckBox(QStringLiteral(" แยกคอลัมน์จากชื่อไฟล์"), GradientFrame1);
  chkCutWord->setObjectName(QStringLiteral("chkCutWord"));
  chkCutWord->setGeometry(TwipsRect(60, 60, 2400, 285));
  QLabel* columnsCaption = Caption(GradientFrame1, QStringLiteral("ตำแหน่งคอลัมน์ :"), TwipsRect(60, 360, 1200, 285));
  cboCutWord = new QComboBox(GradientFrame1);
  cboCutWord->setObjectName(QStringLiteral("cboCutWord"));
  cboCutWord->setGeometry(TwipsRect(1260, 345, 2460, 300));
  QLabel* separatorCaption = Caption(GradientFrame1, QStringLiteral("ตัวคั่น :"), TwipsRect(60, 660, 1200, 285));
  cboChar = EditableCombo(GradientFrame1, "cboChar", TwipsRect(1260, 645, 1500, 300));
  isButton1 = Button(GradientFrame1, "isButton1", QStringLiteral("แยกคำ"), TwipsRect(2820, 645, 900, 300));
  // The column caption and the separator caption are fitted together against the two boxes beside
  // them.
  parts::FitCaptions({columnsCaption, separatorCaption}, {cboCutWord, cboChar});

  cmdOk = Button(this, "cmdOk", QStringLiteral("<---- เริ่มคัดลอก "), TwipsRect(3855, 3075, 1545, 1485));

  GradientFrame55 = new QGroupBox(this);
  GradientFrame55->setObjectName(QStringLiteral("GradientFrame55"));
  GradientFrame55->setGeometry(TwipsRect(45, 4095, 3810, 465));
  OptShowFile[0] = new QRadioButton(QStringLiteral("แสดงไฟล์ทั้งหมด"), GradientFrame55);
  OptShowFile[0]->setGeometry(TwipsRect(60, 90, 1800, 300));
  OptShowFile[1] = new QRadioButton(QStringLiteral("ไฟล์ที่ยังไม่ได้บันทึก"), GradientFrame55);
  OptShowFile[1]->setGeometry(TwipsRect(1900, 90, 1850, 300));
  // All files are shown at first; the two radio buttons exclude each other because both have
  // GradientFrame55 as parent.
  OptShowFile[0]->setChecked(true);
  for (int i = 0; i < 2; ++i) {
    OptShowFile[i]->setObjectName(QStringLiteral("OptShowFile(%1)").arg(i));
    // The lambda captures the index, so one handler serves both buttons and knows which was
    // clicked.
    connect(OptShowFile[i], &QRadioButton::clicked, this, [this, i] { OptShowFile_Click(i); });
  }

  connect(isButton3, &QPushButton::clicked, this, &frmAddFileAuto::isButton3_Click);
  connect(cmdPathFile, &QPushButton::clicked, this, &frmAddFileAuto::cmdpathFile_Click);
  connect(cmdPath, &QPushButton::clicked, this, &frmAddFileAuto::cmdPath_Click);
  connect(cmdPathFileDis, &QPushButton::clicked, this, &frmAddFileAuto::cmdPathFileDis_Click);
  connect(cdmRef, &QPushButton::clicked, this, &frmAddFileAuto::cdmRef_Click);
  // Every edit of the album name's text calls txtNameAlbum_Change; choosing an item from its list
  // calls txtNameAlbum_Click.
  connect(txtNameAlbum, &QComboBox::editTextChanged, this, [this] { txtNameAlbum_Change(); });
  connect(txtNameAlbum, qOverload<int>(&QComboBox::activated), this, [this] { txtNameAlbum_Click(); });
  // Typed keys reach the boxes' line edits.
  for (QComboBox* box : {txtNameAlbum, cboTypeSong, cboGroupSong}) box->lineEdit()->installEventFilter(this);
  connect(chkCutWord, &QCheckBox::clicked, this, &frmAddFileAuto::chkCutWord_Click);
  connect(isButton1, &QPushButton::clicked, this, &frmAddFileAuto::isButton1_Click);
  connect(cmdOk, &QPushButton::clicked, this, &frmAddFileAuto::cmdOK_Click);
}

void frmAddFileAuto::BuildGrid() {
  grdMusic = new platform::widgets::ListGrid(this);
  grdMusic->setObjectName(QStringLiteral("grdMusic"));
  grdMusic->setGeometry(TwipsRect(45, 4620, 10320, 2865));
  grdMusic->SetCheckBoxes(true);
  // Nine columns with design widths in pixels: tick, state, title, artist, original file name,
  // size, file location, start and stop.
  const std::pair<const char*, int> columns[] = {{"#", 22},          {"@", 25},         {"ชื่อเพลง", 165},
                                                 {"ชื่อศิลปิน", 130}, {"ชื่อไฟล์เดิม", 270}, {"ขนาดไฟล์", 75},
                                                 {"ตำแหน่งไฟล์", 75}, {"เวลาเริ่ม", 75},    {"เวลาหยุด", 75}};
  for (const auto& [caption, width] : columns) grdMusic->AddColumn(QString::fromUtf8(caption), width);
  // The pictures are registered under 1 to 3, the same numbers StatePicture draws.
  for (int state = 1; state <= 3; ++state) grdMusic->SetImage(state, StatePicture(state));
  // Rows can be dragged within the list; a drop arrives as DropList, handled below.
  grdMusic->SetDragRows(true);
  connect(grdMusic, &platform::widgets::ListGrid::DblClick, this, &frmAddFileAuto::grdMusic_DblClick);
  connect(grdMusic, &platform::widgets::ListGrid::ItemClick, this, &frmAddFileAuto::grdMusic_ItemClick);
  connect(grdMusic, &platform::widgets::ListGrid::KeyUp, this, [this] { grdMusic_KeyUp(); });
  connect(grdMusic, &platform::widgets::ListGrid::DropList, this,
          [this](platform::widgets::ListGrid* source, int sourceRow, int target) {
            // Drops from any other grid are ignored. For an own drop the dragged row is selected
            // first, because grdMusic_DropList moves the selected row.
            if (source != grdMusic) return;
            core::Guard(kObject, QStringLiteral("grdMusic_DropList"), [&] {
              grdMusic->SetSelectedRow(sourceRow);
              grdMusic_DropList(target);
            });
          });

  // Small controls over the heading row.
  QHeaderView* header = grdMusic->horizontalHeader();
  // Check2 is a child of the heading, so it paints over the tick column's heading and must move
  // whenever the sections move.
  Check2 = new QCheckBox(header);
  Check2->setObjectName(QStringLiteral("Check2"));
  Check2->setGeometry(4, 2, 18, 18);
  cmdSPName = Button(header, "cmdSPName", QStringLiteral("..."), QRect(0, 1, 22, 20));
  cmdSPSName = Button(header, "cmdSPSName", QStringLiteral("..."), QRect(0, 1, 22, 20));
  // The Refresh button is a child of the grid, not of the heading; PlaceHeadingControls puts it in
  // the heading's end area.
  isButton2 = Button(grdMusic, "isButton2", QStringLiteral("Refresh"), QRect(0, 1, 70, 20));
  isButton2->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(Css(16384), Css(65535)));
  // The fitting comes before the connections below, which re-place the controls each time section
  // sizes or geometries change.
  FitHeadingControls();
  connect(header, &QHeaderView::sectionResized, this, &frmAddFileAuto::PlaceHeadingControls);
  connect(header, &QHeaderView::geometriesChanged, this, &frmAddFileAuto::PlaceHeadingControls);
  header->installEventFilter(this);
  // The heading scrolls with the rows: the box and the "..." buttons go with it.
  connect(grdMusic->horizontalScrollBar(), &QScrollBar::valueChanged, this, &frmAddFileAuto::PlaceHeadingControls);
  // A zero-delay call places the controls once the event loop has laid out the heading and section
  // positions are known.
  QTimer::singleShot(0, this, &frmAddFileAuto::PlaceHeadingControls);
  connect(Check2, &QCheckBox::clicked, this, &frmAddFileAuto::Check2_Click);
  connect(cmdSPName, &QPushButton::clicked, this, &frmAddFileAuto::cmdSPName_Click);
  connect(cmdSPSName, &QPushButton::clicked, this, &frmAddFileAuto::cmdSPSName_Click);
  connect(isButton2, &QPushButton::clicked, this, &frmAddFileAuto::isButton2_Click);

  // Label16 and ProgressBar share the bottom strip; the bar starts hidden and runs from 0 to 100.
  Label16 = new QLabel(QStringLiteral("ดับเบิลคลิกที่คอลัมน์ ชื่อเพลง หรือ ชื่อศิลปิน เพื่อแก้ไขข้อมูล"), this);
  Label16->setObjectName(QStringLiteral("Label16"));
  Label16->setGeometry(TwipsRect(30, 7575, 9165, 300));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(TwipsRect(60, 7575, 9165, 300));
  ProgressBar->setRange(0, 100);
  ProgressBar->hide();
  // Its style sheet sets only the background; the click goes to cmdCancle_Click, as a
  // window-manager close does.
  cmdCancle = Button(this, "cmdCancle", QStringLiteral("ปิดหน้าต่าง"), TwipsRect(9285, 7530, 1065, 435));
  cmdCancle->setStyleSheet(QStringLiteral("background: %1;").arg(Css(33023)));
  connect(cmdCancle, &QPushButton::clicked, this, &frmAddFileAuto::cmdCancle_Click);
}

void frmAddFileAuto::FitHeadingControls() {
  // Every heading whole at the list's font, the columns at least as
  // designed (the list scrolls sideways); "#" at the tick column's right
  // end, past the box.
  grdMusic->SetCaptionAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  // The fitter keeps the other columns at their design widths; the indent moves column 1's heading
  // text past Check2's right edge.
  auto* fitter = new parts::ColumnFitter(*grdMusic, {}, nullptr, parts::OtherColumns::KeepDesignWidths);
  fitter->SetHeadingIndent(1, Check2->geometry().right() + 1);
  // End room equal to the Refresh button's width plus 4 pixels keeps that button off the last
  // heading.
  grdMusic->SetHeadingEndRoom(isButton2->width() + 4);
}

// sectionViewportPosition already subtracts the horizontal scroll, so a heading scrolled left
// gives negative positions.
void frmAddFileAuto::PlaceHeadingControls() {
  QHeaderView* header = grdMusic->horizontalHeader();
  const int tickStart = header->sectionViewportPosition(0);
  Check2->move(tickStart + 4, Check2->y());
  // Check2 hides once its left edge would fall left of the viewport: with the tick column at -10,
  // its x is -6 and it disappears.
  Check2->setVisible(tickStart + 4 >= 0);
  const int titleEnd = header->sectionViewportPosition(2) + header->sectionSize(2);
  const int artistEnd = header->sectionViewportPosition(3) + header->sectionSize(3);
  // Each dots button sits against the right end of its section, 1 pixel in: the title ends at
  // column 2 and the artist at column 3, counting from 0.
  cmdSPName->move(titleEnd - cmdSPName->width() - 1, 1);
  cmdSPSName->move(artistEnd - cmdSPSName->width() - 1, 1);
  const QRect end = grdMusic->HeadingEndRect();
  isButton2->move(end.right() - isButton2->width() - 1, end.top() + 1);
  // raise keeps the Refresh button painted above the heading, which is another child of the grid.
  isButton2->raise();
}

// Created on first use and released in Form_Unload, so a call after unload builds a fresh object.
library::clsAlbum& frmAddFileAuto::ObjAlbum() {
  if (!objAlbum_) objAlbum_ = std::make_unique<library::clsAlbum>();
  return *objAlbum_;
}

// The song object follows the same rule as ObjAlbum: made on first use, released in Form_Unload.
library::clsSong& frmAddFileAuto::OBJSong() {
  if (!objSong_) objSong_ = std::make_unique<library::clsSong>();
  return *objSong_;
}

// --- load and close ------------------------------------------------------------

void frmAddFileAuto::Form_Load() {
  // The numbered steps share one guard, so an exception in one step leaves the later steps unrun.
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    lblStart->clear();                                                        // 1
    lblStop->clear();
    // The transport's row number starts at 0; grdMusic_DropList keeps it on its row when rows
    // move.
    g_PlayRow = 0;                                                            // 2
    core::LoadDataGrdEffect(*grdMusic);                                       // 3
    Load_Album();                                                             // 4
    setWindowTitle(core::ProgramTitle());                                     // 5
    cboCutWord->clear();                                                      // 6
    // Index 0 puts the title first and index 1 the artist first, the two orders SplitFileName's
    // order argument tells apart.
    cboCutWord->addItems({QStringLiteral("ชื่อเพลง - ชื่อศิลปิน"), QStringLiteral("ชื่อศิลปิน - ชื่อเพลง")});
    cboCutWord->setCurrentIndex(0);
    cboChar->clear();
    // These are the labels simBlo turns into separator characters; a separator typed instead is
    // returned by simBlo unchanged.
    cboChar->addItems({QStringLiteral("ขีด (-)"), QStringLiteral("ขีดล่าง (_)"), QStringLiteral("อัฒภาค (;)"),
                       QStringLiteral("จุลภาค (,)"), QStringLiteral("จุด(.)"), QStringLiteral("ช่องว่าง")});
    cboChar->setCurrentIndex(0);
    LoadData();                                                               // 7
    SetPlayButton(1);                                                         // 8
    // The Refresh button calls File1_PathChange too, so the list is read the same way at load and
    // on refresh.
    File1_PathChange();                                                       // 9
    // The split panel's background follows the split tick box at load: one colour when ticked,
    // another when not.
    GradientFrame1->setStyleSheet(QStringLiteral("QGroupBox#GradientFrame1 { background: %1; }")
                                      .arg(Css(chkCutWord->isChecked() ? 8454016 : 14737632)));  // 10
    // Centres the window on the primary screen's available area; with no primary screen it keeps
    // its place.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  });
}

void frmAddFileAuto::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] {
    // Timer1 stops first; the album and song objects are then released, and ObjAlbum and OBJSong
    // would make new ones.
    Timer1->stop();
    objAlbum_.reset();
    objSong_.reset();
  });
}

void frmAddFileAuto::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] {
    // Returns at once while a run is in progress (SetRunning sets running_) or while the window is
    // already unloading.
    if (running_ || unloading_) return;
    // During a listing the window closes once the listing has stopped.
    if (busy_->Busy()) {
      close();
      return;
    }
    // Settings are written and the music closed while the window still exists, and the list window
    // is shown before this one unloads.
    WriteKey();                                                               // 1
    modKara::CloseMusic();                                                    // 2
    UnloadEditDialog();                                                       // 3
    if (auto* main = manager::frmEditList::IfLoaded()) main->show();          // 4
    Unload();                                                                 // 5
  });
}

void frmAddFileAuto::closeEvent(QCloseEvent* event) {
  // The window has no close box of its own; a close from the window manager
  // is the close button.
  event->ignore();
  // Every close is ignored here, so Qt never hides the window on its own; cmdCancle_Click decides
  // whether the window unloads.
  cmdCancle_Click();
}

void frmAddFileAuto::mousePressEvent(QMouseEvent* event) {
  // A left press on the window's own surface goes to core::MoveForm; the base handler still runs
  // for every button.
  if (event->button() == Qt::LeftButton) core::MoveForm(this);
  QWidget::mousePressEvent(event);
}

bool frmAddFileAuto::eventFilter(QObject* watched, QEvent* event) {
  // The null check covers events from the line edits filtered in BuildPanels, which run before
  // BuildGrid sets grdMusic.
  if (grdMusic && watched == grdMusic->horizontalHeader()) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::FontChange)
      PlaceHeadingControls();
  }
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeated releases are skipped, so a held key is handled once, when it is let go.
    if (!key->isAutoRepeat()) {
      for (QComboBox* box : {txtNameAlbum, cboTypeSong, cboGroupSong}) {
        if (watched == box->lineEdit()) {
          // position starts at 0 for every key; ScrollCombo takes it by reference, and what it
          // writes back is not kept.
          int position = 0;
          const platform::window::KeyCode code = platform::window::ToKeyCode(key);
          core::ScrollCombo(box, position, code.code, code.shift);
        }
      }
    }
  }
  // No event is consumed here: each one goes on to the base handler and its target.
  return QWidget::eventFilter(watched, event);
}

// --- grid ---------------------------------------------------------------------------

void frmAddFileAuto::grdMusic_DblClick() {
  core::Guard(kObject, QStringLiteral("grdMusic_DblClick"), [&] { cmdEdit_Click(); });
}

// A key release in the grid counts as a click on column 0 of the current row.
void frmAddFileAuto::grdMusic_KeyUp() { grdMusic_ItemClick(grdMusic->CurrentRow(), 0); }

void frmAddFileAuto::grdMusic_DropList(int target) {
  core::Guard(kObject, QStringLiteral("grdMusic_DropList"), [&] {
    const int from = grdMusic->SelectedRow();
    const int count = grdMusic->ListCount();
    // Nothing moves for an empty list or a selection outside it.
    if (from < 0 || from >= count || count == 0) return;
    // The target is clamped: a drop below the last row of a five-row list targets row 4.
    const int to = qBound(0, target, count - 1);
    // The row moves whole: its cells, tick and state picture, and the
    // preview's and the transport's row numbers follow the rows they name.
    const int previewed = PreviewedRow();
    // Maps an old row number to the new one. Moving row 1 to 4, rows 2 to 4 move up one, row 1
    // becomes 4, and rows 0 and 5 keep their numbers; a previewed row 3 becomes 2.
    const auto follow = [&](int row) {
      if (row == from) return to;
      if (from < row && row <= to) return row - 1;
      if (to <= row && row < from) return row + 1;
      return row;
    };
    grdMusic->MoveRow(from, to);
    // The preview's row is rewritten only when one is previewed, that is when PreviewedRow gives 0
    // or more.
    if (previewed >= 0) lblindexList->setText(QString::number(follow(previewed)));
    g_PlayRow = follow(g_PlayRow);
    // The moved row stays selected at its new place.
    grdMusic->SetSelectedRow(to);
  });
}

void frmAddFileAuto::isButton1_Click() {
  core::Guard(kObject, QStringLiteral("isButton1_Click"), [&] { ShowListFile(); });
}

void frmAddFileAuto::isButton2_Click() {
  core::Guard(kObject, QStringLiteral("isButton2_Click"), [&] { File1_PathChange(); });
}

void frmAddFileAuto::isButton3_Click() {
  core::Guard(kObject, QStringLiteral("isButton3_Click"), [&] {
    // The folder is the source label's text; nothing opens when it is empty or the folder no
    // longer exists.
    const QString folder = txtPathFile->text();
    if (folder.isEmpty() || !platform::fso().FolderExists(folder)) return;
    platform::shell::OpenFolder(modMain::chkPath(folder));
  });
}

// The column text tool over the grid, modal without owner; it unloads when it closes.
static void ShowColumnTool(int column) {
  // g_Col is set before ShowModal so the tool has its column when it shows; the close callback
  // unloads the tool through the registry.
  auto* tool = core::Forms::Load<frmAddFile_CutWord>();
  tool->g_Col = column;
  core::ShowModal(tool, nullptr, [] { core::Forms::Unload(QStringLiteral("frmAddFile_CutWord")); });
}

void frmAddFileAuto::cmdSPName_Click() {
  // The button at the title heading passes 3 as the tool's column; the one at the artist heading
  // passes 4.
  core::Guard(kObject, QStringLiteral("cmdSPName_Click"), [&] { ShowColumnTool(3); });
}

void frmAddFileAuto::cmdSPSName_Click() {
  core::Guard(kObject, QStringLiteral("cmdSPSName_Click"), [&] { ShowColumnTool(4); });
}

// running_ also makes cmdCancle_Click return at once. The start and close buttons and the three
// upper panels are disabled for the run, while the split options, grid and preview stay enabled.
void frmAddFileAuto::SetRunning(bool running) {
  running_ = running;
  for (QWidget* control : {static_cast<QWidget*>(cmdOk), static_cast<QWidget*>(cmdCancle),
                           static_cast<QWidget*>(GradientFrame5), static_cast<QWidget*>(FramDis),
                           static_cast<QWidget*>(GradientFrame3)})
    control->setEnabled(!running);
}

}  // namespace manager::transfer
