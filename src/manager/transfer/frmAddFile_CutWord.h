#pragma once
// The column text tool: a small modal window that edits the title or the
// artist column of the import grid at once (cut characters at the front or
// the back, remove one character everywhere, or put one text into every
// row). It changes only the grid's cells.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform::widgets {
class ListGrid;
}

namespace manager::transfer {

class frmAddFile_CutWord : public QDialog {
  Q_OBJECT
 public:
  // The tool of the import window: it works on column g_Col (3 title, 4
  // artist) of the import window's grid.
  frmAddFile_CutWord();
  // The tool on another grid.
  frmAddFile_CutWord(platform::widgets::ListGrid* grid, int g_Col, QWidget* parent = nullptr);

  void Form_Load();
  void cmdOK_Click();
  void cmdCLs_Click();
  void cmdClose_Click();

  int g_Col = 3;
  QComboBox* cboBef = nullptr;
  QComboBox* cboAef = nullptr;
  QLineEdit* txtChar = nullptr;
  QLineEdit* txtChang = nullptr;
  QPushButton* cmdCLs = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdClose = nullptr;

 private:
  platform::widgets::ListGrid* grid_;
};

}  // namespace manager::transfer
