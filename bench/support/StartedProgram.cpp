#include "support/StartedProgram.h"

#include <QDir>
#include <QFile>
#include <sched.h>
#include <stdexcept>

#include "setup/ProgramFolderLayout.h"
#include "support/ProgramEnvironment.h"

namespace bench {

namespace {

// The first `cpus` CPUs of this process's set.
cpu_set_t FirstCpus(int cpus) {
  cpu_set_t all, first;
  CPU_ZERO(&first);
  if (sched_getaffinity(0, sizeof all, &all) != 0) return first;
  for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cpus; ++c)
    if (CPU_ISSET(c, &all)) {
      CPU_SET(c, &first);
      ++taken;
    }
  return first;
}

}  // namespace

StartedProgram::StartedProgram(const QString& program, const QString& home, int cpus) {
  process_.setProcessEnvironment(tunora::test::ProgramEnvironment(home));
  if (cpus > 0) {
    const cpu_set_t pinned = FirstCpus(cpus);
    // In the child, before the program runs: its threads inherit the set.
    process_.setChildProcessModifier([pinned] { sched_setaffinity(0, sizeof pinned, &pinned); });
  }
  process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process_.setStandardOutputFile(QProcess::nullDevice());
  clock_.start();
  // Another build's programs may stand in, to compare a change with before it.
  const QString bin = qEnvironmentVariable("TUNORA_BENCH_BIN_DIR", QStringLiteral(TUNORA_BIN_DIR));
  process_.start(bin + QLatin1Char('/') + program, {});
  process_.waitForStarted(10000);
}

StartedProgram::~StartedProgram() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(10000);
}

double StartedProgram::PeakMegabytes() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
  if (process_.processId() <= 0 || !status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

QString StartedProgram::ProgramFolder(const QString& home, const QString& library) {
  if (QFile::exists(home + QStringLiteral("/config.ini"))) return home;
  QDir().mkpath(home);
  const setup::LayoutResult layout = setup::LayOutProgramFolder(home, false);
  if (!layout.ok) throw std::runtime_error(layout.error.toStdString());
  if (!library.isEmpty()) {
    QFile::remove(home + QStringLiteral("/karaoke.mdb"));
    if (!QFile::copy(library, home + QStringLiteral("/karaoke.mdb")))
      throw std::runtime_error(("cannot copy " + library).toStdString());
  }
  return home;
}

}  // namespace bench
