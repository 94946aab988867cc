#pragma once
// The score picture dialog: chooses the background picture of the score
// screen (display/PathPicVote of config.ini), with a preview. Every choice is
// stored at once; "ปิด" closes. Both programs open it modally, each on the
// config.ini and title.jpg of its own program folder.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace settings {

class frmSetPicVote : public QDialog {
  Q_OBJECT

 public:
  explicit frmSetPicVote(QWidget* owner = nullptr);

  // Caption; the picture in use. A stored picture that is gone is replaced
  // by the default picture (title.jpg or "") in config.ini at once.
  void Form_Load();
  // The open dialog ("Media file|*.jpg;*.bmp;*.gif;*.wmf"), opening at the
  // last pick of this showing. A picture that loads is shown and stored; one
  // that does not (WMF included) leaves everything as it was and a box says
  // so; Cancel changes nothing.
  void cmdFind_Click();
  // "ตั้งค่าเดิม": back to the default picture.
  void isButton1_Click();
  // "ปิด"
  void cmdCancle_Click();

  QFrame* GradientFrame3 = nullptr;
  QLabel* img = nullptr;          // preview, stretched
  QLineEdit* txtPath = nullptr;   // the picture in use, read-only
  QPushButton* cmdFind = nullptr;
  QPushButton* isButton1 = nullptr;
  QPushButton* cmdCancle = nullptr;
  QLabel* lblTip = nullptr;

 private:
  // Shows the picture of path in the preview; false (preview empty) when it
  // cannot be shown.
  bool showPreview(const QString& path);
  QString lastPick_;  // the open dialog's file name within one showing
};

}  // namespace settings
