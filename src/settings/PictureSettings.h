#pragma once
// What the two picture dialogs (slideshow folder, score picture) share: the
// framed panel they draw, the picture and folder in use, and storing a path
// in section "display" of config.ini only when the file can keep it exactly.
#include <QImage>
#include <QRect>
#include <QString>

class QFrame;
class QWidget;

namespace settings {

// A framed panel with a bold header caption, placed in twips.
QFrame* GradientFrame(QWidget* parent, const QString& caption, const QRect& twips);

// The slideshow folder shown: the stored PathPicSlide when that folder
// exists, else the program's Picture folder (shown only, never stored).
QString SlideFolderInUse();
// The score picture in force: the stored PathPicVote when that file exists,
// else the default picture (title.jpg of the program folder, or "").
QString VotePictureInUse();

// Why a path was not stored.
enum class StoreProblem {
  None,         // stored exactly
  NotCp874,     // config.ini (code page 874) cannot hold some character of it
  ReadOnly,     // config.ini, its folder or its disk takes no writes
  WriteFailed,  // the write failed (logged by write_ini)
};
// Stores display/key := value unless config.ini could not keep it exactly;
// then nothing is written.
StoreProblem StorePicturePath(const QString& key, const QString& value);
// The same, and a box naming the path when it was not stored; true when stored.
bool StorePicturePathOrSay(const QString& key, const QString& value, QWidget* owner);

// The picture of a file, a null image when it is no picture Qt can read
// (WMF included), is empty or broken.
QImage LoadPicture(const QString& path);

}  // namespace settings
