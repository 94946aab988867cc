#pragma once
// The missing-file check: shortly after the dialog appears it scans the whole
// library once and lists the songs whose media file is missing, with a
// summary; ticked songs can be deleted (with their own file, should it have
// come back), after which the library is scanned again.
#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace core {
class BusyLoop;
}
namespace library {
class clsSong;
}
namespace platform::widgets {
class ListGrid;
}

namespace manager {

class frmchkBadFile : public QDialog {
  Q_OBJECT

 public:
  explicit frmchkBadFile(QWidget* owner = nullptr);
  ~frmchkBadFile() override;
  static frmchkBadFile* IfLoaded();

  void Form_Load();
  void Timer1_Timer();
  void FindData();
  void Check2_Click();
  void cmdDel_Click();
  void cmdCancle_Click();
  void Form_Unload();

  platform::widgets::ListGrid* grdMusic = nullptr;
  QCheckBox* Check2 = nullptr;
  QPushButton* cmdDel = nullptr;
  QPushButton* cmdCancle = nullptr;
  QLabel* lblTitle = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  library::clsSong& Song();
  std::unique_ptr<library::clsSong> song_;
  // Holds a close while the ticked songs are deleted.
  core::BusyLoop* busy_ = nullptr;
  bool scanned_ = false;
};

}  // namespace manager
