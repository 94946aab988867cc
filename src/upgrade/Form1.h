#pragma once
// The upgrade program's one window: the old database (source) and the place of
// the new one (target), each chosen with an Open dialog filtered to
// karaoke.mdb, the status line lblT, the start button cmdT and the close
// button. The run itself is UpgradeRun; the window only wires it to widgets.
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace upgrade {

class UpgradeRun;

class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(QWidget* parent = nullptr);
  ~Form1() override;

  void Command1_Click();  // choose the source
  void Command2_Click();  // choose the target
  void cmdT_Click();      // the upgrade run
  void cmdCancel_Click(); // ends the program

  UpgradeRun& run() { return *run_; }

  QLabel* Label1 = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLineEdit* txtFileCur = nullptr;
  QPushButton* Command1 = nullptr;
  QGroupBox* Frame2 = nullptr;
  QLineEdit* TxtFileDis = nullptr;
  QPushButton* Command2 = nullptr;
  QLabel* lblT = nullptr;
  QPushButton* cmdT = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  void Form_Load();
  void chooseFile(QLineEdit* box, const QString& title);
  UpgradeRun* run_ = nullptr;
};

}  // namespace upgrade
