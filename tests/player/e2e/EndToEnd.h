#pragma once
// What the end-to-end tests look at besides the screen's windows: pictures of
// the screen kept for a person to check, and the play counts on disk.
#include <QString>

#include "support/XDisplay.h"

namespace tunora::test {

// Where screenshots go: $TUNORA_SCREENSHOT_DIR, else a folder in the temp folder.
QString ScreenshotDir();
// Saves a picture of the whole screen there.
void Screenshot(XDisplay& display, const QString& name);
// The play count of a song in a database file.
int PlayCount(const QString& databaseFile, const QString& songId);

}  // namespace tunora::test
