/*
 * A black, frameless, always-on-top native window covering a screen, for video drawn through its
 * window id. It never leaves on its own: Esc, a click, a close from outside and the end poll all
 * call requestLeave, which runs the leaveRequested callback once; the backend then hides and
 * destroys it, and beforeDestroy runs from the destructor.
 */
#include "platform/mci/FullScreenWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>

namespace platform::mci {

FullScreenWindow::FullScreenWindow(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("mciFullScreenVideo"));
  setAttribute(Qt::WA_NativeWindow);
  // Closing must not delete the window; its owner destroys it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setCursor(Qt::BlankCursor);
  setFocusPolicy(Qt::StrongFocus);
  if (screen) {
    setScreen(screen);
    setGeometry(screen->geometry());
  }
  endPoll_.setInterval(kEndPollMs);
  connect(&endPoll_, &QTimer::timeout, this, [this] {
    // The callback is optional; with none set the poll never ends the full screen.
    if (finished && finished()) requestLeave();
  });
  endPoll_.start();
}

FullScreenWindow::~FullScreenWindow() {
  endPoll_.stop();
  // Runs after the poll stops, so no timeout reaches the callbacks during teardown.
  if (beforeDestroy) beforeDestroy();
}

qint64 FullScreenWindow::nativeId() { return qint64(winId()); }

void FullScreenWindow::requestLeave() {
  // Asked once: the backend hides the window and destroys it later.
  endPoll_.stop();
  // The callback is taken out before it runs, so later triggers find it empty and do nothing.
  if (auto leave = std::exchange(leaveRequested, nullptr)) leave();
}

void FullScreenWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    requestLeave();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FullScreenWindow::mousePressEvent(QMouseEvent*) { requestLeave(); }

void FullScreenWindow::closeEvent(QCloseEvent* event) {
  // A close from outside (the window manager) leaves the full screen; the
  // backend destroys the window itself.
  event->ignore();
  requestLeave();
}

}  // namespace platform::mci
