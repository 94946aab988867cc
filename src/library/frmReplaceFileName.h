#pragma once
// The small progress window of the bulk renaming: a fixed caption line, a
// progress bar and a status line. The user cannot close it; the run that
// opens it always closes it.
#include <QDialog>

#include "library/SongFileRenamer.h"

class QLabel;
class QProgressBar;

namespace library {

class frmReplaceFileName : public QDialog, public RenameProgress {
  Q_OBJECT
 public:
  explicit frmReplaceFileName(QWidget* owner = nullptr);

  void Begin(int total) override;
  void Step(int processed, int renamed, int total) override;
  // Ends the run: the window goes away.
  void Finish();

  QLabel* Label1 = nullptr;
  QProgressBar* pgb = nullptr;
  QLabel* lblShow = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool finished_ = false;
};

}  // namespace library
