/*
 * Edits the look of the main window's grdList, namely its font, text and header colours, and a
 * background colour or picture. Each change is applied to the grid and written at once to the
 * settingGrid section through mConfig. Load goes through each key with LoadKey: LoadData reads the
 * stored section, and settingGrid_Default reads the default section while also naming settingGrid,
 * which is the restore path. main_ may be null; most handlers that need the grid then raise
 * ObjectVariableNotSet, while the picture helpers skip the grid. The constructor ends with
 * Form_Load, so the dialog is filled as soon as it is built.
 */
#include "manager/library/frmSettingGrd.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "core/ErrorGuard.h"
#include "core/GridStyle.h"
#include "core/mConfig.h"
#include "manager/library/frmEditList.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"
#include "settings/ColourSwatch.h"
#include "settings/DialogControls.h"
#include "settings/FontControls.h"
#include "settings/FontList.h"
#include "settings/GradientFrame.h"

namespace manager {

namespace {

using platform::window::FromVbColor;
using platform::window::TwipsRect;
using settings::ColourNumber;
using settings::LoadKey;

// Used as the window title and the title of every message box here.
const QString kObject = QStringLiteral("frmSettingGrd");
const QString kTitle = QStringLiteral("Sorvane Tunora 1.011");
const QString kSection = QStringLiteral("settingGrid");
// Read only on the restore path.
const QString kDefault = QStringLiteral("settingGrid_Default");

// The form in which the style flags and the picture flag are stored.
QString OneZero(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The picture of a stored or chosen path; a null picture when the file is
// gone or cannot be read as a picture.
QPixmap PictureOf(const QString& path) {
  // The picture stays null when the path is empty or the file is missing; a failed load leaves it
  // null too.
  QPixmap picture;
  if (!path.isEmpty() && platform::fso().FileExists(path)) picture.load(platform::fso().Resolve(path));
  return picture;
}

}  // namespace

// The dialog has no parent; main_ may be null, in which case the font controls get a null grid.
frmSettingGrd::frmSettingGrd(frmEditList* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(mainWindow) {
  setObjectName(kObject);
  setFont(QFont(settings::kDesignFace, 9));
  // A fixed size of 5010 by 4305 twips.
  setFixedSize(TwipsRect(0, 0, 5010, 4305).size());
  platform::widgets::ListGrid* grdList = main_ ? main_->grdList : nullptr;

  QFrame* fontFrame = settings::MakeGradientFrame(this, QStringLiteral("แบบตัวอักษร"), TwipsRect(2130, 60, 2790, 2490));
  font = new settings::FontControls(fontFrame, {120, 315}, QString(), QStringLiteral("Label1"), {grdList});

  QFrame* colourFrame = settings::MakeGradientFrame(this, QStringLiteral("รูปแบบสี"), TwipsRect(2130, 2595, 2790, 1020));
  settings::CaptionAt(colourFrame, QStringLiteral("สีตัวอักษรหัวตาราง :"), 120, 345, 1700);
  cmdHcolor = settings::SwatchAt(colourFrame, "cmdHcolor", 1845, 345);
  settings::CaptionAt(colourFrame, QStringLiteral("สีตัวอักษรรายการ :"), 120, 645, 1700);
  cmdForeColor = settings::SwatchAt(colourFrame, "cmdForeColor", 1845, 645);

  QFrame* pictureFrame = settings::MakeGradientFrame(this, QString(), TwipsRect(45, 60, 2040, 2490));
  chksetBGImg = new QCheckBox(QStringLiteral("พื้นหลังแบบรูปภาพ"), pictureFrame);
  chksetBGImg->setObjectName(QStringLiteral("chksetBGImg"));
  chksetBGImg->setGeometry(TwipsRect(135, 45, 1845, 240));
  Image2 = new QLabel(pictureFrame);
  Image2->setObjectName(QStringLiteral("Image2"));
  Image2->setGeometry(TwipsRect(120, 420, 1860, 1575));
  Image2->setFrameShape(QFrame::Box);
  Image2->setScaledContents(true);
  cmdAddPic = settings::ButtonAt(pictureFrame, "cmdAddPic", QStringLiteral("..."), TwipsRect(135, 2040, 705, 300));
  cmdDelPic = settings::ButtonAt(pictureFrame, "cmdDelPic", QStringLiteral("ลบภาพ"), TwipsRect(1275, 2055, 705, 300));

  QFrame* backFrame = settings::MakeGradientFrame(this, QStringLiteral("พื้นหลังแบบสี"), TwipsRect(45, 2595, 2040, 1020));
  cmdBgcolor = settings::SwatchAt(backFrame, "cmdBgcolor", 615, 510);

  cmdSetDefault = settings::ButtonAt(this, "cmdSetDefault", QStringLiteral("รูปแบบเดิม"), TwipsRect(45, 3645, 1305, 525));
  cmdCancle = settings::ButtonAt(this, "cmdCancle", QStringLiteral("ปิด"), TwipsRect(3945, 3645, 975, 525));

  connect(font, &settings::FontControls::FaceChosen, this, &frmSettingGrd::cboFontsScreen_Click);
  connect(font, &settings::FontControls::StyleClicked, this, &frmSettingGrd::chkStyle_Click);
  connect(font, &settings::FontControls::SizeChosen, this, &frmSettingGrd::hsbFontSize_Change);
  connect(cmdForeColor, &QPushButton::clicked, this, &frmSettingGrd::cmdForeColor_Click);
  connect(cmdHcolor, &QPushButton::clicked, this, &frmSettingGrd::cmdHcolor_Click);
  connect(cmdBgcolor, &QPushButton::clicked, this, &frmSettingGrd::cmdBgcolor_Click);
  connect(chksetBGImg, &QCheckBox::clicked, this, &frmSettingGrd::chksetBGImg_Click);
  connect(cmdAddPic, &QPushButton::clicked, this, &frmSettingGrd::cmdAddPic_Click);
  connect(cmdDelPic, &QPushButton::clicked, this, &frmSettingGrd::cmdDelPic_Click);
  connect(cmdSetDefault, &QPushButton::clicked, this, &frmSettingGrd::cmdSetDefault_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmSettingGrd::cmdCancle_Click);

  // Centred on the primary screen; with no screen the position is left as it is.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  Form_Load();
}

frmSettingGrd::~frmSettingGrd() = default;

void frmSettingGrd::Form_Load() {
  // The title has a Guard of its own, so a failure here does not stop the face selection or the
  // loading.
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] { setWindowTitle(kTitle); });
  // The list starts on the stand-in of "MS Sans Serif"; a machine without it
  // still loads the settings.
  core::Guard(kObject, QStringLiteral("Form_Load"),
              [&] { settings::SelectFace(*font->cboFontsScreen, QStringLiteral("MS Sans Serif")); });
  // LoadData has its own Guard.
  LoadData();
}

// --- loading and restoring ---------------------------------------------------

void frmSettingGrd::Load(const QString& from, const QString& to) {
  // Every key below touches the grid, so without a main window nothing is loaded.
  if (!main_) platform::Raise(platform::err::ObjectVariableNotSet);
  platform::widgets::ListGrid& grid = *main_->grdList;
  for (int style = 0; style < settings::FontControls::kStyles; ++style)
    LoadKey(from, to, settings::FontControls::KeyOf(style), [&](const QString& t) { font->LoadStyle(style, t); });
  LoadKey(from, to, QStringLiteral("FontSize"), [&](const QString& t) { font->LoadSize(t); });
  LoadKey(from, to, QStringLiteral("fontname"), [&](const QString& t) { font->LoadFace(t); });
  LoadKey(from, to, QStringLiteral("ForeColor"), [&](const QString& t) {
    // The stored number goes to the grid through FromVbColor; the swatch keeps the number as
    // stored.
    grid.SetForeColor(FromVbColor(ColourNumber(t)));
    cmdForeColor->SetColour(ColourNumber(t));
  });
  LoadKey(from, to, QStringLiteral("HeaderForeColor"), [&](const QString& t) {
    grid.SetHeaderForeColor(FromVbColor(ColourNumber(t)));
    cmdHcolor->SetColour(ColourNumber(t));
  });
  // A second section is named only by settingGrid_Default, so its presence marks the restore path.
  const bool restoring = !to.isEmpty();
  LoadKey(from, to, QStringLiteral("setBGImg"), [&](const QString& t) {
    const bool picture = platform::basic::Val(t) != 0;
    chksetBGImg->setChecked(picture);
    // On the restore path only the box changes; the picture is dealt with after all the keys.
    if (restoring) return;
    if (picture) {
      ShowStoredPicture();
    } else {
      grid.SetBackgroundPicture({});
      // With no picture, the back colour is read straight from settingGrid, since BackColor's own
      // key comes after this one.
      grid.SetBackColor(FromVbColor(ColourNumber(mConfig::read_ini(kSection, QStringLiteral("BackColor")))));
    }
  });
  LoadKey(from, to, QStringLiteral("BackColor"), [&](const QString& t) {
    // Only the restore path sets the grid colour here; on the load path it was set above when
    // there is no picture.
    if (restoring) grid.SetBackColor(FromVbColor(ColourNumber(t)));
    cmdBgcolor->SetColour(ColourNumber(t));
  });
  if (restoring) {
    // The restore path always ends with no picture, whatever setBGImg said, and empties the stored
    // path.
    RemovePicture();
    mConfig::write_ini(kSection, QStringLiteral("pic"), QString());
  } else {
    const QPixmap thumbnail = PictureOf(mConfig::read_ini(kSection, QStringLiteral("pic")));
    // A missing or unreadable stored picture clears the preview image instead of leaving an old
    // one.
    if (thumbnail.isNull())
      Image2->clear();
    else
      Image2->setPixmap(thumbnail);
  }
}

void frmSettingGrd::LoadData() {
  core::Guard(kObject, QStringLiteral("LoadData"), [&] { Load(kSection, QString()); });
}

void frmSettingGrd::settingGrid_Default() {
  core::Guard(kObject, QStringLiteral("settingGrid_Default"), [&] { Load(kDefault, kSection); });
}

void frmSettingGrd::ShowPicture(const QString& path) {
  const QPixmap picture = PictureOf(path);
  // An unreadable path leaves both the grid and the preview image as they were.
  if (picture.isNull()) return;
  if (main_) main_->grdList->SetBackgroundPicture(picture);
  Image2->setPixmap(picture);
}

void frmSettingGrd::ShowStoredPicture() {
  if (!main_) platform::Raise(platform::err::ObjectVariableNotSet);
  const QString pic = mConfig::read_ini(kSection, QStringLiteral("pic"));
  if (pic.isEmpty()) {
    // With no stored path the grid loses its picture; the preview image is not touched.
    main_->grdList->SetBackgroundPicture({});
    return;
  }
  // A picture that is gone or unreadable is skipped: the list stays as it
  // is and the other settings still load.
  const QPixmap picture = PictureOf(pic);
  if (!picture.isNull()) main_->grdList->SetBackgroundPicture(picture);
}

void frmSettingGrd::RemovePicture() {
  // With no main window only the preview image is cleared.
  if (main_) main_->grdList->SetBackgroundPicture({});
  Image2->clear();
}

// --- the user's choices ----------------------------------------------------------

void frmSettingGrd::cboFontsScreen_Click(const QString& face) {
  core::Guard(kObject, QStringLiteral("cboFontsScreen_Click"), [&] {
    font->ShowFace(face);
    // Applied and stored at once; there is no separate save step.
    mConfig::write_ini(kSection, QStringLiteral("fontname"), face);
  });
}

void frmSettingGrd::chkStyle_Click(int style, bool on) {
  const QString key = settings::FontControls::KeyOf(style);
  core::Guard(kObject, QStringLiteral("chk") + key + QStringLiteral("_Click"), [&] {
    font->ShowStyle(style, on);
    // Stored as "1" or "0" under the style's own key.
    mConfig::write_ini(kSection, key, OneZero(on));
  });
}

void frmSettingGrd::hsbFontSize_Change(int size) {
  core::Guard(kObject, QStringLiteral("hsbFontSize_Change"), [&] {
    font->ShowSize(size);
    // The size is stored as its decimal text.
    mConfig::write_ini(kSection, QStringLiteral("FontSize"), QString::number(size));
  });
}

void frmSettingGrd::cmdForeColor_Click() {
  core::Guard(kObject, QStringLiteral("cmdForeColor_Click"), [&] {
    const std::optional<qint64> colour = cmdForeColor->Choose(this);
    // A cancelled choice changes nothing. A missing main window is found only after a choice, and
    // then neither the swatch nor the file changes.
    if (!colour) return;
    if (!main_) platform::Raise(platform::err::ObjectVariableNotSet);
    main_->grdList->SetForeColor(FromVbColor(*colour));
    cmdForeColor->SetColour(*colour);
    // The raw number is stored, the same form Load reads back through ColourNumber.
    mConfig::write_ini(kSection, QStringLiteral("ForeColor"), QString::number(*colour));
  });
}

void frmSettingGrd::cmdHcolor_Click() {
  core::Guard(kObject, QStringLiteral("cmdHcolor_Click"), [&] {
    const std::optional<qint64> colour = cmdHcolor->Choose(this);
    if (!colour) return;
    if (!main_) platform::Raise(platform::err::ObjectVariableNotSet);
    main_->grdList->SetHeaderForeColor(FromVbColor(*colour));
    cmdHcolor->SetColour(*colour);
    mConfig::write_ini(kSection, QStringLiteral("HeaderForeColor"), QString::number(*colour));
  });
}

void frmSettingGrd::cmdBgcolor_Click() {
  core::Guard(kObject, QStringLiteral("cmdBgcolor_Click"), [&] {
    const std::optional<qint64> colour = cmdBgcolor->Choose(this);
    if (!colour) return;
    if (!main_) platform::Raise(platform::err::ObjectVariableNotSet);
    // The picture and the mode stay; the colour shows once there is no picture.
    main_->grdList->SetBackColor(FromVbColor(*colour));
    cmdBgcolor->SetColour(*colour);
    // Stored even while a picture is shown, so unticking the picture box applies it.
    mConfig::write_ini(kSection, QStringLiteral("BackColor"), QString::number(*colour));
  });
}

void frmSettingGrd::chksetBGImg_Click(bool on) {
  core::Guard(kObject, QStringLiteral("chksetBGImg_Click"), [&] {
    // The flag is written before the main window check, so it is stored even when the grid cannot
    // be updated.
    mConfig::write_ini(kSection, QStringLiteral("setBGImg"), OneZero(on));
    if (!main_) platform::Raise(platform::err::ObjectVariableNotSet);
    if (on) {
      ShowStoredPicture();
    } else {
      // Unticking applies the stored back colour and removes the picture, but the stored path
      // stays, so ticking again brings the picture back through ShowStoredPicture.
      main_->grdList->SetBackColor(FromVbColor(ColourNumber(mConfig::read_ini(kSection, QStringLiteral("BackColor")))));
      main_->grdList->SetBackgroundPicture({});
    }
  });
}

void frmSettingGrd::cmdAddPic_Click() {
  core::Guard(kObject, QStringLiteral("cmdAddPic_Click"), [&] {
    const QString file =
        platform::ui::GetOpenFileName(QString(), QStringLiteral("Picture file|*.jpg;*.bmp;*.gif"), QString(), this);
    if (file.isEmpty()) return;
    // An unreadable file is refused before anything is written.
    if (PictureOf(file).isNull()) {
      platform::ui::MsgBox(QStringLiteral("ไฟล์นี้ไม่ใช่รูปภาพที่เปิดได้ จึงไม่ได้ตั้งเป็นพื้นหลัง :\r") + file,
                           platform::ui::vbExclamation, kTitle, this);
      return;
    }
    // config.ini keeps its texts in code page 874: a path it cannot hold
    // would be stored mangled and never found again.
    bool lossless = false;
    // The encoded text is not used; only the lossless flag matters.
    platform::cp874::Encode(file, &lossless);
    if (!lossless) {
      platform::ui::MsgBox(QStringLiteral("ไม่สามารถบันทึกตำแหน่งรูปภาพนี้ได้ เพราะชื่อไฟล์หรือโฟลเดอร์มีตัวอักษรที่ "
                                          "config.ini เก็บไม่ได้ :\r") +
                               file + QStringLiteral("\r\rกรุณาเลือกรูปที่ชื่อเป็นภาษาไทยหรือภาษาอังกฤษ"),
                           platform::ui::vbExclamation, kTitle, this);
      return;
    }
    // If the path cannot be written, nothing is shown and the flag is not set.
    if (!mConfig::write_ini(kSection, QStringLiteral("pic"), file)) return;
    ShowPicture(file);
    // setChecked does not emit clicked, so the flag is written explicitly on the next line.
    chksetBGImg->setChecked(true);
    mConfig::write_ini(kSection, QStringLiteral("setBGImg"), QStringLiteral("1"));
  });
}

void frmSettingGrd::cmdDelPic_Click() {
  core::Guard(kObject, QStringLiteral("cmdDelPic_Click"), [&] {
    // Only the picture and its stored path go; the picture flag and the back colour stay as they
    // are.
    RemovePicture();
    mConfig::write_ini(kSection, QStringLiteral("pic"), QString());
  });
}

void frmSettingGrd::cmdSetDefault_Click() {
  core::Guard(kObject, QStringLiteral("cmdSetDefault_Click"), [&] {
    const int answer =
        platform::ui::MsgBox(QStringLiteral("คุณแน่ใจหรือไม่!  ในการเรียกการตั้งค่ารูปแบบระบบเดิม"),
                             platform::ui::vbYesNo + platform::ui::vbExclamation, kTitle, this);
    // Only No keeps the current settings.
    if (answer != platform::ui::vbNo) settingGrid_Default();
  });
}

void frmSettingGrd::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] {
    // grdFind is restyled before closing, but only when there is a main window.
    if (main_) core::LoadDataGrdEffect(*main_->grdFind);
    close();
  });
}

}  // namespace manager
