#pragma once
// The database location dialog of the player: shown at start-up when the
// configured song database is missing. The user types or picks the file; the
// test registers the data source "velmo" for it, connects through it and,
// when that works, stores the path and enables OK, which closes the dialog
// and runs the start-up again. Cancel, or closing the window, ends the program.
#include <QDialog>
#include <functional>

#include "platform/db/Connection.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

class frmPathDbMaster : public QDialog {
  Q_OBJECT

 public:
  using Action = std::function<void()>;

  // Shows a new dialog, modeless and without owner, as the start-up does.
  // `restart` runs after OK; Cancel ends the application's event loop.
  static frmPathDbMaster* ShowForStartUp(Action restart);

  // `endProgram` ends the program (Cancel, the close button).
  frmPathDbMaster(Action restart, Action endProgram, QWidget* parent = nullptr);
  ~frmPathDbMaster() override;

  // -1 when the test query ran, 0 when it failed (after its box). Option 1
  // announces a success in a box too.
  int CheckConnect(int prmOption);
  // -1 when the data source was registered for the typed file, 0 when there
  // is no such file or the registration could not be stored.
  int SetODBC();
  void UnloadForm();
  // Keeps a number in the per-user settings store ("karaoke").
  void SaveNextSystemSetting(int value);

  void Form_Load();
  void cmdBrowse_Click();
  void cmdTestConnect_Click();
  void cmdOk_Click();
  void cmdCancle_Click();

  // The controls.
  QLabel* Label6 = nullptr;
  QLineEdit* TxtPath = nullptr;
  QPushButton* cmdBrowse = nullptr;
  QPushButton* cmdTestConnect = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdCancle = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Lbltitle = nullptr;

  // The test connection, open only during a test.
  platform::db::Connection Conn2;
  QString g_PathDb;
  int g_fromActive = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildControls();
  void SelectPath();

  Action restart_;
  Action endProgram_;
  bool leaving_ = false;  // closed by OK or UnloadForm, not by the user
};

}  // namespace core
