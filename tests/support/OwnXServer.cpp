#include "OwnXServer.h"

#include <QByteArray>
#include <QStandardPaths>

namespace tunora::test {

OwnXServer::OwnXServer(int width, int height) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) {
    why_ = QStringLiteral("Xvfb is not installed (scripts/install-deps.sh installs it)");
    return;
  }
  // The server writes the number it took to its output once it takes
  // connections; it stays up with no client, however the test's programs
  // come and go.
  xvfb_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  xvfb_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(width).arg(height), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"), QStringLiteral("-noreset")});
  if (!xvfb_.waitForStarted(10000)) {
    why_ = QStringLiteral("Xvfb did not start: ") + xvfb_.errorString();
    return;
  }
  QByteArray said;
  while (!said.contains('\n') && xvfb_.waitForReadyRead(60000)) said += xvfb_.readAllStandardOutput();
  bool number = false;
  const int display = said.trimmed().toInt(&number);
  if (!said.contains('\n') || !number) {
    why_ = QStringLiteral("Xvfb gave no display number");
    return;
  }
  name_ = QStringLiteral(":%1").arg(display);
}

OwnXServer::~OwnXServer() {
  if (xvfb_.state() == QProcess::NotRunning) return;
  xvfb_.terminate();
  if (!xvfb_.waitForFinished(10000)) {
    xvfb_.kill();
    xvfb_.waitForFinished(5000);
  }
}

}  // namespace tunora::test
