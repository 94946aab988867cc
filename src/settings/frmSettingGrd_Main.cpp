/*
 * Builds the two-frame appearance dialog and keeps its controls, its sample labels and config.ini
 * in step. The constructor lays out each frame from a FontControls group, sample labels and colour
 * swatches, wires their signals to the handlers, centres the dialog and calls Form_Load. Form_Load
 * picks a starting face in both face lists and then loads each frame through LoadLeft or
 * LoadRight, which read a section key by key and push each value into that frame's controls and
 * samples. Each handler first updates the frame's display and then writes the one changed key with
 * mConfig::write_ini; the default buttons reload a frame from its _Default section.
 */
#include "settings/frmSettingGrd_Main.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/window/Window.h"
#include "settings/ColourSwatch.h"
#include "settings/DialogControls.h"
#include "settings/FontControls.h"
#include "settings/FontList.h"
#include "settings/GradientFrame.h"

namespace settings {

namespace {

using platform::window::TwipsRect;

// Object name passed to core::Guard together with each routine's name; it is also the dialog's
// objectName.
const QString kObject = QStringLiteral("frmSettingGrd_Main");
// Section of the left frame; kRight is that of the right frame. Appending kDefault gives the
// shipped default section, e.g. settingGrid_Main_Default.
const QString kLeft = QStringLiteral("settingGrid_Main");
const QString kRight = QStringLiteral("settingGrid_Main2");
const QString kDefault = QStringLiteral("_Default");

// A sample: grey, single border, centred text in the design face, 18 bold.
QLabel* Sample(QWidget* frame, const char* name, const QString& text, const QRect& rect) {
  // The label is parented to the frame, so the frame owns it and deletes it with itself.
  auto* label = new QLabel(text, frame);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(rect);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameShape(QFrame::Box);
  // Without autoFillBackground the Window colour set below would not be painted behind the text.
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, platform::window::FromVbColor(0x808080));
  label->setPalette(palette);
  QFont font(kDesignFace, 18);
  font.setBold(true);
  label->setFont(font);
  return label;
}

// Changes only the text colour of a sample and keeps the grey background that Sample set; number
// is the colour as stored in config.ini, turned into a QColor by FromVbColor.
void SetTextColour(QLabel* label, qint64 number) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, platform::window::FromVbColor(number));
  label->setPalette(palette);
}

}  // namespace

frmSettingGrd_Main::frmSettingGrd_Main(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(kObject);
  setFont(QFont(kDesignFace, 9));
  // The size is given in twips and turned into pixels by TwipsRect, like every geometry in this
  // dialog.
  setFixedSize(TwipsRect(0, 0, 5550, 5400).size());

  QFrame* leftFrame = MakeGradientFrame(this, QStringLiteral("คิวเพลง / เพลงยอดนิยม"), TwipsRect(120, 150, 2655, 4545));
  lblShow = Sample(leftFrame, "lblShow", QStringLiteral("ทดสอบ"), TwipsRect(75, 375, 2445, 915));
  // The group sits at (75, 1290) inside the frame and applies face, size and styles to the samples
  // in the last argument: one sample on the left, two on the right.
  left = new FontControls(leftFrame, {75, 1290}, QString(), QStringLiteral("Label1"), {lblShow});
  settings::CaptionAt(leftFrame, QStringLiteral("สีตัวอักษรรายการ :"), 75, 3270, 1680);
  cmdForeColor = settings::SwatchAt(leftFrame, "cmdForeColor", 1770, 3255);
  cmdSetDefault = settings::ButtonAt(leftFrame, "cmdSetDefault", QStringLiteral("รูปแบบเดิม"), TwipsRect(1260, 3915, 1305, 525));

  QFrame* rightFrame = MakeGradientFrame(this, QStringLiteral("ค้นหาเพลง"), TwipsRect(2850, 150, 2655, 4545));
  lblShow2 = Sample(rightFrame, "lblShow2", QStringLiteral("ท"), TwipsRect(75, 375, 1200, 900));
  lblShow4 = Sample(rightFrame, "lblShow4", QStringLiteral("ท"), TwipsRect(1320, 375, 1200, 900));
  right = new FontControls(rightFrame, {75, 1290}, QStringLiteral("2"), QStringLiteral("Label7"), {lblShow2, lblShow4});
  settings::CaptionAt(rightFrame, QStringLiteral("สีตัวอักษรค้นหา :"), 75, 3270, 1680);
  cmdForeColor2 = settings::SwatchAt(rightFrame, "cmdForeColor2", 1770, 3270);
  settings::CaptionAt(rightFrame, QStringLiteral("สีตัวอักษรรายการ :"), 75, 3570, 1680);
  cmdHcolor2 = settings::SwatchAt(rightFrame, "cmdHcolor2", 1770, 3570);
  cmdSetDefault2 = settings::ButtonAt(rightFrame, "cmdSetDefault2", QStringLiteral("รูปแบบเดิม"), TwipsRect(1260, 3915, 1305, 525));

  cmdCancle = settings::ButtonAt(this, "cmdCancle", QStringLiteral("ปิด"), TwipsRect(4515, 4785, 975, 525));

  // FontControls only reports the user's choice; these handlers show it and store it. Each frame
  // has its own handler, so each writes only to its own section.
  connect(left, &FontControls::FaceChosen, this, &frmSettingGrd_Main::cboFontsScreen_Click);
  connect(right, &FontControls::FaceChosen, this, &frmSettingGrd_Main::cboFontsScreen2_Click);
  connect(left, &FontControls::StyleClicked, this, &frmSettingGrd_Main::chkStyle_Click);
  connect(right, &FontControls::StyleClicked, this, &frmSettingGrd_Main::chkStyle2_Click);
  connect(left, &FontControls::SizeChosen, this, &frmSettingGrd_Main::hsbFontSize_Change);
  connect(right, &FontControls::SizeChosen, this, &frmSettingGrd_Main::hsbFontSize2_Change);
  connect(cmdForeColor, &QPushButton::clicked, this, &frmSettingGrd_Main::cmdForeColor_Click);
  connect(cmdForeColor2, &QPushButton::clicked, this, &frmSettingGrd_Main::cmdForeColor2_Click);
  connect(cmdHcolor2, &QPushButton::clicked, this, &frmSettingGrd_Main::cmdHcolor2_Click);
  connect(cmdSetDefault, &QPushButton::clicked, this, &frmSettingGrd_Main::cmdSetDefault_Click);
  connect(cmdSetDefault2, &QPushButton::clicked, this, &frmSettingGrd_Main::cmdSetDefault2_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmSettingGrd_Main::cmdCancle_Click);

  // Centres on the primary screen; with no screen the dialog keeps its default position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  // Called last so every control and connection exists before any value is loaded.
  Form_Load();
}

frmSettingGrd_Main::~frmSettingGrd_Main() = default;

void frmSettingGrd_Main::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] { setWindowTitle(core::ProgramTitle()); });
  // The lists were filled when they were built. They start on the stand-in of
  // "MS Sans Serif"; a machine without it still loads both frames.
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    // The starting face is picked before LoadData and LoadData2, which then apply the stored
    // settings on top of it.
    SelectFace(*left->cboFontsScreen, QStringLiteral("MS Sans Serif"));
    SelectFace(*right->cboFontsScreen, QStringLiteral("MS Sans Serif"));
  });
  // The two loads read different sections and touch different controls, so neither changes what
  // the other sets.
  LoadData();
  LoadData2();
}

// --- loading and restoring ---------------------------------------------------

void frmSettingGrd_Main::LoadLeft(const QString& from, const QString& to) {
  // Reads the section named by from, key by key: the style flags in FontControls order, then
  // FontSize, fontname and ForeColor. to is empty when showing what is stored, and names the live
  // section when a _Default section is restored; LoadKey gets it with every key.
  for (int style = 0; style < FontControls::kStyles; ++style)
    LoadKey(from, to, FontControls::KeyOf(style), [&](const QString& t) { left->LoadStyle(style, t); });
  LoadKey(from, to, QStringLiteral("FontSize"), [&](const QString& t) { left->LoadSize(t); });
  LoadKey(from, to, QStringLiteral("fontname"), [&](const QString& t) { left->LoadFace(t); });
  LoadKey(from, to, QStringLiteral("ForeColor"), [&](const QString& t) {
    // ForeColor goes to both the sample's text and the swatch, so the swatch always shows the
    // colour the sample uses.
    SetTextColour(lblShow, ColourNumber(t));
    cmdForeColor->SetColour(ColourNumber(t));
  });
}

// Same as LoadLeft for the right frame: ForeColor goes to lblShow2 and cmdForeColor2, and the
// extra HeaderForeColor key goes to lblShow4 and cmdHcolor2.
void frmSettingGrd_Main::LoadRight(const QString& from, const QString& to) {
  for (int style = 0; style < FontControls::kStyles; ++style)
    LoadKey(from, to, FontControls::KeyOf(style), [&](const QString& t) { right->LoadStyle(style, t); });
  LoadKey(from, to, QStringLiteral("FontSize"), [&](const QString& t) { right->LoadSize(t); });
  LoadKey(from, to, QStringLiteral("fontname"), [&](const QString& t) { right->LoadFace(t); });
  LoadKey(from, to, QStringLiteral("ForeColor"), [&](const QString& t) {
    SetTextColour(lblShow2, ColourNumber(t));
    cmdForeColor2->SetColour(ColourNumber(t));
  });
  LoadKey(from, to, QStringLiteral("HeaderForeColor"), [&](const QString& t) {
    SetTextColour(lblShow4, ColourNumber(t));
    cmdHcolor2->SetColour(ColourNumber(t));
  });
}

void frmSettingGrd_Main::LoadData() {
  // Empty to: only shows settingGrid_Main as stored.
  core::Guard(kObject, QStringLiteral("LoadData"), [&] { LoadLeft(kLeft, QString()); });
}

void frmSettingGrd_Main::settingGrid_Main_Default() {
  // Reads settingGrid_Main_Default with settingGrid_Main as to, so the frame shows the shipped
  // values and LoadKey is given the live section to put them in.
  core::Guard(kObject, QStringLiteral("settingGrid_Main_Default"), [&] { LoadLeft(kLeft + kDefault, kLeft); });
}

void frmSettingGrd_Main::LoadData2() {
  core::Guard(kObject, QStringLiteral("LoadData2"), [&] { LoadRight(kRight, QString()); });
}

void frmSettingGrd_Main::settingGrid_Main2_Default() {
  core::Guard(kObject, QStringLiteral("settingGrid_Main2_Default"), [&] { LoadRight(kRight + kDefault, kRight); });
}

// --- the user's choices ----------------------------------------------------------

void frmSettingGrd_Main::cboFontsScreen_Click(const QString& face) {
  core::Guard(kObject, QStringLiteral("cboFontsScreen_Click"), [&] {
    // Shows the face first and then stores it under fontname of settingGrid_Main; every handler
    // below follows the same show-then-write order.
    left->ShowFace(face);
    mConfig::write_ini(kLeft, QStringLiteral("fontname"), face);
  });
}

void frmSettingGrd_Main::cboFontsScreen2_Click(const QString& face) {
  core::Guard(kObject, QStringLiteral("cboFontsScreen2_Click"), [&] {
    right->ShowFace(face);
    mConfig::write_ini(kRight, QStringLiteral("fontname"), face);
  });
}

void frmSettingGrd_Main::chkStyle_Click(int style, bool on) {
  const QString key = FontControls::KeyOf(style);
  // The routine name for Guard is built from the key, e.g. key "Bold" gives "chkBold_Click" here
  // and "chkBold2_Click" in the right frame's handler.
  core::Guard(kObject, QStringLiteral("chk") + key + QStringLiteral("_Click"), [&] {
    left->ShowStyle(style, on);
    // Styles are stored as "1" for on and "0" for off, the same form the shipped sections use.
    mConfig::write_ini(kLeft, key, on ? QStringLiteral("1") : QStringLiteral("0"));
  });
}

void frmSettingGrd_Main::chkStyle2_Click(int style, bool on) {
  const QString key = FontControls::KeyOf(style);
  core::Guard(kObject, QStringLiteral("chk") + key + QStringLiteral("2_Click"), [&] {
    right->ShowStyle(style, on);
    mConfig::write_ini(kRight, key, on ? QStringLiteral("1") : QStringLiteral("0"));
  });
}

void frmSettingGrd_Main::hsbFontSize_Change(int size) {
  core::Guard(kObject, QStringLiteral("hsbFontSize_Change"), [&] {
    left->ShowSize(size);
    // The size is stored as its decimal text, e.g. 20 is written as "20".
    mConfig::write_ini(kLeft, QStringLiteral("FontSize"), QString::number(size));
  });
}

void frmSettingGrd_Main::hsbFontSize2_Change(int size) {
  core::Guard(kObject, QStringLiteral("hsbFontSize2_Change"), [&] {
    right->ShowSize(size);
    mConfig::write_ini(kRight, QStringLiteral("FontSize"), QString::number(size));
  });
}

void frmSettingGrd_Main::cmdForeColor_Click() {
  core::Guard(kObject, QStringLiteral("cmdForeColor_Click"), [&] {
    // Choose returns no value when the colour dialog is cancelled; then nothing is shown or
    // written.
    const std::optional<qint64> colour = cmdForeColor->Choose(this);
    if (!colour) return;
    SetTextColour(lblShow, *colour);
    cmdForeColor->SetColour(*colour);
    // Stored as the decimal text of the colour number, the same form ShippedSettings writes.
    mConfig::write_ini(kLeft, QStringLiteral("ForeColor"), QString::number(*colour));
  });
}

void frmSettingGrd_Main::cmdForeColor2_Click() {
  core::Guard(kObject, QStringLiteral("cmdForeColor2_Click"), [&] {
    const std::optional<qint64> colour = cmdForeColor2->Choose(this);
    if (!colour) return;
    SetTextColour(lblShow2, *colour);
    cmdForeColor2->SetColour(*colour);
    mConfig::write_ini(kRight, QStringLiteral("ForeColor"), QString::number(*colour));
  });
}

void frmSettingGrd_Main::cmdHcolor2_Click() {
  core::Guard(kObject, QStringLiteral("cmdHcolor2_Click"), [&] {
    const std::optional<qint64> colour = cmdHcolor2->Choose(this);
    if (!colour) return;
    SetTextColour(lblShow4, *colour);
    cmdHcolor2->SetColour(*colour);
    // Writes HeaderForeColor of settingGrid_Main2, the key that LoadRight applies to lblShow4 and
    // cmdHcolor2.
    mConfig::write_ini(kRight, QStringLiteral("HeaderForeColor"), QString::number(*colour));
  });
}

void frmSettingGrd_Main::cmdSetDefault_Click() {
  core::Guard(kObject, QStringLiteral("cmdSetDefault_Click"), [&] { settingGrid_Main_Default(); });
}

void frmSettingGrd_Main::cmdSetDefault2_Click() {
  core::Guard(kObject, QStringLiteral("cmdSetDefault2_Click"), [&] { settingGrid_Main2_Default(); });
}

void frmSettingGrd_Main::cmdCancle_Click() {
  // close() only hides the dialog; every choice was written when it was made, so nothing is saved
  // here.
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { close(); });
}

}  // namespace settings
