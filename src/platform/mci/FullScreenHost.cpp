/*
 * Moves a video surface into a borderless, always-on-top window covering a screen and back again.
 * The constructor reparents the surface, filters its clicks and polls ended four times a second.
 * Return is the single way back: Esc, a click on the window or surface, the poll, or destruction
 * all end there. It runs once, returns the surface to its home widget (or hides it when home is
 * gone), and schedules the window's deletion.
 */
#include "platform/mci/FullScreenHost.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/mci/VideoSurface.h"

namespace platform::mci {

FullScreenHost::FullScreenHost(VideoSurface* surface, QWidget* home, std::function<bool()> ended)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      surface_(surface),
      home_(home),
      ended_(std::move(ended)) {
  setObjectName(QStringLiteral("FullScreenVideo"));
  setAttribute(Qt::WA_DeleteOnClose);
  setStyleSheet(QStringLiteral("background: black;"));
  setAttribute(Qt::WA_StyledBackground);
  setCursor(Qt::BlankCursor);
  // The screen of the picture box, else the primary screen; with neither, the window keeps its
  // default geometry.
  QScreen* screen = home && home->screen() ? home->screen() : QGuiApplication::primaryScreen();
  if (screen) setGeometry(screen->geometry());
  // The native surface keeps its window id when it changes parent, so mpv
  // goes on drawing into it.
  surface->setParent(this);
  surface->setGeometry(rect());
  surface->installEventFilter(this);
  surface->show();
  watch_.setInterval(250);
  connect(&watch_, &QTimer::timeout, this, [this] {
    // A surface already destroyed (the device closed) also ends the full screen.
    if (!surface_ || (ended_ && ended_())) Return();
  });
  watch_.start();
  showFullScreen();
  raise();
  activateWindow();
  setFocus();
}

FullScreenHost::~FullScreenHost() {
  // Set first so that Return does not schedule deleteLater on an object already being destroyed.
  destroying_ = true;
  Return();
}

bool FullScreenHost::ScreenLargerThan(const QWidget* box) {
  if (!box) return false;
  const QScreen* screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QSize full = screen->geometry().size();
  return box->width() < full.width() || box->height() < full.height();
}

void FullScreenHost::Return() {
  // Every trigger may fire after another, for example a click after the poll; only the first acts.
  if (returned_) return;
  returned_ = true;
  watch_.stop();
  if (surface_) {
    surface_->removeEventFilter(this);
    if (home_) {
      surface_->setParent(home_);
      surface_->setGeometry(home_->rect());
      surface_->show();
      surface_->raise();
    } else {
      surface_->setParent(nullptr);
      // With the home widget gone the surface becomes a hidden top-level widget rather than
      // staying a child of this window, which is about to be deleted.
      surface_->hide();
    }
  }
  hide();
  if (!destroying_) deleteLater();
}

void FullScreenHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Return();
    return;
  }
  QWidget::keyPressEvent(event);
}

void FullScreenHost::mousePressEvent(QMouseEvent*) { Return(); }

bool FullScreenHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == surface_ && event->type() == QEvent::MouseButtonPress) {
    Return();
    // The click is consumed so the surface does not also handle it.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FullScreenHost::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Once returned, the surface belongs to its home and is no longer sized to this window.
  if (surface_ && !returned_) surface_->setGeometry(rect());
}

}  // namespace platform::mci
