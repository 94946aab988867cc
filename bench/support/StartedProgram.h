#pragma once
// One of the build's programs started as a user starts it: a new process on
// its own program folder, under the benchmark's X server (xcb), with the
// in-memory audio and scripted answers of the end-to-end tests. The clock
// runs from the moment of the spawn; the process is killed when the object
// goes. The start benchmarks time it to its interactive window and read its
// peak memory there.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QByteArray>

namespace bench {

class StartedProgram {
 public:
  // Spawns `program` (a file name in the build's bin folder, or in
  // $TUNORA_BENCH_BIN_DIR when set) on `home`; with `cpus` above 0, pinned
  // (as `taskset` pins it) to that many CPUs, a machine of that many cores:
  // the CPUs $TUNORA_BENCH_CPUS lists ("4,5"), or else the first that many
  // this process may run on. Every program pinned so runs on the same CPUs.
  StartedProgram(const QString& program, const QString& home, int cpus = 0);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool running() const { return process_.state() == QProcess::Running; }
  QString error() const { return process_.errorString(); }
  double Seconds() const { return double(clock_.nsecsElapsed()) / 1e9; }
  // The process's peak resident memory so far (VmHWM), in MB; 0 once it has gone.
  double PeakMegabytes() const;
  // The CPUs the process may run on, as the system lists them ("4-5"); empty once it has gone.
  QString AllowedCpus() const;
  // The processor time its threads have spent so far (user and system), in seconds.
  double CpuSeconds() const;

  // Lays out `home` as a program folder whose karaoke.mdb is a copy of
  // `library` (the layout's empty database when `library` is empty) and
  // returns it; an existing folder is reused as it is.
  static QString ProgramFolder(const QString& home, const QString& library);

 private:
  QByteArray StatusLine(const char* name) const;

  QProcess process_;
  QElapsedTimer clock_;
};

// Polls done() every 2 ms until it holds (true) or ms pass (false).
template <class Done>
bool WaitUntil(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QThread::msleep(2);
  }
  return true;
}

}  // namespace bench
