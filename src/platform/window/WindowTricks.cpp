// Owned and keep-on-top windows, dragging and the pointer.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/window/BlockedWindowKeys.h"
#include "platform/window/Window.h"
#include "platform/window/XServer.h"

namespace platform::window {

namespace {

// Moves a window after the pointer until the left button is released; used
// where the window manager offers no move of its own.
class PointerDrag : public QObject {
 public:
  PointerDrag(QWidget* window, const QPoint& offset) : window_(window), offset_(offset) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (!window_) {
      deleteLater();
      return false;
    }
    const bool released = event->type() == QEvent::MouseButtonRelease ||
                          (event->type() == QEvent::MouseMove &&
                           !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton));
    if (event->type() == QEvent::MouseMove && !released) {
      window_->move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - offset_);
    } else if (released) {
      // A move without the button means the release went elsewhere.
      qApp->removeEventFilter(this);
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QPoint offset_;
};

}  // namespace

void SetTransientFor(QWidget* window, QWidget* owner) {
  if (!window) return;
  window = window->window();
  if (owner) owner = owner->window();
  // Both native windows exist from here on.
  window->winId();
  QWindow* ownerHandle = nullptr;
  if (owner) {
    owner->winId();
    ownerHandle = owner->windowHandle();
  }
  if (QWindow* handle = window->windowHandle()) handle->setTransientParent(ownerHandle);
}

void SetKeepOnTop(QWidget* window, bool onTop) {
  if (!window) return;
  window = window->window();
  if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = window->isVisible();
  // Changing the flags hides the window; it comes back where it was.
  const QRect place = window->geometry();
  window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) {
    window->setGeometry(place);
    window->show();
  }
}

void StartDrag(QWidget* window) {
  if (!window) return;
  window = window->window();
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (window->windowHandle() && window->windowHandle()->startSystemMove()) return;
  new PointerDrag(window, QCursor::pos() - window->pos());
}

void MovePointer(const QPoint& globalPosition) { QCursor::setPos(globalPosition); }

void HidePointer(QWidget* window, bool hide) {
  if (!window) return;
  if (hide) {
    window->setCursor(Qt::BlankCursor);
  } else {
    window->unsetCursor();
  }
}

bool WaitForFocus(QWidget* window, int ms) {
  QPointer<QWidget> shown(window);
  QElapsedTimer clock;
  clock.start();
  const auto focused = [&] { return shown && shown->isActiveWindow(); };
  bool inputLeftUnread = false;
  bool handed = false;
  HoldBlockedKeysDuringFocusWait(true);
  while (shown && shown->isVisible() && !focused() && clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    inputLeftUnread = true;
    // On the screen, it takes the focus from the program's own window at
    // once: keys typed from then on are its own, however slow the manager.
    if (!handed && shown && shown->windowHandle() && shown->windowHandle()->isExposed()) {
      MoveFocusTo(shown->windowHandle(), false);
      handed = true;
    }
    if (!focused()) QThread::msleep(5);
  }
  HoldBlockedKeysDuringFocusWait(false);
  // The keys and clicks left unread stay in the platform's queue, which the
  // event loop looks at again only once it wakes: with the screen still,
  // nothing more would wake it, and they would wait until something else
  // happened (a panel hiding itself seconds later, the keys then reaching
  // the window below). It wakes once the caller has handed over the keys it
  // held.
  if (inputLeftUnread) QCoreApplication::eventDispatcher()->wakeUp();
  return focused();
}

}  // namespace platform::window
