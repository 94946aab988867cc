#pragma once
// The song find dialog: finds songs across the library by code, title,
// artist, album name or size, matched at the start, anywhere or at the end
// (SL's three modes), at every change of the text; edits a found song's title
// and artist through the song edit dialog, or deletes a song with its own
// file. Closing with its button only hides it, so the next opening shows the
// same search; the window's close box unloads it.
#include <QDialog>
#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace library {
class clsSong;
}
namespace platform::widgets {
class ListGrid;
}

namespace manager {

class frmEditList_FindData : public QDialog {
  Q_OBJECT

 public:
  // The dialog, loaded on first use; IfLoaded never loads it.
  static frmEditList_FindData* Load();
  static frmEditList_FindData* IfLoaded();
  frmEditList_FindData();
  ~frmEditList_FindData() override;

  void Form_Load();
  void FindData(const QString& text);
  void cmdFind_Click();
  void optFind2_Click(int Index);
  void optSQL_Click(int Index);
  // Hands the row's title and artist to the song edit dialog and stores what
  // comes back (title and artist only; the marks stay as they are).
  void ShowEdit(int Index, platform::widgets::ListGrid& list);
  void cmdEdit_Click();
  void cmdDel_Click();
  void cmdCancle_Click();
  void Form_Unload();

  int SearchField() const { return searchField_; }
  int MatchMode() const { return matchMode_; }

  std::array<QPushButton*, 5> optFind2{};
  std::array<QRadioButton*, 3> optSQL{};
  QLabel* lblFind = nullptr;
  QLineEdit* txtFind = nullptr;
  QPushButton* cmdFind = nullptr;
  QLabel* lblTitle = nullptr;
  platform::widgets::ListGrid* grdMusic = nullptr;
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdDel = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  library::clsSong& Song();
  int searchField_ = 1;
  int matchMode_ = 0;
  std::unique_ptr<library::clsSong> song_;
};

}  // namespace manager
