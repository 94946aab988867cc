// The guard of a window's yielding loops: a close or an unload during the loop
// ends the loop and then the window; commands given meanwhile run after it,
// in order, and not at all when the window closes.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

#include "core/BusyLoop.h"

namespace core::test {
namespace {

class BusyWindow : public QWidget {
 public:
  BusyWindow() {
    setAttribute(Qt::WA_DeleteOnClose);
    busy = new BusyLoop(this);
  }
  // A loop of n turns that yields each turn; the step runs at its first turn.
  int Loop(int n, std::function<void()> step = {}) {
    if (step) QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
    BusyLoop::Scope running(*busy);
    int turns = 0;
    for (; turns < n; ++turns) {
      if (!busy->Yield()) break;
      visited = turns;  // touches the window after every yield
    }
    return turns;
  }
  BusyLoop* busy = nullptr;
  int visited = -1;
};

void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(BusyLoop, ACloseOrAnUnloadDuringTheLoopEndsItAndThenTheWindow) {
  const std::function<void(QWidget*)> ways[] = {
      [](QWidget* w) { w->close(); },
      [](QWidget* w) { w->deleteLater(); },
  };
  for (const auto& closeIt : ways) {
    QPointer<BusyWindow> window(new BusyWindow);
    window->show();
    int turns = -1;
    // The loop runs inside an event, as a click handler's does.
    QMetaObject::invokeMethod(
        window, [&] { turns = window->Loop(100, [&] { closeIt(window); }); }, Qt::QueuedConnection);
    QCoreApplication::sendPostedEvents();
    EXPECT_GE(turns, 0);
    EXPECT_LT(turns, 2);  // ended at the yield that saw the close
    EXPECT_FALSE(window.isNull());  // still whole when its loop returned
    Settle();
    EXPECT_TRUE(window.isNull());
  }
}

TEST(BusyLoop, CommandsGivenDuringTheLoopRunAfterItInOrder) {
  QPointer<BusyWindow> window(new BusyWindow);
  QStringList ran;
  window->busy->WhenIdle([&] { ran << "idle"; });  // nothing runs: at once
  EXPECT_EQ(ran, QStringList{"idle"});
  int turnsWhenFirstRan = -1;
  window->Loop(5, [&] {
    window->busy->WhenIdle([&] {
      turnsWhenFirstRan = window->visited;
      ran << "first";
      window->Loop(3);  // a command that yields itself holds the next one back
    });
    window->busy->WhenIdle([&] { ran << "second"; });
  });
  EXPECT_EQ(ran, QStringList{"idle"});
  Settle();
  EXPECT_EQ(ran, (QStringList{"idle", "first", "second"}));
  EXPECT_EQ(turnsWhenFirstRan, 4);  // the whole loop had run
  delete window;
}

TEST(BusyLoop, CommandsWaitingWhenTheWindowClosesNeverRun) {
  QPointer<BusyWindow> window(new BusyWindow);
  window->show();
  bool ran = false;
  window->Loop(5, [&] {
    window->busy->WhenIdle([&] { ran = true; });
    window->close();
  });
  Settle();
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(ran);
}

// A paced loop lets the window turn at its first step, then after every
// 16 quick steps, or as soon as 10 ms have gone by, whichever comes first: a
// loop of slow steps turns at each of them.
TEST(BusyLoop, APacedLoopTurnsAfterEnoughStepsOrEnoughTime) {
  struct Case {
    qint64 msPerStep;
    int turns;  // in 40 steps
  };
  for (const Case& c : {Case{0, 3}, Case{3, 10}, Case{10, 40}, Case{25, 40}}) {
    SCOPED_TRACE(c.msPerStep);
    BusyLoop busy(nullptr);
    qint64 now = 1000;
    BusyLoop::Pace pace(busy, 16, 10, [&] { return now; });
    int turns = 0;
    for (int step = 0; step < 40; ++step) {
      if (pace.Due()) {
        ++turns;
        EXPECT_TRUE(pace.Yield());
      }
      now += c.msPerStep;  // the step's work
    }
    EXPECT_EQ(turns, c.turns);
  }
}

}  // namespace
}  // namespace core::test
