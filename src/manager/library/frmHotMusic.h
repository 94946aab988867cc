#pragma once
// The most-played songs dialog: lists the songs by play count (the played
// ones from the most played down, or every song from the least played up),
// clears the play counts of ticked rows, or deletes ticked songs with their
// own files. The listing, clearing and deleting are clsSong's.
#include <QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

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

class frmHotMusic : public QDialog {
  Q_OBJECT

 public:
  explicit frmHotMusic(QWidget* owner = nullptr);
  ~frmHotMusic() override;
  // The open dialog, nullptr when none.
  static frmHotMusic* IfLoaded();

  void Form_Load();
  void optFind_Click(int Index);
  void cmdStart_Click();
  void FindData();
  void Check2_Click();
  void cmdEdit_Click();
  // Recomputes the summary from the rows shown; the size is summed in 64 bits.
  void getLoopFileSize();
  void cmdDel_Click();
  void cmdCancle_Click();
  void Form_Unload();

  std::array<QRadioButton*, 2> optFind{};
  QPushButton* cmdStart = nullptr;
  QLabel* lblTitle = nullptr;
  QCheckBox* Check2 = nullptr;
  platform::widgets::ListGrid* grdMusic = nullptr;
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdDel = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  library::clsSong& Song();
  int orderMode_ = 0;
  std::unique_ptr<library::clsSong> song_;
  // Holds a close while the ticked songs are deleted.
  core::BusyLoop* busy_ = nullptr;
};

}  // namespace manager
