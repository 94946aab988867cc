/*
 * Builds the slideshow folder dialog and keeps txtPath in step with the stored PathPicSlide key.
 * The constructor lays out the frame, the path box and the buttons, wires them and calls Form_Load
 * to show the folder in use. Both store paths, the browse button and "ยกเลิกภาพ", go through
 * StorePicturePathOrSay and fall back to SlideFolderInUse when it refuses.
 */
#include "settings/frmSettingPic.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/modMain.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"
#include "settings/PictureSettings.h"

namespace settings {

namespace {
const QString kObject = QStringLiteral("frmSettingPic");
// The display key written by both store paths.
const QString kKey = QStringLiteral("PathPicSlide");
using platform::window::TwipsRect;
}  // namespace

frmSettingPic::frmSettingPic(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(kObject);
  QFont font(QStringLiteral("Loma"));
  font.setPixelSize(13);
  setFont(font);
  // The size is given in twips and converted by TwipsRect.
  setFixedSize(TwipsRect(0, 0, 7215, 1695).size());

  GradientFrame1 = GradientFrame(this, QStringLiteral("ตำแหน่งไฟล์รูปภาพสไลด์โชว์"), QRect(60, 75, 7095, 1005));
  txtPath = new QLineEdit(GradientFrame1);
  txtPath->setObjectName(QStringLiteral("txtPath"));
  txtPath->setGeometry(TwipsRect(120, 495, 6450, 300));
  txtPath->setReadOnly(true);
  cmdFind = new QPushButton(QStringLiteral("..."), GradientFrame1);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  cmdFind->setGeometry(TwipsRect(6585, 480, 450, 330));
  isButton1 = new QPushButton(QStringLiteral("ยกเลิกภาพ"), this);
  isButton1->setObjectName(QStringLiteral("isButton1"));
  isButton1->setGeometry(TwipsRect(5115, 1110, 975, 525));
  cmdCancle = new QPushButton(QStringLiteral("ปิด"), this);
  cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
  cmdCancle->setGeometry(TwipsRect(6180, 1110, 975, 525));
  // Text1 is never shown; it only carries the browser's answer from BrowseForFolder to the checks
  // below.
  Text1 = new QLineEdit(this);
  Text1->hide();
  lblTip = new QLabel(QStringLiteral("Tip: รองรับไฟล์ *.jpg;*.bmp;*.gif;*.wmf"), this);
  lblTip->hide();

  connect(cmdFind, &QPushButton::clicked, this, &frmSettingPic::cmdFind_Click);
  connect(isButton1, &QPushButton::clicked, this, &frmSettingPic::isButton1_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmSettingPic::cmdCancle_Click);
  Form_Load();
}

void frmSettingPic::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    txtPath->setText(SlideFolderInUse());
  });
}

void frmSettingPic::cmdFind_Click() {
  core::Guard(kObject, QStringLiteral("cmdFind_Click"), [&] {
    Text1->setText(platform::ui::BrowseForFolder(QStringLiteral("<<<<  ค้นหาไฟล์  >>>>"), QStringLiteral("/"), this));
    // A blank or whitespace-only answer means the browser was cancelled; nothing is stored.
    if (Text1->text().trimmed().isEmpty()) return;
    // One trailing "/" ("/" itself stays "/"); "" for a folder that is gone.
    const QString folder = modMain::chkPath(Text1->text());
    // On refusal the box shows the folder actually in use, so it never displays a folder that was
    // not saved.
    if (StorePicturePathOrSay(kKey, folder, this))
      txtPath->setText(folder);
    else
      txtPath->setText(SlideFolderInUse());
  });
}

void frmSettingPic::isButton1_Click() {
  core::Guard(kObject, QStringLiteral("isButton1_Click"), [&] {
    // Stores the empty string to switch the slideshow off; on refusal the box shows the folder in
    // use again.
    if (StorePicturePathOrSay(kKey, QString(), this))
      txtPath->clear();
    else
      txtPath->setText(SlideFolderInUse());
  });
}

void frmSettingPic::cmdCancle_Click() {
  // accept() ends the modal showing; every choice is already stored.
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { accept(); });
}

}  // namespace settings
