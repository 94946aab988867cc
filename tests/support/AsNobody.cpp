/*
 * Runs a callback in a forked child that has switched to nobody and returns its text through a
 * pipe, reading until the pipe closes before reaping the child.
 */
#include "support/AsNobody.h"

#include <QByteArray>
#include <sys/wait.h>
#include <unistd.h>

namespace tunora::test {

QString AsNobody(const std::function<QString()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return QStringLiteral("no pipe");
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    QString text;
    // The group is set before the user, because once the process has given up root it may no
    // longer change its group.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      text = QStringLiteral("setuid failed");
    else
      text = body();
    const QByteArray bytes = text.toUtf8();
    const ssize_t written = ::write(pipeEnds[1], bytes.constData(), size_t(bytes.size()));
    ::_exit(written == bytes.size() ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  QByteArray bytes;
  char buffer[4096];
  // End of file comes only when the child exits, because the parent has already closed its own
  // write end.
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return QString::fromUtf8(bytes);
}

}  // namespace tunora::test
