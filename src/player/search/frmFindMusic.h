#pragma once
// The list search window: a modal window over the player that searches the
// song library by code, title, album or artist as the user types, and edits a
// copy of the queue beside the results (grdMusic): add results, delete and
// reorder rows, play one row at once. Closing writes the copy back as the new
// queue. When the player starts the next queued song while the window is open,
// the started row leaves the copy, the copy is written back and the window
// closes, so nothing picked is lost. While the box holds at most one
// character, a typed digit switches to the code search and any other
// character to the title search.
#include <QDialog>
#include <array>
#include <QList>
#include <QString>

#include "player/search/SongPrefixSearch.h"

class QLineEdit;
class QPushButton;
class QTimer;
namespace platform::widgets {
class ListGrid;
}

namespace player {

class frmFindMusic : public QDialog {
  Q_OBJECT

 public:
  frmFindMusic();
  ~frmFindMusic() override;

  void Form_Load();
  void Form_Unload();  // stores the window's height, top and left

  QString chkModeList;  // "list": the queue grid comes first in the tab order
  QLineEdit* txtFind = nullptr;
  std::array<QPushButton*, 4> optFind{};
  QPushButton* cmdOK = nullptr;      // "เล่น"
  QPushButton* cmdCancle = nullptr;  // "ปิด"
  QPushButton* cmdAdd = nullptr;     // ">>"
  QPushButton* cmdDel = nullptr;     // "<<"
  platform::widgets::ListGrid* grdList = nullptr;   // results
  platform::widgets::ListGrid* grdMusic = nullptr;  // the copy of the queue
  QTimer* Timer2 = nullptr;                         // first focus
  int Mode() const { return mode_; }
  // The widgets Tab goes through, in order.
  const QList<QWidget*>& TabOrder() const { return tabOrder_; }

  // Runs the search and refills the list; true when a row was listed.
  bool GetGrdList(QString& text, platform::widgets::ListGrid* list, int mode);
  void txtFind_Change();
  void optFind_Click(int Index);
  bool AddPlayMusic();  // queue -> grid
  void AddGrdMusic();   // selected result -> grid
  void cmdDel_Click();  // selected grid row (or the first) leaves the grid
  void cmdOk_Click();   // play the selected grid row
  bool AddPlayList();   // grid -> queue
  void cmdCancle_Click();
  void getCountMusicList();
  // The player started queue row `row` while the window is open: that row
  // leaves the copy, the copy is written back, the window closes.
  void SongStartedFromQueue(int row);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;  // Form_MouseMove
  bool focusNextPrevChild(bool next) override;
  void reject() override;

 private:
  void finish();
  int mode_ = 2;
  QList<QWidget*> tabOrder_;
};

}  // namespace player
