#pragma once
// A loading notice of the player ("the song list is loading, please wait"):
// a window without a control box, centred, with a progress bar. Nothing in
// the player opens it.
#include <QWidget>

class QLabel;
class QProgressBar;

namespace core {

class frmLoadData : public QWidget {
  Q_OBJECT

 public:
  explicit frmLoadData(QWidget* parent = nullptr);

  QLabel* Label3 = nullptr;
  QProgressBar* XPProgressBar = nullptr;
  QLabel* lblNotice = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;

 private:
  void Form_Load();
};

}  // namespace core
