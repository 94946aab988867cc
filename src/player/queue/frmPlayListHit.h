#pragma once
// The hit panel: the ten most played songs, read afresh each time the panel is
// shown, at the top right of the screen over the video. The user appends the
// ticked (or the selected) hits to the queue, plays one at once, or sets play
// counts back to zero. It hides after seven idle seconds.
#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QLabel;
class QTimer;
class QToolButton;
namespace platform::widgets {
class ListGrid;
}
namespace library {
class clsSong;
}

namespace player {

class frmPlayListHit : public QDialog {
  Q_OBJECT

 public:
  frmPlayListHit();
  ~frmPlayListHit() override;

  void Form_Load();
  void Form_Unload();

  // Rows are HitListRow: 1 tick, 2 title, 3 file name, 4 id, 5 start, 6 stop.
  platform::widgets::ListGrid* grdplaylist = nullptr;
  qint16 Tc = 0;
  QTimer* Timer2 = nullptr;
  QLabel* lblQ = nullptr;
  QCheckBox* Check1 = nullptr;  // tick every row
  QToolButton* cmdAdd = nullptr;
  QToolButton* cmdPlay = nullptr;
  QToolButton* cmdDel = nullptr;
  QToolButton* cmdDelall = nullptr;
  QToolButton* cmdClose = nullptr;
  library::clsSong& ObjClssong();

  void setBGFrom();
  void setData();
  // Reads the hit list from the library into the list.
  void Reload();
  // Appends the ticked hits (or the selected one) with their marks; true
  // when something was appended.
  bool AddPlayList();
  void getCountMusicList();
  void cmdAdd_Click();
  void cmdPlay_Click();
  void cmdDel_Click();
  void cmdDelall_Click();
  void Check1_Click();
  // Enter and double-click: append the selected hit without marks.
  void AppendSelected();
  void Timer2_Timer();
  void closePanel();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;

 private:
  std::unique_ptr<library::clsSong> song_;
};

}  // namespace player
