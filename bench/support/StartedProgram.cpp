#include "support/StartedProgram.h"

#include <QDir>
#include <QFile>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

#include "setup/ProgramFolderLayout.h"
#include "support/ProgramEnvironment.h"

namespace bench {

namespace {

// The CPUs a program of `cpus` cores is pinned to: the first that many of
// $TUNORA_BENCH_CPUS ("4,5"), or of this process's set.
cpu_set_t PinnedCpus(int cpus) {
  cpu_set_t all, first;
  CPU_ZERO(&all);
  CPU_ZERO(&first);
  const QByteArray named = qgetenv("TUNORA_BENCH_CPUS");
  if (!named.isEmpty()) {
    for (const QByteArray& cpu : named.split(',')) {
      bool ok = false;
      const int c = cpu.trimmed().toInt(&ok);
      if (ok && c >= 0 && c < CPU_SETSIZE) CPU_SET(c, &all);
    }
  } else if (sched_getaffinity(0, sizeof all, &all) != 0) {
    return first;
  }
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
    const cpu_set_t pinned = PinnedCpus(cpus);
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

QByteArray StartedProgram::StatusLine(const char* name) const {
  QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
  if (process_.processId() <= 0 || !status.open(QIODevice::ReadOnly)) return {};
  const QByteArray key = QByteArray(name) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed();
  return {};
}

double StartedProgram::PeakMegabytes() const { return StatusLine("VmHWM").split(' ').value(0).toDouble() / 1024.0; }

QString StartedProgram::AllowedCpus() const { return QString::fromLatin1(StatusLine("Cpus_allowed_list")); }

double StartedProgram::CpuSeconds() const {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(process_.processId()));
  if (process_.processId() <= 0 || !stat.open(QIODevice::ReadOnly)) return 0;
  // The fields after the command's name, which ends at the last ')': utime and stime are the 12th and 13th.
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  const double ticks = double(sysconf(_SC_CLK_TCK));
  return (fields.value(11).toDouble() + fields.value(12).toDouble()) / ticks;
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
