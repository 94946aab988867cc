/*
 * A dialog to choose the picture behind the singing score. It shows the picture in use, and each
 * choice is stored in config.ini as soon as it is made. The constructor builds the controls, wires
 * the buttons and runs Form_Load last, once every control exists. Browsing, restoring the default
 * and closing each run inside core::Guard. A failed store always falls back to showing whatever
 * picture is in force.
 */
#include "settings/frmSetPicVote.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/basic/BasicError.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"
#include "settings/PictureSettings.h"

namespace settings {

namespace {
const QString kObject = QStringLiteral("frmSetPicVote");
const QString kKey = QStringLiteral("PathPicVote");
const QString kFilter = QStringLiteral("Media file|*.jpg;*.bmp;*.gif;*.wmf");
constexpr long kInvalidPicture = 481;
using platform::window::TwipsRect;
}  // namespace

frmSetPicVote::frmSetPicVote(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(kObject);
  QFont font(QStringLiteral("Loma"));
  font.setPixelSize(13);
  setFont(font);
  // The size is fixed to 5295 by 4920 twips.
  setFixedSize(TwipsRect(0, 0, 5295, 4920).size());

  // The panel rectangle is in twips, which this GradientFrame converts itself.
  GradientFrame3 = GradientFrame(this, QStringLiteral("แสดงผลพื้นหลังคะแนนการร้อง"), QRect(60, 45, 5175, 3885));
  img = new QLabel(GradientFrame3);
  img->setObjectName(QStringLiteral("img"));
  img->setGeometry(TwipsRect(45, 330, 5070, 3495));
  // The preview is stretched to fill the label, whatever the picture's size.
  img->setScaledContents(true);
  img->setStyleSheet(QStringLiteral("QLabel { background: black; }"));
  txtPath = new QLineEdit(this);
  txtPath->setObjectName(QStringLiteral("txtPath"));
  txtPath->setGeometry(TwipsRect(60, 3960, 4530, 285));
  // Read-only, so the path changes only through the buttons.
  txtPath->setReadOnly(true);
  txtPath->setStyleSheet(QStringLiteral("QLineEdit { background: #e0e0e0; }"));
  cmdFind = new QPushButton(QStringLiteral("..."), this);
  cmdFind->setObjectName(QStringLiteral("cmdFind"));
  cmdFind->setGeometry(TwipsRect(4635, 3945, 585, 330));
  isButton1 = new QPushButton(QStringLiteral("ตั้งค่าเดิม"), this);
  isButton1->setObjectName(QStringLiteral("isButton1"));
  isButton1->setGeometry(TwipsRect(3210, 4320, 975, 525));
  cmdCancle = new QPushButton(QStringLiteral("ปิด"), this);
  cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
  cmdCancle->setGeometry(TwipsRect(4245, 4320, 975, 525));
  lblTip = new QLabel(QStringLiteral("Tip: รองรับไฟล์ *.jpg;*.bmp;*.gif;*.wmf"), this);
  lblTip->setGeometry(TwipsRect(75, 4380, 3075, 450));
  lblTip->setWordWrap(true);
  QFont small = font;
  small.setPixelSize(11);
  lblTip->setFont(small);

  connect(cmdFind, &QPushButton::clicked, this, &frmSetPicVote::cmdFind_Click);
  connect(isButton1, &QPushButton::clicked, this, &frmSetPicVote::isButton1_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmSetPicVote::cmdCancle_Click);
  Form_Load();
}

// Clears the preview and returns false when the picture cannot be loaded.
bool frmSetPicVote::showPreview(const QString& path) {
  const QImage picture = LoadPicture(path);
  if (picture.isNull()) {
    img->clear();
    return false;
  }
  img->setPixmap(QPixmap::fromImage(picture));
  return true;
}

void frmSetPicVote::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    const QString stored = mConfig::read_ini(QStringLiteral("display"), kKey);
    const QString inUse = VotePictureInUse();
    txtPath->setText(inUse);
    // A stored picture that is gone gives way to the default one in the
    // settings too (as the score screen does); a path config.ini cannot
    // keep exactly is left out (the default is what the score screen shows).
    if (inUse != stored) StorePicturePath(kKey, inUse);
    // An empty path (no default picture) shows a blank preview without raising.
    if (!showPreview(inUse) && !inUse.isEmpty())
      platform::Raise(kInvalidPicture, QStringLiteral("Invalid picture: ") + inUse);
  });
}

void frmSetPicVote::cmdFind_Click() {
  core::Guard(kObject, QStringLiteral("cmdFind_Click"), [&] {
    const QString remembered = txtPath->text();
    // Browsing restarts from the last file picked, even one that was refused, and otherwise from
    // the path shown.
    const QString start = lastPick_.isEmpty() ? remembered : lastPick_;
    const QString pick = platform::ui::GetOpenFileName(QString(), kFilter, start, this);
    if (pick.trimmed().isEmpty()) return;  // Cancel: the picture in use stays
    lastPick_ = pick;
    const QImage picture = LoadPicture(pick);
    // An unreadable pick is never stored; the shown path and preview stay as they were.
    if (picture.isNull()) {
      txtPath->setText(remembered);
      platform::ui::MsgBox(QStringLiteral("ไม่สามารถแสดงรูปภาพนี้ได้ :\r\n") + pick +
                               QStringLiteral("\r\nรองรับไฟล์รูปภาพ *.jpg *.bmp *.gif"),
                           platform::ui::vbExclamation, core::ProgramTitle(), this);
      return;
    }
    if (!StorePicturePathOrSay(kKey, pick, this)) {
      // Shows whatever picture is in force after the refused write.
      txtPath->setText(VotePictureInUse());
      showPreview(txtPath->text());
      return;
    }
    txtPath->setText(pick);
    // Reuses the picture already loaded instead of reading the file again.
    img->setPixmap(QPixmap::fromImage(picture));
  });
}

void frmSetPicVote::isButton1_Click() {
  core::Guard(kObject, QStringLiteral("isButton1_Click"), [&] {
    const QString fallback = mConfig::loadpicVote();
    // Shows the default when it was stored, else whatever picture is still in force.
    txtPath->setText(StorePicturePathOrSay(kKey, fallback, this) ? fallback : VotePictureInUse());
    if (!showPreview(txtPath->text()) && !txtPath->text().isEmpty())
      platform::Raise(kInvalidPicture, QStringLiteral("Invalid picture: ") + txtPath->text());
  });
}

void frmSetPicVote::cmdCancle_Click() {
  // Closing only accepts; every choice has already been stored when it was made.
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { accept(); });
}

}  // namespace settings
