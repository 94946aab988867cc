/*
 * Implements the window guard: the constructor filters the window's events, and each Scope raises
 * a depth counter that Leave lowers. A close or deferred delete that arrives while the depth is
 * above zero is swallowed and remembered. When the last Scope ends, Settle runs from the message
 * loop and either replays the held delete or close, or runs the WhenIdle commands in the order
 * they were given.
 */
#include "core/BusyLoop.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <chrono>

namespace core {

BusyLoop::BusyLoop(QWidget* window) : QObject(window), window_(window) {
  if (window) window->installEventFilter(this);
}

BusyLoop::Scope::Scope(BusyLoop& owner) : owner_(owner) { ++owner_.depth_; }

BusyLoop::Scope::~Scope() { owner_.Leave(); }

BusyLoop::AskBeforeClose::AskBeforeClose(BusyLoop& owner, std::function<bool()> stop) : owner_(owner) {
  owner_.stopQuestion_ = std::move(stop);
}

BusyLoop::AskBeforeClose::~AskBeforeClose() { owner_.stopQuestion_ = nullptr; }

// processEvents delivers any pending close to the filter, so Closing is read after it; a close
// that arrives during this call makes this very call return false.
bool BusyLoop::Yield() {
  QCoreApplication::processEvents();
  return !Closing();
}

// Resets the count and the time after yielding, so Due measures both limits from here: with steps
// 16 and ms 10, the next yield comes at the 16th Due call or 10 ms on.
bool BusyLoop::Pace::Yield() {
  const bool goOn = owner_.Yield();
  sinceYield_ = 0;
  started_ = true;
  since_ = now_();
  return goOn;
}

qint64 BusyLoop::Pace::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void BusyLoop::WhenIdle(std::function<void()> command) {
  if (!command || Closing()) return;
  // While commands wait, a new one is queued even when no loop runs, so it keeps its place behind
  // them.
  if (!Busy() && waiting_.isEmpty()) {
    command();
    return;
  }
  waiting_.append(std::move(command));
}

bool BusyLoop::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || !Busy()) return false;
  if (event->type() == QEvent::Close) {
    // Refused for now: the window closes when the loop has ended.
    event->ignore();
    // Only an agreed close is held; a refused one is dropped and the loop goes on.
    if (CloseAgreed()) closeHeld_ = true;
    return true;
  }
  // Swallowing the delete keeps the window alive until Settle posts it again.
  if (event->type() == QEvent::DeferredDelete) {
    deleteHeld_ = true;
    return true;
  }
  return false;
}

bool BusyLoop::CloseAgreed() {
  if (Closing() || !stopQuestion_) return true;
  // A second close while the question is up waits for its answer.
  if (asking_) return false;
  asking_ = true;
  // The loop stands still while the question is up.
  const std::function<bool()> ask = stopQuestion_;
  const bool stop = ask();
  asking_ = false;
  return stop;
}

void BusyLoop::Leave() {
  if (--depth_ > 0) return;
  // Settled from the message loop, once the loop's own code has returned.
  QMetaObject::invokeMethod(this, &BusyLoop::Settle, Qt::QueuedConnection);
}

void BusyLoop::Settle() {
  if (Busy() || settling_) return;
  // A held delete wins over a held close, and the waiting commands are dropped because the window
  // goes.
  if (deleteHeld_) {
    waiting_.clear();
    deleteHeld_ = false;
    closeHeld_ = false;
    if (window_) QCoreApplication::postEvent(window_, new QDeferredDeleteEvent());
    return;
  }
  if (closeHeld_) {
    waiting_.clear();
    closeHeld_ = false;
    if (window_) window_->close();
    return;
  }
  settling_ = true;
  // A command may delete this object along with its parent window; the pointer ends the loop then,
  // and settling_ keeps a Settle reached from inside a command from running commands out of order.
  QPointer<BusyLoop> alive(this);
  while (alive && !Busy() && !Closing() && !waiting_.isEmpty()) {
    const std::function<void()> command = waiting_.takeFirst();
    command();
  }
  if (alive) settling_ = false;
}

}  // namespace core
