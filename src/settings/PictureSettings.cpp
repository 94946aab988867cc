/*
 * Works out which slideshow folder and score picture are in use, stores picture paths in section
 * "display" of config.ini, and loads pictures for preview. A path is written only after checks
 * that config.ini can hold it exactly and is writable. StorePicturePathOrSay turns any refusal
 * into a message box.
 */
#include "settings/PictureSettings.h"

#include <QFrame>
#include <QLabel>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/window/Window.h"

namespace settings {

namespace {
const QString kDisplay = QStringLiteral("display");
}

// Unlike MakeGradientFrame, this frame is placed in twips and always has a header.
QFrame* GradientFrame(QWidget* parent, const QString& caption, const QRect& twips) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("gradientFrame"));
  const QRect place = platform::window::TwipsRect(twips.x(), twips.y(), twips.width(), twips.height());
  frame->setGeometry(place);
  frame->setStyleSheet(QStringLiteral(
      "#gradientFrame { border: 1px solid #808080; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
      "stop:0 #ffffff, stop:1 #d8d8d8); }"));
  auto* header = new QLabel(QStringLiteral(" ") + caption, frame);
  // The header is a fixed 20 px tall, whatever the twips scale.
  header->setGeometry(1, 1, place.width() - 2, 20);
  QFont bold = header->font();
  bold.setBold(true);
  header->setFont(bold);
  header->setStyleSheet(QStringLiteral("QLabel { color: #006000; background: qlineargradient(x1:0, y1:0, x2:1, "
                                       "y2:0, stop:0 #c0c0ff, stop:1 #c0c0c0); }"));
  return frame;
}

QString SlideFolderInUse() {
  const QString stored = mConfig::read_ini(kDisplay, QStringLiteral("PathPicSlide"));
  // A blank or whitespace value, or a folder that is gone, falls back to the program's Picture
  // folder.
  if (!stored.trimmed().isEmpty() && platform::fso().FolderExists(stored)) return stored;
  return platform::fso().Resolve(platform::ProgramFolder() + QStringLiteral("/Picture"));
}

QString VotePictureInUse() {
  const QString stored = mConfig::read_ini(kDisplay, QStringLiteral("PathPicVote"));
  // A blank value, or a file that is gone, gives way to the default picture.
  if (!stored.trimmed().isEmpty() && platform::fso().FileExists(stored)) return stored;
  return mConfig::loadpicVote();
}

StoreProblem StorePicturePath(const QString& key, const QString& value) {
  bool lossless = true;
  // Only the lossless flag is used; the encoded bytes are dropped.
  platform::cp874::Encode(value, &lossless);
  // The checks run in order, and the first two refusals return before anything is written.
  if (!lossless) return StoreProblem::NotCp874;
  const QString config = platform::fso().Resolve(platform::ProgramFolder() + QStringLiteral("/config.ini"));
  if (platform::fso().WhyCannotWrite(config) != platform::WriteRefusal::None) return StoreProblem::ReadOnly;
  return mConfig::write_ini(kDisplay, key, value) ? StoreProblem::None : StoreProblem::WriteFailed;
}

bool StorePicturePathOrSay(const QString& key, const QString& value, QWidget* owner) {
  const StoreProblem problem = StorePicturePath(key, value);
  QString why;
  switch (problem) {
    case StoreProblem::None: return true;
    case StoreProblem::NotCp874: why = QStringLiteral("ชื่อนี้มีตัวอักษรที่แฟ้ม config.ini เก็บไม่ได้"); break;
    case StoreProblem::ReadOnly: why = QStringLiteral("แฟ้ม config.ini เป็นแบบอ่านอย่างเดียว"); break;
    case StoreProblem::WriteFailed: why = QStringLiteral("บันทึกแฟ้ม config.ini ไม่สำเร็จ"); break;
  }
  // An empty path is shown as a placeholder, so the box never has a blank line where the path
  // goes.
  const QString shown = value.isEmpty() ? QStringLiteral("(ว่าง)") : value;
  platform::ui::MsgBox(QStringLiteral("ไม่สามารถบันทึกการตั้งค่าได้ :\r\n") + shown + QStringLiteral("\r\n") + why,
                       platform::ui::vbExclamation, core::ProgramTitle(), owner);
  return false;
}

QImage LoadPicture(const QString& path) {
  // A blank path or a missing file gives a null image without reading.
  if (path.trimmed().isEmpty() || !platform::fso().FileExists(path)) return {};
  try {
    // The kind is told by the content, whatever the name's extension says.
    return QImage::fromData(platform::fso().ReadFile(path));
  } catch (const platform::BasicError&) {
    // A read error gives a null image; QImage::fromData also gives null for data it cannot decode.
    return {};
  }
}

}  // namespace settings
