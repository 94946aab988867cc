#pragma once
// A frameless window that keeps the text typed into it, and a window of
// them shown on the X server: what the X key tests type into.
#include <QKeyEvent>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

namespace tunora::test {

class TypedWindow : public QWidget {
 public:
  TypedWindow() {
    setFocusPolicy(Qt::StrongFocus);
    setWindowFlag(Qt::FramelessWindowHint);
  }
  // Shown at `place`; false when the server never exposed it.
  bool ShowAt(const QRect& place) {
    setGeometry(place);
    show();
    return QTest::qWaitForWindowExposed(this);
  }
  QString text;

 protected:
  void keyPressEvent(QKeyEvent* e) override { text += e->text(); }
};

}  // namespace tunora::test
