#pragma once
// The about window of both programs: borderless, centred, a background
// picture in a dark-blue frame and one large label with thanks, the support
// contacts and a short verse. A click on the label closes it; dragging the
// label moves the window. Nothing in either program opens it.
#include <QWidget>

class QLabel;

namespace core {

class frmAbout : public QWidget {
  Q_OBJECT

 public:
  explicit frmAbout(QWidget* parent = nullptr);

  // The label's lines, separated by carriage returns.
  static QString AboutText();

  QLabel* lblShow = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Form_Load();
  QPixmap background_;
  bool dragged_ = false;  // the button went down and the window moved: its release is no click
};

}  // namespace core
