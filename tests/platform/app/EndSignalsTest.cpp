// SIGTERM and SIGHUP caught in this test process: the end runs on the event
// loop, at its top, once; a signal that came before the loop ran waits for
// it, and one that comes while a message box waits for its answer first
// answers the box.
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

#include "platform/app/EndSignals.h"

namespace {

// Runs the event loop until the end ran (the bound is only the failure's).
void RunUntilEnded(const bool& ended) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (ended) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(EndSignals, ASignalBeforeTheLoopRunsEndsOnceTheLoopRuns) {
  platform::EndSignals::Catch();
  ASSERT_EQ(::raise(SIGHUP), 0);  // caught: this process goes on
  ASSERT_EQ(platform::EndSignals::Received(), SIGHUP);
  int ends = 0;
  bool ended = false;
  std::unique_ptr<QObject> watch(platform::EndSignals::Watch([&] {
    ++ends;
    ended = true;
  }));
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(ends, 0);  // nothing runs before the loop
  RunUntilEnded(ended);
  EXPECT_EQ(ends, 1);
  // A second signal after the end ran changes nothing (its byte is in the
  // pipe before the events are handled).
  ASSERT_EQ(::raise(SIGTERM), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(ends, 1);
}

TEST(EndSignals, ASignalUnderAWaitingMessageBoxAnswersItAndEndsAtTheTopOfTheLoop) {
  platform::EndSignals::Catch();
  bool ended = false;
  bool boxAnswered = false;
  int levelAtEnd = -1;
  std::unique_ptr<QObject> watch(platform::EndSignals::Watch([&] {
    ended = true;
    levelAtEnd = QThread::currentThread()->loopLevel();
    EXPECT_TRUE(boxAnswered) << "the end ran under the waiting box";
    // Such an end would leave the box waiting for ever: answered here.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
  }));
  ASSERT_NE(watch, nullptr);
  QTimer::singleShot(0, [&] {
    QMessageBox box(QMessageBox::Question, "Tunora", "?", QMessageBox::Yes | QMessageBox::No);
    // The signal comes while the box waits in its own loop.
    QTimer::singleShot(0, &box, [] { ::raise(SIGTERM); });
    box.exec();
    boxAnswered = true;
  });
  RunUntilEnded(ended);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(boxAnswered);
  EXPECT_EQ(levelAtEnd, 1);  // the loop RunUntilEnded runs, nothing nested in it
}

}  // namespace
