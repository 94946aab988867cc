// The main window itself: its controls, load and unload, the group buttons
// with their hover captions, the command panels and the panel commands.
#include "manager/library/frmEditList.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/GridStyle.h"
#include "core/ModalShow.h"
#include "core/WindowHelpers.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "manager/library/DialogParts.h"
#include "manager/library/ManagerArt.h"
#include "manager/transfer/frmAlbumChangDrive.h"
#include "manager/transfer/frmExportMusic.h"
#include "manager/library/frmDataBase.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/library/frmHotMusic.h"
#include "manager/library/frmRPTMusic.h"
#include "manager/library/frmchkBadFile.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "media/modKara.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/PictureButton.h"
#include "platform/window/Window.h"
#include "settings/frmSetPicVote.h"
#include "settings/frmSettingPic.h"
#include "core/ModalShow.h"
#include "manager/library/frmSettingGrd.h"
#include "settings/frmSettingGrd_Main.h"
#include "settings/frmSettingSound.h"

namespace manager {

namespace {

const QString kObject = QStringLiteral("frmEditList");
// The single main window; QPointer turns null when that window is destroyed, so Load and IfLoaded
// never return a deleted window.
QPointer<frmEditList> g_window;

using platform::window::FromVbColor;
using platform::window::TwipsRect;
using platform::window::TwipsToPixels;

QString ThaiFont() { return QStringLiteral("Loma"); }

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& rect, const QString& style,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(rect);
  label->setAlignment(align);
  label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(style));
  return label;
}

// Turns a VB-style colour number into a #rrggbb name for use in style sheets.
QString Colour(qint64 vbColour) { return FromVbColor(vbColour).name(); }

// Every group offers commands.
bool GroupOffered(int group) { return group >= 0 && group < frmEditList::kGroups; }

}  // namespace

// Frameless fixed-size window; the Build steps lay out the controls in twips, and busy_ is created
// last.
frmEditList::frmEditList() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName(kObject);
  setFixedSize(TwipsToPixels(11985), TwipsToPixels(8970));
  setFont(QFont(ThaiFont(), 9));
  // Mouse tracking delivers moves with no button pressed, which the caption restore in
  // mouseMoveEvent needs.
  setMouseTracking(true);
  setWindowIcon(QIcon(art::Tile(art::GroupGlyph(0), art::GroupColour(0), QSize(32, 32))));
  BuildTop();
  BuildSongSide();
  BuildAlbumSide();
  BuildPreview();
  BuildPanels();
  busy_ = new core::BusyLoop(this);
}

frmEditList::~frmEditList() = default;

// Creates the window only once; Form_Load runs just on creation, so a second Load returns the live
// window unchanged.
frmEditList* frmEditList::Load() {
  if (g_window) return g_window;
  g_window = new frmEditList();
  g_window->Form_Load();
  return g_window;
}

frmEditList* frmEditList::IfLoaded() { return g_window; }

// Created on first use; Form_Unload and unloadFrom reset both this and the song object.
library::clsAlbum& frmEditList::ObjAlbum() {
  if (!objAlbum_) objAlbum_ = std::make_unique<library::clsAlbum>();
  return *objAlbum_;
}

library::clsSong& frmEditList::OBJSong() {
  if (!objSong_) objSong_ = std::make_unique<library::clsSong>();
  return *objSong_;
}

QString frmEditList::GroupCaption(int group) {
  static const QString captions[kGroups] = {
      QStringLiteral("จัดการข้อมูลรายการเพลง"), QStringLiteral("จัดการรายการอัลบั้มเพลง"),
      QStringLiteral("เครื่องมืออรรถประโยชน์"),  QStringLiteral("พิมพ์เมนูและข้อมูลเพลง"),
      QStringLiteral("ตั้งค่าการทำงานของระบบ"),  QStringLiteral("ตั้งค่าระบบคาราโอเกะ")};
  // An index outside 0 to kGroups-1 gives an empty caption.
  return group >= 0 && group < kGroups ? captions[group] : QString();
}

// --- layout -----------------------------------------------------------------

void frmEditList::BuildTop() {
  // Left edges, in twips, of the six group buttons along the top bar.
  static const int lefts[kGroups] = {240, 810, 1425, 2085, 2715, 3255};
  for (int i = 0; i < kGroups; ++i) {
    auto* button = new platform::widgets::PictureButton(this);
    button->setObjectName(QStringLiteral("Mmenu(%1)").arg(i));
    button->setGeometry(TwipsRect(lefts[i], 180, 435, 360));
    const QSize size = button->size();
    // Three tiles of the group glyph: plain, darkened with QColor::darker(130), and one built with
    // Tile's last flag set.
    button->SetPictures(art::Tile(art::GroupGlyph(i), art::GroupColour(i), size),
                        art::Tile(art::GroupGlyph(i), art::GroupColour(i).darker(130), size),
                        art::Tile(art::GroupGlyph(i), art::GroupColour(i), size, true));
    button->setToolTip(GroupCaption(i));
    button->setMouseTracking(true);
    // A move over the button shows its caption and stays there: passed on to
    // the window it would put the remembered caption straight back.
    button->setAttribute(Qt::WA_NoMousePropagation);
    button->installEventFilter(this);
    // GroupOffered is true for every index 0 to kGroups-1, so all six buttons show.
    button->setVisible(GroupOffered(i));
    // Each click shows that group's command panel through Mmenu_Click.
    connect(button, &QAbstractButton::clicked, this, [this, i] { Mmenu_Click(i); });
    Mmenu[i] = button;
  }
  // Hovering over a group button sets this caption through Mmenu_MouseMove; Form_MouseMove puts
  // the remembered caption back.
  lblMmenu = MakeLabel(this, "lblMmenu", QStringLiteral("รายการเพลง"), TwipsRect(105, 570, 3390, 225),
                       QStringLiteral("color: %1; font-weight: bold; background: transparent;").arg(Colour(0xC00000)),
                       Qt::AlignCenter);

  ctButton1 = new platform::widgets::PictureButton(this);
  ctButton1->setObjectName(QStringLiteral("ctButton1"));
  ctButton1->setGeometry(TwipsRect(10845, 165, 390, 345));
  ctButton1->SetPictures(art::Tile(QStringLiteral("–"), QColor(0x3a, 0x6e, 0xa5), ctButton1->size()), {},
                         art::Tile(QStringLiteral("–"), QColor(0x3a, 0x6e, 0xa5), ctButton1->size(), true));
  ctButton1->setToolTip(QStringLiteral("ย่อหน้าต่าง"));
  connect(ctButton1, &QAbstractButton::clicked, this, &frmEditList::ctButton1_Click);

  MExit = new platform::widgets::PictureButton(this);
  MExit->setObjectName(QStringLiteral("MExit"));
  MExit->setGeometry(TwipsRect(11265, 165, 645, 345));
  MExit->SetPictures(art::Tile(QStringLiteral("✕"), QColor(0xc0, 0x30, 0x30), MExit->size()), {},
                     art::Tile(QStringLiteral("✕"), QColor(0xc0, 0x30, 0x30), MExit->size(), true));
  MExit->setToolTip(QStringLiteral("ออกจากโปรแกรม"));
  connect(MExit, &QAbstractButton::clicked, this, &frmEditList::MExit_Click);

  // Right-aligned text that Form_Load fills.
  Label9 = MakeLabel(this, "Label9", QString(), TwipsRect(10215, 540, 1650, 285),
                     QStringLiteral("color: %1; background: transparent;").arg(Colour(0x80FFFF)),
                     Qt::AlignRight | Qt::AlignVCenter);
}

void frmEditList::BuildSongSide() {
  jcTitleAlbum = MakeLabel(
      this, "jcTitleAlbum", QString(), TwipsRect(60, 810, 8100, 420),
      QStringLiteral("color: %1; border: 1px solid %2; padding-left: 6px;"
                     "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %3, stop:1 %4);")
          .arg(Colour(0xFFFFFF), Colour(0x000080), Colour(0x008000), Colour(0x00C000)));
  jcTitleAlbum->setFont(QFont(ThaiFont(), 10, QFont::Bold));

  grdList = new platform::widgets::ListGrid(this);
  grdList->setObjectName(QStringLiteral("grdList"));
  grdList->setGeometry(TwipsRect(60, 1200, 8100, 7215));
  const std::pair<const char*, int> columns[] = {{"ลำดับ", 45},   {"รหัส", 75},      {"ชื่อเพลง", 170},
                                                 {"ศิลปิน", 120}, {"ขนาดไฟล์", 80}, {"ชื่อไฟล์", 160},
                                                 {"ตำแหน่งไฟล์", 220}, {"เริ่ม", 60},   {"สิ้นสุด", 60}};
  for (const auto& [caption, width] : columns) grdList->AddColumn(QString::fromUtf8(caption), width);
  // Columns 4 and 5 carry the two row-mark images.
  grdList->SetImage(4, art::RowMark(true));
  grdList->SetImage(5, art::RowMark(false));
  // Row number, code, size and marks whole at any list font; the names and
  // paths keep their widths and the list scrolls sideways.
  parts::FitColumnsToTexts(*grdList, {1, 2, 5, 8, 9}, nullptr, parts::OtherColumns::KeepDesignWidths);

  const QString caption = QStringLiteral("color: %1; background: transparent;").arg(Colour(0x800000));
  const QString value = QStringLiteral("color: %1; background: transparent; font-weight: bold;").arg(Colour(0x0000C0));
  // The three pairs follow one another, each value wide enough for the
  // largest text it shows whole (9,999,999 songs, 9,999.99 Gb.): the Thai
  // captions run wider than the design's font.
  QFont valueFont = font();
  valueFont.setBold(true);
  const QFontMetrics metrics(valueFont);
  // The extra 6 px leaves room beyond the measured text.
  const int countWidth = metrics.horizontalAdvance(QStringLiteral("9,999,999 เพลง")) + 6;
  // The count is measured both with and without a thousands separator, and the wider result sets
  // the width.
  const int sizeWidth = qMax(metrics.horizontalAdvance(QStringLiteral("9,999.99 Gb.")),
                             metrics.horizontalAdvance(QStringLiteral("9999.99 Gb."))) + 6;
  int x = TwipsToPixels(150);
  auto pair = [&](const char* captionName, const QString& text, const char* valueName, int valueWidth) {
    // The caption starts at x with a placeholder width of 10; adjustSize then fits it to its text,
    // and the height is reset to the design height.
    QLabel* label = MakeLabel(this, captionName, text, QRect(x, TwipsToPixels(8535), 10, TwipsToPixels(285)), caption);
    label->adjustSize();
    label->resize(label->width(), TwipsToPixels(285));
    // QRect::right is left + width - 1, so the value starts 4 px after the caption's last pixel: x
    // 10 with a caption 100 wide gives right 109 and value left 113, and a value width of 80 makes
    // the next x 203.
    const int valueLeft = label->geometry().right() + 4;
    x = valueLeft + valueWidth + 10;
    return MakeLabel(this, valueName, QString(),
                     QRect(valueLeft, TwipsToPixels(8535), valueWidth, TwipsToPixels(285)), value);
  };
  lblnumCount = pair("Label5", QStringLiteral("จำนวนเพลงทั้งหมด:"), "lblnumCount", countWidth);
  lblSize = pair("Label6", QStringLiteral("พื้นที่เก็บไฟล์:"), "lblSize", sizeWidth);
  lblSizeAll = pair("Label3", QStringLiteral("พื้นที่ทั้งระบบ:"), "lblSizeAll", sizeWidth);
}

void frmEditList::BuildAlbumSide() {
  const QString white = QStringLiteral("color: white; background: transparent; font-weight: bold;");
  const QString onGreen = QStringLiteral("color: white; background: %1;").arg(Colour(0x008000));
  MakeLabel(this, "Label11", QStringLiteral("อัลบั้มเพลง"), TwipsRect(8700, 915, 2805, 375), white, Qt::AlignCenter)
      ->setFont(QFont(ThaiFont(), 11, QFont::Bold));
  QFont small(ThaiFont());
  small.setPixelSize(11);
  MakeLabel(this, "Label2", QStringLiteral("    ค้นหาจาก :"), TwipsRect(8220, 1275, 3645, 315), onGreen)->setFont(small);

  const QString buttonStyle =
      QStringLiteral("QPushButton { color: white; background: %1; border: 1px solid %2; border-radius: 3px; }"
                     "QPushButton:hover { background: %2; color: black; }")
          .arg(Colour(0x008000), Colour(0x00FF00));
  auto modeButton = [&](const char* name, const QString& text, int left) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(TwipsRect(left, 1260, 855, 300));
    button->setStyleSheet(buttonStyle);
    // NoFocus keeps the caret in txtFind when a mode button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(small);
    return button;
  };
  cmdFindName = modeButton("cmdFindName", QStringLiteral("อัลบั้ม"), 9240);
  cmdFindID = modeButton("cmdFindID", QStringLiteral("รหัส"), 10110);
  cmdFindArtis = modeButton("cmdFindArtis", QStringLiteral("ประเภท"), 10980);
  connect(cmdFindName, &QPushButton::clicked, this, &frmEditList::cmdFindName_Click);
  connect(cmdFindID, &QPushButton::clicked, this, &frmEditList::cmdFindID_Click);
  connect(cmdFindArtis, &QPushButton::clicked, this, &frmEditList::cmdFindArtis_Click);

  lblFind = MakeLabel(this, "lblFind", QStringLiteral("      ชื่ออัลบั้ม :"), TwipsRect(8220, 1575, 3645, 300), onGreen);
  lblFind->setFont(small);
  txtFind = new QLineEdit(this);
  txtFind->setObjectName(QStringLiteral("txtFind"));
  txtFind->setGeometry(TwipsRect(9240, 1560, 2595, 285));
  txtFind->setStyleSheet(QStringLiteral("QLineEdit { background: %1; font-weight: bold; }").arg(Colour(0xC0FFC0)));
  // Every edit of the search text reruns txtFind_Change.
  connect(txtFind, &QLineEdit::textChanged, this, &frmEditList::txtFind_Change);

  grdFind = new platform::widgets::ListGrid(this);
  grdFind->setObjectName(QStringLiteral("grdFind"));
  grdFind->setGeometry(TwipsRect(8235, 1875, 3630, 2895));
  grdFind->AddColumn(QStringLiteral("ลำดับ"), 40);
  grdFind->AddColumn(QStringLiteral("ชื่ออัลบั้ม"), 190);
  grdFind->AddColumn(QStringLiteral("ตำแหน่ง"), 200);
  // Two zero-width columns sit unseen in the grid; frmAlbum's getDataOption reads cell
  // kAlbumIdCell (6) of this grid as the album id.
  grdFind->AddColumn(QString(), 0);
  grdFind->AddColumn(QString(), 0);
  grdFind->AddColumn(QStringLiteral("รหัส"), 60);
  grdFind->SetImage(1, art::RowMark(true));
  grdFind->SetImage(2, art::RowMark(false));
  parts::FitColumnsToTexts(*grdFind, {1, 6}, nullptr, parts::OtherColumns::KeepDesignWidths);
  connect(grdFind, &platform::widgets::ListGrid::Click, this, &frmEditList::grdFind_Click);

  MakeLabel(this, "Label12", QStringLiteral("หน้าต่างแสดงผล"), TwipsRect(8295, 4905, 3465, 330), white, Qt::AlignCenter)
      ->setFont(QFont(ThaiFont(), 11, QFont::Bold));
  MPshow = new QWidget(this);
  MPshow->setObjectName(QStringLiteral("MPshow"));
  MPshow->setGeometry(TwipsRect(8235, 5280, 3600, 2565));
  MPshow->setStyleSheet(QStringLiteral("background: black;"));
  // Makes this plain QWidget paint its style-sheet background.
  MPshow->setAttribute(Qt::WA_StyledBackground);
  lblShowFile = MakeLabel(this, "lblShowFile", QString(), TwipsRect(8220, 7860, 3630, 285),
                          QStringLiteral("color: %1; background: transparent;").arg(Colour(0x80FFFF)));

  // The hidden holders of the search mode and of the current album.
  for (int i = 0; i < 3; ++i) {
    optFind[i] = new QRadioButton(this);
    optFind[i]->setObjectName(QStringLiteral("optFind(%1)").arg(i));
    // Hidden radio buttons keep the search mode; a click calls optFind_Click with the button's
    // index.
    optFind[i]->hide();
    connect(optFind[i], &QRadioButton::clicked, this, [this, i] { optFind_Click(i); });
  }
  // Mode 1 is the search mode the window starts in.
  optFind[1]->setChecked(true);
  // txtidAlbum and txtNameAlbum are never shown; frmAlbum's OK and Cancel write the chosen album
  // into them.
  txtidAlbum = new QLabel(this);
  txtidAlbum->setObjectName(QStringLiteral("txtidAlbum"));
  txtidAlbum->hide();
  txtNameAlbum = new QLineEdit(this);
  txtNameAlbum->setObjectName(QStringLiteral("txtNameAlbum"));
  txtNameAlbum->hide();
}

void frmEditList::BuildPanels() {
  // Object names of the six command panels, indexed by group.
  static const char* names[kGroups] = {"PicM1", "PicM2", "PicM3", "picM4", "PicM5", "PicM6"};
  for (int i = 0; i < kGroups; ++i) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(names[i]));
    // All the panels share one size and the one position that showTool gives them.
    panel->resize(TwipsToPixels(6315), TwipsToPixels(645));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, FromVbColor(0x80FFFF));
    panel->setPalette(palette);
    // Every panel starts hidden until Mmenu_Click shows one.
    panel->hide();
    panel->installEventFilter(this);
    // The reports panel does not drag the window: nothing pressed on it
    // reaches the window's own press handler.
    if (i == 3) panel->setAttribute(Qt::WA_NoMousePropagation);
    // The group icon in its grey rounded frame.
    auto* frame = new QLabel(panel);
    // A square the panel's height less 6 px, inset by 3 px; the glyph tile is 8 px smaller, so it
    // sits inside the 2 px border.
    frame->setGeometry(3, 3, panel->height() - 6, panel->height() - 6);
    frame->setStyleSheet(QStringLiteral("QLabel { border: 2px solid %1; border-radius: 6px; background: transparent; }")
                             .arg(Colour(0x808080)));
    frame->setPixmap(art::Tile(art::GroupGlyph(i), art::GroupColour(i), frame->size() - QSize(8, 8)));
    frame->setAlignment(Qt::AlignCenter);
    // Presses pass through the icon frame to the panel, whose event filter handles dragging.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    PicM[i] = panel;
  }
  // Slots are numbered left to right within a panel; the optional last argument is the index
  // handed to indexed handlers.
  AddPanelCommand(0, 0, QStringLiteral("M1"), QStringLiteral("เพิ่มเพลง"), QStringLiteral("+"), &frmEditList::M1_Click);
  AddPanelCommand(0, 1, QStringLiteral("M12"), QStringLiteral("แก้ไขเพลง"), QStringLiteral("✎"),
                  &frmEditList::M12_Click);
  AddPanelCommand(0, 2, QStringLiteral("M13"), QStringLiteral("ค้นหาเพลง"), QStringLiteral("⌕"),
                  &frmEditList::M13_Click, 0);
  AddPanelCommand(0, 3, QStringLiteral("M14"), QStringLiteral("ลบเพลง"), QStringLiteral("✖"),
                  &frmEditList::M14_Click);
  AddPanelCommand(1, 0, QStringLiteral("M2(1)"), QStringLiteral("แก้ไขอัลบั้ม"), QStringLiteral("✎"),
                  &frmEditList::M2_Click, 1);
  AddPanelCommand(1, 1, QStringLiteral("M2(3)"), QStringLiteral("ลบอัลบั้ม"), QStringLiteral("✖"),
                  &frmEditList::M2_Click, 3);
  AddPanelCommand(1, 2, QStringLiteral("M2(4)"), QStringLiteral("เปลี่ยนไดว์"), QStringLiteral("⇆"),
                  &frmEditList::M2_Click, 4);
  AddPanelCommand(2, 0, QStringLiteral("M3(0)"), QStringLiteral("นำไฟล์ออก"), QStringLiteral("⇪"),
                  &frmEditList::M3_Click, 0);
  AddPanelCommand(2, 1, QStringLiteral("M3(1)"), QStringLiteral("จัดอันดับเพลง"), QStringLiteral("★"),
                  &frmEditList::M3_Click, 1);
  AddPanelCommand(2, 2, QStringLiteral("M3(2)"), QStringLiteral("กรองไฟล์เสีย"), QStringLiteral("⚠"),
                  &frmEditList::M3_Click, 2);
  AddPanelCommand(2, 3, QStringLiteral("M3(3)"), QStringLiteral("เปลี่ยนชื่อไฟล์"), QStringLiteral("✎"),
                  &frmEditList::M3_Click, 3);
  for (int i = 0; i < 4; ++i)
    AddPanelCommand(3, i, QStringLiteral("M4(%1)").arg(i), QStringLiteral("เมนูแบบที่ %1").arg(i + 1),
                    QString::number(i + 1), &frmEditList::M4_Click, i);
  AddPanelCommand(4, 0, QStringLiteral("M5(0)"), QStringLiteral("รูปแบบตาราง"), QStringLiteral("▦"),
                  &frmEditList::M5_Click, 0);
  AddPanelCommand(4, 1, QStringLiteral("M5(1)"), QStringLiteral("ฐานข้อมูล"), QStringLiteral("⛁"),
                  &frmEditList::M5_Click, 1);
  AddPanelCommand(5, 0, QStringLiteral("M6(0)"), QStringLiteral("รูปแบบรายการ"), QStringLiteral("Aa"),
                  &frmEditList::M6_Click, 0);
  // Slot 3 of group 5 is added before slots 1 and 2; a button's position depends only on its slot,
  // not on the order of the calls.
  AddPanelCommand(5, 3, QStringLiteral("M6(2)"), QStringLiteral("ข้อมูลเสียง"), QStringLiteral("♬"),
                  &frmEditList::M6_Click, 2);
  AddPanelCommand(5, 1, QStringLiteral("M6(1)"), QStringLiteral("ภาพสไลด์"), QStringLiteral("▤"),
                  &frmEditList::M6_Click, 1);
  AddPanelCommand(5, 2, QStringLiteral("M6(3)"), QStringLiteral("พื้นหลังคะแนน"), QStringLiteral("▣"),
                  &frmEditList::M6_Click, 3);
}

void frmEditList::AddPanelCommand(int group, int slot, const QString& name, const QString& caption,
                                  const QString& glyph, void (frmEditList::*handler)(int), int index) {
  QWidget* panel = PicM[group];
  // Slot pitch in pixels; the slots start after the square icon frame plus 6 px.
  const int slotWidth = 84;
  const int left = panel->height() + 6 + slot * slotWidth;
  // The song and album groups get wider buttons (525 twips) than the other groups (420).
  const QSize size(TwipsToPixels(group < 2 ? 525 : 420), TwipsToPixels(405));
  auto* button = new platform::widgets::PictureButton(panel);
  button->setObjectName(name);
  // Centres the button in its slot: with a panel 43 px high, slot 2 starts at 43 + 6 + 168 = 217,
  // and a 35 px button sits at 217 + 24 = 241.
  button->setGeometry(left + (slotWidth - size.width()) / 2, 1, size.width(), size.height());
  button->SetPictures(art::Tile(glyph, art::GroupColour(group), size),
                      art::Tile(glyph, art::GroupColour(group).darker(130), size),
                      art::Tile(glyph, art::GroupColour(group), size, true));
  button->setToolTip(caption);
  // A null handler connects nothing; the no-argument overload relies on that and attaches its own
  // handler.
  if (handler) connect(button, &QAbstractButton::clicked, this, [this, handler, index] { (this->*handler)(index); });
  // The caption fills the slot width under the button and lets clicks pass through.
  auto* label = MakeLabel(panel, "", caption, QRect(left, size.height() + 1, slotWidth, panel->height() - size.height() - 1),
                          QStringLiteral("color: %1; background: transparent;").arg(Colour(0x404040)), Qt::AlignCenter);
  label->setObjectName(name + QStringLiteral("_caption"));
  label->setFont(QFont(ThaiFont(), 8));
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Buttons are kept by name for PanelCommand; a repeated name replaces the earlier entry.
  commands_.insert(name, button);
}

void frmEditList::AddPanelCommand(int group, int slot, const QString& name, const QString& caption,
                                  const QString& glyph, void (frmEditList::*handler)()) {
  AddPanelCommand(group, slot, name, caption, glyph, nullptr, 0);
  QAbstractButton* button = commands_.value(name);
  // Clears any connection from this button to the window before the no-argument handler is
  // connected, so one click calls it once.
  button->disconnect(this);
  connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
}

// Returns null for an unknown name.
QAbstractButton* frmEditList::PanelCommand(const QString& name) const { return commands_.value(name); }

// --- load and unload ----------------------------------------------------------

void frmEditList::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    // Both grids get their effect settings before any rows are filled.
    core::LoadDataGrdEffect(*grdList);                                               // 1
    core::LoadDataGrdEffect(*grdFind);
    setWindowTitle(core::ProgramTitle());                                            // 2
    Label9->setText(QStringLiteral("v1.011"));
    setInterface();                                                                  // 3
    // FindGetData fills grdFind from an empty search text; the first row, if there is one, is
    // opened so that the song list starts on an album.
    ObjAlbum().FindGetData(QString(), *grdFind, 0);                                  // 4
    if (grdFind->ListCount() > 0) OpenAlbumRow(0);                                   // 5
    SumFileSize();                                                                   // 6
    // Shows the songs panel and records its caption for the hover restore.
    Mmenu_Click(0);                                                                  // 7
    // Centres the window on the primary screen's available area; with no screen, the window stays
    // where it is.
    if (QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  });
}

void frmEditList::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] {
    objAlbum_.reset();
    objSong_.reset();
    unloadFrom();
  });
}

void frmEditList::unloadFrom() {
  core::Guard(kObject, QStringLiteral("unloadFrom"), [&] {
    // unloading_ stops re-entry: closeEvent, Form_Unload and MExit all reach this method, and the
    // close path calls back into it.
    if (unloading_) return;
    // The window's own close button during a run that yields: the close
    // waits for the run's end, as the title bar's does.
    if (busy_->Busy()) {
      // While busy, the call returns before unloading_ is set, so a later call can still unload.
      close();
      return;
    }
    unloading_ = true;
    ClosePreview();
    // The export window was shown without an owner, so it is closed here explicitly.
    if (exportWindow_) exportWindow_->close();
    core::Forms::Unload<frmEditList_FindData>();  // it lives hidden between openings
    objAlbum_.reset();
    objSong_.reset();
    hide();
    // g_window is cleared before Ended is emitted, so receivers see IfLoaded return null.
    if (g_window == this) g_window = nullptr;
    emit Ended();
    // deleteLater lets the current event finish before the window is destroyed.
    deleteLater();
  });
}

void frmEditList::closeEvent(QCloseEvent* event) {
  event->accept();
  // The event is accepted either way; the unload runs only when it is not already under way.
  if (!unloading_) Form_Unload();
}

void frmEditList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Shown again by the import (window or file copier) that hid it: what the
  // import added shows in the lists and totals.
  if (shownOnce_ && !event->spontaneous() && !unloading_) RefreshLibraryView();
  // The first show is not a return from an import, so only later shows refresh.
  shownOnce_ = true;
}

void frmEditList::MExit_Click() { unloadFrom(); }

void frmEditList::ctButton1_Click() {
  // Only minimizes the window; nothing is unloaded.
  core::Guard(kObject, QStringLiteral("ctButton1_Click"), [&] { showMinimized(); });
}

// --- group buttons, panels, drag -------------------------------------------------

void frmEditList::Mmenu_Click(int Index) {
  core::Guard(kObject, QStringLiteral("Mmenu_Click"), [&] {
    // An out-of-range index is ignored.
    if (Index < 0 || Index >= kGroups) return;
    // At click time the caption is the one that hovering set for this button, so it becomes the
    // caption restored when the mouse moves back onto the window.
    rememberedCaption_ = lblMmenu->text();
    showTool(PicM[Index]);
  });
}

void frmEditList::Mmenu_MouseMove(int Index) {
  core::Guard(kObject, QStringLiteral("Mmenu_MouseMove"), [&] {
    // Hovering over a group button shows that group's caption.
    if (Index >= 0 && Index < kGroups) lblMmenu->setText(GroupCaption(Index));
  });
}

void frmEditList::Form_MouseMove() {
  core::Guard(kObject, QStringLiteral("Form_MouseMove"), [&] { lblMmenu->setText(rememberedCaption_); });
}

void frmEditList::showTool(QWidget* panel) {
  core::Guard(kObject, QStringLiteral("showTool"), [&] {
    if (!panel) return;
    QPalette palette = panel->palette();
    // The background picture is built at the panel's size each time the panel is shown.
    palette.setBrush(QPalette::Window, QBrush(art::PanelBackground(panel->size())));
    panel->setPalette(palette);
    // Panels are not hidden when another one is shown; moving each to (282, 9) px and raising it
    // puts the chosen panel on top of the rest.
    panel->move(282, 9);
    panel->raise();
    panel->show();
  });
}

void frmEditList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The right-hand album side, in twips, which PaintWindowBackground paints apart from the rest of
  // the window.
  const QRect side = TwipsRect(8175, 60, 11985 - 8175 - 60, 8415 - 60);
  art::PaintWindowBackground(painter, rect(), side);
}

void frmEditList::mouseMoveEvent(QMouseEvent* event) {
  // Any move over the window body puts the remembered caption back.
  Form_MouseMove();
  QWidget::mouseMoveEvent(event);
}

void frmEditList::mousePressEvent(QMouseEvent* event) {
  // Only the left button drags the window.
  if (event->button() == Qt::LeftButton) core::MoveForm(this);
  QWidget::mousePressEvent(event);
}

bool frmEditList::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes an event handled here; all other events go to the base filter.
  if (watched == MPshow && event->type() == QEvent::MouseButtonDblClick) {
    MPshow_DblClick();
    return true;
  }
  if (watched == lblNumber && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    lblNumber_Click();
    return true;
  }
  for (int i = 0; i < kGroups; ++i) {
    // Enter and move events on a group button set the hover caption without being consumed.
    if (watched == Mmenu[i] && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove))
      Mmenu_MouseMove(i);
    // Every panel but the reports panel drags the window, once per press.
    if (watched == PicM[i] && i != 3 && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // The press is consumed, so no other handler acts on it.
      core::MoveForm(this);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- panel commands ------------------------------------------------------------

void frmEditList::ShowDialog(QWidget* dialog, std::function<void()> afterClose) {
  // The dialog is deleted when closed; it is shown modally with no owner, and afterClose runs once
  // it has closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  core::ShowModal(dialog, nullptr, std::move(afterClose));
}

void frmEditList::M1_Click() {
  core::Guard(kObject, QStringLiteral("M1_Click"), [&] {
    ClosePreview();
    // The main window hides while the import runs; showEvent refreshes the lists when the import
    // shows it again.
    hide();
    auto* import = transfer::frmAddFileAuto::Load();
    import->show();
    import->raise();
    import->activateWindow();
  });
}

// A maintenance dialog, loaded afresh and shown modally without an owner.
template <class Dialog>
void frmEditList::ShowForm(std::function<void()> afterClose) {
  // Any earlier instance is unloaded first, so each opening builds a fresh dialog that reads the
  // current state.
  core::Forms::Unload<Dialog>();
  core::ShowModal(core::Forms::Load<Dialog>(), nullptr, std::move(afterClose));
}

std::function<void()> frmEditList::RefreshWhenClosed() {
  // QPointer lets the callback do nothing when the window has been destroyed in the meantime; an
  // unloading window is skipped as well.
  QPointer<frmEditList> self(this);
  return [self] {
    if (self && !self->unloading_) self->RefreshLibraryView();
  };
}

void frmEditList::M13_Click(int) {
  core::Guard(kObject, QStringLiteral("M13_Click"), [&] {
    ClosePreview();
    // The find window stays loaded and hidden between openings; unloadFrom unloads it.
    frmEditList_FindData* find = frmEditList_FindData::Load();
    core::LoadDataGrdEffect(*find->grdMusic);
    core::ShowModal(find, nullptr, RefreshWhenClosed());
  });
}

void frmEditList::M2_Click(int Index) {
  core::Guard(kObject, QStringLiteral("M2_Click"), [&] {
    ClosePreview();
    // Index 1 edits the album through grdFind_DblClick, 3 deletes all albums and 4 opens the
    // drive-change dialog; any other index does nothing.
    if (Index == 1) grdFind_DblClick();
    if (Index == 3) DelAllAlbum();
    if (Index == 4) {
      // The album list shows the new folders once the dialog has closed.
      auto* dialog = new frmAlbumChangDrive(nullptr);
      // destroyed fires after WA_DeleteOnClose deletes the dialog, so the album search reruns at
      // that point.
      connect(dialog, &QObject::destroyed, this, [this] { txtFind_Change(); });
      ShowDialog(dialog);
    }
  });
}

void frmEditList::M3_Click(int Index) {
  core::Guard(kObject, QStringLiteral("M3_Click"), [&] {
    ClosePreview();
    if (Index == 1) ShowForm<frmHotMusic>(RefreshWhenClosed());
    if (Index == 2) ShowForm<frmchkBadFile>(RefreshWhenClosed());
    if (Index == 3) ReplaceFile();
    if (Index == 0) {
      // Kept in exportWindow_ so that unloadFrom can close the window if it is still open.
      exportWindow_ = new frmExportMusic(nullptr);
      // Its row edit may have changed songs of the open album.
      ShowDialog(exportWindow_, RefreshWhenClosed());
    }
  });
}

void frmEditList::M4_Click(int Index) {
  core::Guard(kObject, QStringLiteral("M4_Click"), [&] {
    ClosePreview();
    if (Index < 0 || Index >= 4) return;
    // g_Choie is set before ShowForm creates the report window, mapping panel index 0 to 3 onto
    // report choice 1 to 4.
    frmRPTMusic::g_Choie = Index + 1;
    ShowForm<frmRPTMusic>();
  });
}

void frmEditList::M5_Click(int Index) {
  core::Guard(kObject, QStringLiteral("M5_Click"), [&] {
    ClosePreview();
    // Only the grid settings dialog gets this window as its owner; the other settings dialogs open
    // without one.
    if (Index == 0) ShowDialog(new frmSettingGrd(this));
    if (Index == 1) ShowForm<frmDataBase>();
  });
}

void frmEditList::M6_Click(int Index) {
  core::Guard(kObject, QStringLiteral("M6_Click"), [&] {
    ClosePreview();
    if (Index == 1) ShowDialog(new settings::frmSettingPic(nullptr));
    if (Index == 0) ShowDialog(new settings::frmSettingGrd_Main(nullptr));
    if (Index == 2) ShowDialog(new settings::frmSettingSound(nullptr));
    if (Index == 3) ShowDialog(new settings::frmSetPicVote(nullptr));
  });
}

}  // namespace manager
