#pragma once
// Keeps a window whole while one of its loops yields to the message loop.
//
// A window owns one BusyLoop; each loop that calls Yield runs inside a Scope.
// While a Scope lives, a close of the window (title bar, its own close
// button, an unload that deletes it) is held: the next Yield answers false so
// that the loop ends, and the window closes (or goes away) once the last loop
// has ended. Commands that must not act on a half-done list go through
// WhenIdle: they run at once when no loop runs, otherwise in the order given
// after the loop, and not at all when the window closes meanwhile. A loop
// whose end loses the user's work (a long copy) asks before a close stops it
// (AskBeforeClose); an unload is never asked about.
//
//   core::BusyLoop::Scope running(busy_);
//   for (...) { if (!busy_.Yield()) break; ... }
//
// A loop of many small steps yields through a Pace instead: once every few
// steps or every few milliseconds, so that the window answers at once while
// a turn of the message loop (a repaint) is not paid for each step.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "platform/app/EndSignals.h"

namespace core {

class BusyLoop : public QObject {
 public:
  // window may be nullptr: Yield then only yields.
  explicit BusyLoop(QWidget* window);

  // One loop of the window runs while a Scope lives (scopes may nest).
  class Scope {
   public:
    explicit Scope(BusyLoop& owner);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BusyLoop& owner_;
    platform::EndSignals::LoopUnderWay underWay_;
  };

  // While one lives, a close of the window during a loop first asks the
  // question: false refuses the close, and the loop goes on.
  class AskBeforeClose {
   public:
    AskBeforeClose(BusyLoop& owner, std::function<bool()> stop);
    ~AskBeforeClose();
    AskBeforeClose(const AskBeforeClose&) = delete;
    AskBeforeClose& operator=(const AskBeforeClose&) = delete;

   private:
    BusyLoop& owner_;
  };

  // Yields a loop's steps now and then: the first step, then once `steps`
  // steps have passed or `ms` milliseconds have, whichever comes first.
  //   core::BusyLoop::Pace pace(busy_, 16, 10);
  //   for (...) { if (pace.Due()) { show progress; if (!pace.Yield()) break; } ... }
  class Pace {
   public:
    // Milliseconds of a clock that never goes back.
    using Clock = std::function<qint64()>;
    // now: the clock the pace reads (the system's monotonic one; tests give their own).
    Pace(BusyLoop& owner, int steps, qint64 ms, Clock now = MonotonicMs)
        : owner_(owner), steps_(steps), ms_(ms), now_(std::move(now)) {}
    // Counts one step; true when the loop should yield before it.
    bool Due() { return !started_ || ++sinceYield_ >= steps_ || now_() - since_ >= ms_; }
    // Yields now (as BusyLoop::Yield) and starts counting again.
    bool Yield();
    // Due, then Yield when due; false once the loop should end.
    bool Step() { return !Due() || Yield(); }

   private:
    static qint64 MonotonicMs();

    BusyLoop& owner_;
    int steps_;
    qint64 ms_;
    Clock now_;
    int sinceYield_ = 0;
    bool started_ = false;
    qint64 since_ = 0;  // the clock's reading at the last yield
  };

  bool Busy() const { return depth_ > 0; }
  // A close or unload of the window waits for the running loop to end; so
  // does the program's end.
  bool Closing() const { return closeHeld_ || deleteHeld_ || platform::EndSignals::Ending(); }
  // Lets the message loop run; false once the loop should end.
  bool Yield();
  // Runs the command now when no loop runs, else after the loops end.
  void WhenIdle(std::function<void()> command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Leave();
  // Whether a close that came during a loop may end it.
  bool CloseAgreed();
  // After the last loop ended: the held close first, else the waiting commands.
  void Settle();

  QPointer<QWidget> window_;
  int depth_ = 0;
  bool closeHeld_ = false;
  bool deleteHeld_ = false;
  bool settling_ = false;
  std::function<bool()> stopQuestion_;
  bool asking_ = false;
  QList<std::function<void()>> waiting_;
};

}  // namespace core
