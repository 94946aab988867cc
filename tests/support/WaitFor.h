#pragma once
// Waiting in a test on what it needs, with the program's events handled
// meanwhile (answers from threads come back through them).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tunora::test {

// Polls done() every 100 ms (handling events) until it holds or ms pass.
template <class Done>
bool WaitFor(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (done()) return true;
    QCoreApplication::processEvents();
    QThread::msleep(100);
  }
  return done();
}

}  // namespace tunora::test
