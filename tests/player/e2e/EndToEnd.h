#pragma once
// What the end-to-end tests look at besides the screen's windows: pictures of
// the screen kept for a person to check, and the play counts on disk.
#include <QByteArray>
#include <QProcess>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

#include "support/XDisplay.h"

namespace tunora::test {

// The player window's caption, by which the tests find its windows.
inline constexpr char kPlayerTitle[] = "Sorvane Tunora Player 1.011";

// Where screenshots go: $TUNORA_SCREENSHOT_DIR, else a folder in the temp folder.
QString ScreenshotDir();
// Saves a picture of the whole screen there.
void Screenshot(XDisplay& display, const QString& name);
// Starts the real TunoraPlayer on the program folder `home`, its output
// forwarded, on the X display named (empty: the test command's); false
// when the process did not start.
bool StartPlayer(QProcess& player, const QString& home, const QString& display = QString());
// The play count of a song in a database file.
int PlayCount(const QString& databaseFile, const QString& songId);
// Ctrl+Q at the player window, then "2" in the exit menu (which carries the
// same title once the player window is gone), giving it the focus as a
// user's click would. False, with the program killed, when it did not end.
bool QuitThroughExitMenu(XDisplay& keys, QProcess& player, const char* title);
// Whether the program has ended: its main thread is gone, though a thread of
// it may still wait in the kernel on a share that never answers.
bool Ended(QProcess& player);
// Ctrl+Q, then "2" in the exit menu, each asked again until the program has
// ended; false when it has not within limitMs.
bool EndThroughExitMenu(XDisplay& keys, QProcess& player, int limitMs = 30000);
// A song code typed at the player window and Enter, the type-ahead overlay
// seen to come (the window answers keys) and go.
void TypeSong(XDisplay& keys, const char* code);
// What the program folder's log.txt holds (empty when there is none).
QByteArray LoggedText(const QString& home);
// The message boxes a program run with ProgramEnvironment(home) asked, one
// prompt per box (line breaks as the record writes them: "\\n").
QStringList AskedBoxes(const QString& home);
// Lays out a program folder with its demo album in `home`, going straight to
// the next song after one (no score screen), with these display settings
// more, and no log.txt; what went wrong, empty when nothing did.
QString LayOutDemoFolder(const QString& home, const QList<std::pair<QString, QString>>& display = {});

}  // namespace tunora::test
