// SIGTERM and SIGHUP caught in this test process: the end runs on the main
// event loop, at its top, once; a signal that came before the loop ran waits
// for it, and one that comes while a message box waits for its answer (one
// of the start, before the main loop runs, included) first answers the box;
// one that comes while a loop of a window yields to the event loop from
// within a handler tells the loop to end, and the end runs once it has.
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

#include "platform/app/EndSignals.h"

namespace {

// Runs the main loop until the end leaves it (the bound is only the failure's).
void RunUntilEnded() {
  QTimer bound;
  bound.setSingleShot(true);
  QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  bound.start(60000);
  platform::EndSignals::RunMainLoop();
}

// A box waiting for its answer, the signal sent once it waits.
void AskWhileASignalComes() {
  QMessageBox box(QMessageBox::Question, "Tunora", "?", QMessageBox::Yes | QMessageBox::No);
  QTimer::singleShot(0, &box, [] { ::raise(SIGTERM); });
  box.exec();
}

// The end as the test sees it: whether it ran, and in a loop of which level.
// An end run under a waiting box answers it (the box would wait for ever).
struct EndSeen {
  bool ended = false;
  int level = -1;
  std::unique_ptr<QObject> watch{platform::EndSignals::Watch([this] {
    ended = true;
    level = QThread::currentThread()->loopLevel();
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
    QCoreApplication::exit(0);
  })};
};

TEST(EndSignals, ASignalBeforeTheLoopRunsEndsOnceTheLoopRuns) {
  platform::EndSignals::Catch();
  ASSERT_EQ(::raise(SIGHUP), 0);  // caught: this process goes on
  ASSERT_EQ(platform::EndSignals::Received(), SIGHUP);
  int ends = 0;
  bool ended = false;
  std::unique_ptr<QObject> watch(platform::EndSignals::Watch([&] {
    ++ends;
    ended = true;
    QCoreApplication::exit(0);
  }));
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(ends, 0);  // nothing runs before the loop
  RunUntilEnded();
  EXPECT_TRUE(ended);
  EXPECT_EQ(ends, 1);
  // A second signal after the end ran changes nothing (its byte is in the
  // pipe before the events are handled).
  ASSERT_EQ(::raise(SIGTERM), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(ends, 1);
}

TEST(EndSignals, ASignalUnderAWaitingMessageBoxAnswersItAndEndsAtTheTopOfTheLoop) {
  platform::EndSignals::Catch();
  EndSeen end;
  ASSERT_NE(end.watch, nullptr);
  bool endedUnderTheBox = true;
  QTimer::singleShot(0, [&] {
    AskWhileASignalComes();
    endedUnderTheBox = end.ended;
  });
  RunUntilEnded();
  EXPECT_TRUE(end.ended);
  EXPECT_FALSE(endedUnderTheBox);
  EXPECT_EQ(end.level, 1);  // the main loop, nothing nested in it
}

// A box of the start, up before the main loop runs, is answered at the
// signal; the end waits for the main loop (an end run under the box, or
// before any loop it could leave, would leave the program running).
TEST(EndSignals, ASignalUnderABoxOfTheStartAnswersItAndEndsOnceTheMainLoopRuns) {
  platform::EndSignals::Catch();
  EndSeen end;
  ASSERT_NE(end.watch, nullptr);
  AskWhileASignalComes();
  EXPECT_FALSE(end.ended) << "the end ran under the start's box";
  RunUntilEnded();
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.level, 1);
}

// A loop under way (an import yielding between its songs) is told the
// program ends; the end waits for it to return (an end run under it would
// leave the run's work half done, or the program running after it).
TEST(EndSignals, ASignalDuringALoopUnderWayEndsOnceTheLoopHasReturned) {
  platform::EndSignals::Catch();
  EndSeen end;
  ASSERT_NE(end.watch, nullptr);
  bool endedUnderTheLoop = true;
  bool loopToldToEnd = false;
  QTimer::singleShot(0, [&] {
    platform::EndSignals::LoopUnderWay underWay;
    ASSERT_EQ(::raise(SIGTERM), 0);
    // Turns of the event loop, as the loop's steps yield, in which the end
    // is taken up (and tried again while the loop is under way).
    QTimer step;
    step.start(10);
    for (int turn = 0; turn < 10; ++turn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    loopToldToEnd = platform::EndSignals::Ending();
    endedUnderTheLoop = end.ended;
  });
  RunUntilEnded();
  EXPECT_TRUE(loopToldToEnd);
  EXPECT_FALSE(endedUnderTheLoop) << "the end ran under the loop";
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.level, 1);
}

}  // namespace
