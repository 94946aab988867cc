#pragma once
// The database window: backs the program folder's karaoke.mdb up into a dated
// file of a chosen folder, restores it from a backup, and compacts it. A
// restore or compaction that succeeded ends the manager (a restore starts it
// again, as its message announces); one that was refused or failed leaves
// the database as it was and the manager running.
#include <QDateTime>
#include <QDialog>
#include <functional>

class QPushButton;

namespace manager {

class frmDataBase : public QDialog {
  Q_OBJECT

 public:
  explicit frmDataBase(QWidget* owner = nullptr);
  ~frmDataBase() override;
  static frmDataBase* IfLoaded();

  // Tests pin the clock and replace the restart (the default starts this
  // program again and ends the running manager); nullptr restores the default.
  static void SetClock(std::function<QDateTime()> clock);
  static void SetRestartHook(std::function<void()> restart);

  void Form_Load();
  void cmdBackUp_Click();
  void cmdReData_Click();
  void isButton1_Click();

  QPushButton* cmdBackUp = nullptr;
  QPushButton* cmdReData = nullptr;
  QPushButton* isButton1 = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
};

}  // namespace manager
