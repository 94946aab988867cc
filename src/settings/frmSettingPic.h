#pragma once
// The slideshow folder dialog: chooses the folder whose pictures the player
// shows while no song plays (display/PathPicSlide of config.ini). Every
// choice is stored at once; "ปิด" closes. Both programs open it modally,
// each on the config.ini of its own program folder.
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace settings {

class frmSettingPic : public QDialog {
  Q_OBJECT

 public:
  explicit frmSettingPic(QWidget* owner = nullptr);

  // Caption; the folder in use (the stored one when it exists, else the
  // program's Picture folder, shown only).
  void Form_Load();
  // The folder browser from "/"; the chosen folder is stored with one
  // trailing "/" (the root stays "/"); Cancel changes nothing.
  void cmdFind_Click();
  // "ยกเลิกภาพ": no slideshow folder (stored empty).
  void isButton1_Click();
  // "ปิด"
  void cmdCancle_Click();

  QFrame* GradientFrame1 = nullptr;
  QLineEdit* txtPath = nullptr;   // the folder in use, read-only
  QPushButton* cmdFind = nullptr;
  QPushButton* isButton1 = nullptr;
  QPushButton* cmdCancle = nullptr;
  QLineEdit* Text1 = nullptr;     // hidden: the browser's answer
  QLabel* lblTip = nullptr;       // hidden hint of the picture kinds
};

}  // namespace settings
