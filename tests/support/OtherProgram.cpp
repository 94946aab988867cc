/*
 * Runs the sqlite3 shell as separate processes on a library file, for tests that need another
 * writer on it. StartCommit forks one shell per statement, feeds it a script through a pipe,
 * records it in running_, and returns once /proc shows the shell holding the file, matched by
 * device and inode. Finish later reaps each recorded shell, reads its output file and judges
 * whether the commit went through. The free functions run a shell once, gather a file's mode, ACL
 * and attributes, and report whether a tool succeeded.
 */
#include "support/OtherProgram.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tunora::test {

OtherProgram::OtherProgram(const QString& library, const QString& journalMode)
    : library_(library), journalMode_(journalMode) {
  struct stat status {};
  // Device and inode identify the file however a shell names it; when stat fails both stay 0.
  if (::stat(QFile::encodeName(library).constData(), &status) == 0) {
    device_ = status.st_dev;
    inode_ = status.st_ino;
  }
}

OtherProgram::~OtherProgram() {
  // Shells still listed because Finish was not called are killed and reaped here.
  for (const Running& shell : running_) {
    ::kill(shell.pid, SIGKILL);
    ::waitpid(shell.pid, nullptr, 0);
  }
}

bool OtherProgram::HasLibraryOpen(pid_t pid) const {
  const QByteArray folder = QByteArray("/proc/") + QByteArray::number(pid) + "/fd";
  DIR* fds = ::opendir(folder.constData());
  if (!fds) return false;
  bool found = false;
  while (dirent* entry = ::readdir(fds)) {
    struct stat status {};
    // Each entry under /proc/PID/fd is a link, and stat follows it to the open file; the "." and
    // ".." entries are skipped.
    const QByteArray path = folder + '/' + entry->d_name;
    if (entry->d_name[0] != '.' && ::stat(path.constData(), &status) == 0 && status.st_dev == device_ &&
        status.st_ino == inode_)
      found = true;
  }
  ::closedir(fds);
  return found;
}

void OtherProgram::StartCommit(const QString& sql) {
  QString script = QStringLiteral(".timeout 30000\n");
  if (!journalMode_.isEmpty()) script += QStringLiteral("PRAGMA journal_mode = %1;\n").arg(journalMode_);
  // With -bail the shell stops at the first error, so "committed" is printed only when every
  // statement before it succeeded.
  script += sql + QStringLiteral(";\nSELECT 'committed';\n");
  const QByteArray input = script.toUtf8();
  // One output file per shell; for example, the third commit started by process 4242 writes
  // tunora-other-4242-3.txt in the temp folder.
  const QString output = QDir::tempPath() + QStringLiteral("/tunora-other-%1-%2.txt").arg(::getpid()).arg(++started_);
  const QByteArray outputName = QFile::encodeName(output);
  const QByteArray libraryName = QFile::encodeName(library_);
  // Its script through a pipe; a second pipe closes once it runs sqlite3
  // (or ends), so that no descriptor of this process is taken for its own.
  int pipeFds[2];
  int execFds[2];
  // Both pipes are close-on-exec, so the child keeps none of them past exec except the copy dup2
  // makes on stdin.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  if (::pipe2(execFds, O_CLOEXEC) != 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[0], 0);
    // dup2 clears close-on-exec on the copies, so stdin, stdout and stderr survive exec while out
    // and the pipe ends close.
    const int out = ::open(outputName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execlp("sqlite3", "sqlite3", "-bail", "-batch", libraryName.constData(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  ::close(execFds[1]);
  if (pid < 0) {
    ::close(pipeFds[1]);
    ::close(execFds[0]);
    return;
  }
  char ignored;
  // read returns 0 only once every write end of execFds is closed: the parent's just above, and
  // the child's at exec or exit; EINTR retries it.
  while (::read(execFds[0], &ignored, 1) < 0 && errno == EINTR) {
  }
  ::close(execFds[0]);
  (void)!::write(pipeFds[1], input.constData(), size_t(input.size()));
  ::close(pipeFds[1]);
  running_.append({pid, sql, output});
  // Until it has the library open (it opens it as it starts) or has ended.
  while (!HasLibraryOpen(pid)) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      // A negative pid tells Finish not to wait again on a shell that waitpid has already reaped.
      running_.last().pid = -pid;  // reaped already
      return;
    }
    // 200000 ns, that is 0.2 ms between scans of the shell's descriptors.
    const struct timespec pause {0, 200000};
    ::nanosleep(&pause, nullptr);
  }
}

QList<OtherProgram::Outcome> OtherProgram::Finish() {
  QList<Outcome> outcomes;
  for (const Running& shell : running_) {
    if (shell.pid > 0) ::waitpid(shell.pid, nullptr, 0);
    QFile file(shell.output);
    Outcome outcome;
    outcome.sql = shell.sql;
    if (file.open(QIODevice::ReadOnly)) outcome.said = QString::fromUtf8(file.readAll()).trimmed();
    file.close();
    QFile::remove(shell.output);
    outcome.committed = outcome.said.endsWith(QLatin1String("committed"));
    outcomes.append(outcome);
  }
  running_.clear();
  return outcomes;
}

QString RunShellOnce(const QString& library, const QString& script) {
  QProcess shell;
  shell.setProcessChannelMode(QProcess::MergedChannels);
  shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), library});
  if (!shell.waitForStarted(-1)) return QStringLiteral("sqlite3 did not start");
  // ".timeout 0" makes a busy lock fail at once instead of waiting for it.
  shell.write((QStringLiteral(".timeout 0\n") + script + QStringLiteral("\n")).toUtf8());
  shell.closeWriteChannel();
  shell.waitForFinished(-1);
  return QString::fromUtf8(shell.readAll()).trimmed();
}

namespace {

QString Output(const QString& program, const QStringList& arguments) {
  // Empty when the tool is not on PATH or exits non-zero.
  if (QStandardPaths::findExecutable(program).isEmpty()) return QString();
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(-1) || process.exitCode() != 0) return QString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

QString AccessOf(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0) return QString();
  const QString acl = Output(QStringLiteral("getfacl"), {QStringLiteral("-c"), QStringLiteral("-p"), path});
  const QString attributes = Output(QStringLiteral("getfattr"), {QStringLiteral("--absolute-names"),
                                                                 QStringLiteral("-d"), path})
                                 .section(QLatin1Char('\n'), 1);  // past "# file: <path>"
  // Only an empty getfacl result empties the answer; when getfattr is missing or fails the
  // attributes are simply left off.
  if (acl.isEmpty()) return QString();
  // Permission bits as four octal digits: st_mode 0100644 gives "mode 0644".
  return QStringLiteral("mode %1\n").arg(status.st_mode & 07777, 4, 8, QLatin1Char('0')) + acl + attributes;
}

bool RunTool(const QString& program, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return false;
  QProcess process;
  process.start(program, arguments);
  // A crashed tool counts as failing even though its exit code may read 0.
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace tunora::test
