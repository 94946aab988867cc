#pragma once
// The album dialog: id, name, date, genre, record label, storage folder and
// memo of the album selected in the main window's album list. An album that
// cannot be read opens as a new album under the next free id, which OK adds.
//
// Contract with the main window: OK writes the saved album's id and name into
// the main window's album holder (txtidAlbum, txtNameAlbum) and unloads; Cancel
// empties the holder and unloads; the close box unloads and leaves the holder.
// A save that fails keeps the dialog open and hands nothing back.
#include <QWidget>
#include <QString>
#include <memory>

#include "library/clsAlbum.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace manager {

class frmAlbum : public QWidget {
  Q_OBJECT

 public:
  frmAlbum();
  ~frmAlbum() override;

  QString g_ChkNew;
  QString g_IDAlbum;

  void Form_Load();
  void Form_Unload();
  void setInterface();
  void LoadData();
  bool formOption(int option);
  bool SaveDataOption();
  void getDataOption();
  void GetDataToCbo(const QString& column, QComboBox* combo);
  void autoCbo(QComboBox* combo, int KeyCode, int Shift);

  void cmdOK_Click();
  void cmdCancle_Click();
  void cmdpathFile_Click();

  // True while the dialog holds a new album (the selected one could not be read).
  bool IsNewAlbum() const { return newAlbum_; }

  QLabel* txtidAlbum = nullptr;
  QDateTimeEdit* DtcurDate = nullptr;
  QComboBox* txtNameAlbum = nullptr;
  QComboBox* cboTypeSong = nullptr;
  QComboBox* cboGroupSong = nullptr;
  QLineEdit* txtPathFile = nullptr;
  QPushButton* cmdPathFile = nullptr;
  QPlainTextEdit* txtMemo = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  library::clsAlbum& ObjAlbum();
  // Unloads through the forms registry (the caller's continuation runs).
  void UnloadSelf();

  std::unique_ptr<library::clsAlbum> objAlbum_;
  bool newAlbum_ = true;
  // The outcome of the last save (formOption 2).
  library::clsAlbum::SaveOutcome lastSave_ = library::clsAlbum::SaveOutcome::Failed;
};

}  // namespace manager
