#pragma once
// A small key-help window showing key.txt of the program folder. No command
// of the player opens it; it is kept complete and tested for whoever will.
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace player {

class frmHelp : public QWidget {
  Q_OBJECT

 public:
  frmHelp();
  ~frmHelp() override;

  void Form_Load();
  void cmdOk_Click();

  QTextBrowser* txtHelp = nullptr;  // the rich-text box
  QCheckBox* chkNoShow = nullptr;   // framed check box without an action
  QPushButton* cmdOk = nullptr;     // "ปิดหน้าต่าง"
  QString HelpFile() const { return helpFile_; }

 private:
  QString helpFile_;
};

}  // namespace player
