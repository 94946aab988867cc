#pragma once
// A FUSE folder (tunora-stallfs) for the file-system tests: a share or a
// stick whose looks, reads or listings stall or fail as asked.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <csignal>
#include <functional>
#include <sys/types.h>
#include <thread>

namespace platform::test {

// A FUSE folder (tunora-stallfs) showing `source` at `mount`, stalling or
// failing as asked; let go and unmounted when it goes.
class FuseFolder {
 public:
  FuseFolder(const QString& source, const QString& mount, const QStringList& options) : mount_(mount) {
    fs_.start(QStringLiteral(TUNORA_TEST_BIN_DIR) + "/tunora-stallfs", QStringList{source, mount} + options);
    if (fs_.waitForStarted(10000)) Await("ready");
  }
  ~FuseFolder() {
    LetGo();
    QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mount_});
    if (!fs_.waitForFinished(10000)) fs_.kill();
  }
  // Every stalled call answers from now on.
  void LetGo() {
    if (fs_.state() == QProcess::Running) ::kill(pid_t(fs_.processId()), SIGUSR1);
  }
  // Runs `step` here. Should it still run after rescueMs (waiting on this
  // folder), every stalled call is let go, so that the test fails rather
  // than hangs: false then.
  bool ReturnsWhileHeld(const std::function<void()>& step, int rescueMs = 20000) {
    std::atomic<bool> returned{false}, rescued{false};
    std::thread rescue([&] {
      QElapsedTimer waited;
      waited.start();
      while (!returned && waited.elapsed() < rescueMs) QThread::msleep(20);
      if (!returned) {
        rescued = true;
        LetGo();
      }
    });
    step();
    returned = true;
    rescue.join();
    return !rescued;
  }
  // Whether it has said `word` ("ready", "stalled "), waiting for it.
  bool Await(const QByteArray& word) {
    while (!said_.contains(word) && fs_.waitForReadyRead(30000)) said_ += fs_.readAllStandardOutput();
    return said_.contains(word);
  }

 private:
  QString mount_;
  QProcess fs_;
  QByteArray said_;
};

}  // namespace platform::test
