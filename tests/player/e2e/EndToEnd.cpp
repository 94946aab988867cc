#include "EndToEnd.h"

#include <QDir>
#include <gtest/gtest.h>

#include "platform/db/Connection.h"

namespace tunora::test {

QString ScreenshotDir() {
  QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/tunora-screens");
  QDir().mkpath(dir);
  return dir;
}

void Screenshot(XDisplay& display, const QString& name) {
  const QImage picture = display.Grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(ScreenshotDir() + "/" + name));
}

int PlayCount(const QString& databaseFile, const QString& songId) {
  platform::db::Connection connection;
  connection.OpenFile(databaseFile);
  return connection.Scalar("SELECT vote FROM song WHERE id = ?", {songId}).toInt();
}

}  // namespace tunora::test
