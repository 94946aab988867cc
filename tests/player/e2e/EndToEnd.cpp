/*
 * Helpers the end-to-end tests share: laying out a demo program folder, starting the player,
 * driving its windows with keys, reading what the program wrote (its log, the boxes it asked, play
 * counts) and ending it through its exit menu. The key helpers decide what to send by the windows
 * they find: a screen-sized window means the full-screen player is up.
 */
#include "EndToEnd.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "setup/ProgramFolderLayout.h"
#include "support/ProgramEnvironment.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace tunora::test {

// TUNORA_SCREENSHOT_DIR wins when set; otherwise a folder under the system temp path, created if
// missing.
QString ScreenshotDir() {
  QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/tunora-screens");
  QDir().mkpath(dir);
  return dir;
}

// A null grab fails the test at once; a failed save only records a failure.
void Screenshot(XDisplay& display, const QString& name) {
  const QImage picture = display.Grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(ScreenshotDir() + "/" + name));
}

int PlayCount(const QString& databaseFile, const QString& songId) {
  platform::db::Connection connection;
  connection.OpenFile(databaseFile);
  // The song's vote column is read as its play count.
  return connection.Scalar("SELECT vote FROM song WHERE id = ?", {songId}).toInt();
}

bool QuitThroughExitMenu(XDisplay& keys, QProcess& player, const char* title) {
  // Ctrl+Q while the player window is up, "2" once only the menu is, each
  // asked again until the program ends, however slowly a busy machine
  // answers; a minute is the guard against one that never does.
  const QSize screen = keys.ScreenSize();
  // Up to 40 rounds of at most 1500 ms each, so about a minute in all. Each round sends Ctrl+Q
  // while the screen-sized player window exists and "2" otherwise, but only when a window with the
  // title could be focused.
  for (int attempt = 0; attempt < 40 && player.state() != QProcess::NotRunning; ++attempt) {
    const bool playerUp = keys.WindowOfSize(screen.width(), screen.height()).has_value();
    if (keys.FocusWindowNamed(title)) keys.Tap(playerUp ? XK_q : XK_2, playerUp ? ControlMask : 0);
    player.waitForFinished(1500);
  }
  if (player.state() == QProcess::NotRunning) return true;
  player.kill();
  player.waitForFinished(5000);
  return false;
}

void TypeSong(XDisplay& keys, const char* code) {
  // The search overlay is recognised only by this size.
  constexpr int kOverlayWidth = 10680 / 15;
  constexpr int kOverlayHeight = 1290 / 15;
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Type(code);
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(kOverlayWidth, kOverlayHeight).has_value(); }, 20000))
      << "no search overlay for " << code;
  // Focus is taken again because the overlay may have taken it after typing.
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Tap(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return !keys.WindowOfSize(kOverlayWidth, kOverlayHeight).has_value(); }, 20000))
      << "the overlay stayed for " << code;
}

// Whether the program has ended: its main thread is gone, though a thread
// of it may still wait in the kernel on a read a share never answers (no
// process can end such a wait), which keeps it from being reaped.
bool Ended(QProcess& player) {
  if (player.state() == QProcess::NotRunning) return true;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(player.processId()));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  // The state letter follows the last ')' and a space, since the command name in parentheses may
  // itself hold ')'. A missing ')' or a "Z" (zombie) both count as ended.
  return close < 0 || line.mid(close + 2, 1) == "Z";
}

bool EndThroughExitMenu(XDisplay& keys, QProcess& player, int limitMs) {
  const QSize screen = keys.ScreenSize();
  // Each poll sends one key as QuitThroughExitMenu does, then waits up to 1500 ms for the end
  // before the outer wait polls again, until limitMs runs out.
  return WaitFor(
      [&] {
        if (Ended(player)) return true;
        const bool playerUp = keys.WindowOfSize(screen.width(), screen.height()).has_value();
        if (keys.FocusWindowNamed(kPlayerTitle)) keys.Tap(playerUp ? XK_q : XK_2, playerUp ? ControlMask : 0);
        return WaitFor([&] { return Ended(player); }, 1500);
      },
      limitMs);
}

QByteArray LoggedText(const QString& home) {
  QFile log(home + "/log.txt");
  return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Returns an empty string on success, else a reason. The folder override points mConfig at this
// home only while writing, with votesound forced to 0 before the caller's display keys; the log is
// removed so LoggedText shows only what a later run writes.
QString LayOutDemoFolder(const QString& home, const QList<std::pair<QString, QString>>& display) {
  const setup::LayoutResult layout = setup::LayOutProgramFolder(home, true);
  if (!layout.ok) return layout.error.isEmpty() ? QStringLiteral("the folder was not laid out") : layout.error;
  platform::SetProgramFolderOverride(home);
  mConfig::write_ini(QStringLiteral("display"), QStringLiteral("votesound"), QStringLiteral("0"));
  for (const auto& [key, value] : display) mConfig::write_ini(QStringLiteral("display"), key, value);
  platform::SetProgramFolderOverride({});
  QFile::remove(home + "/log.txt");
  return {};
}

QStringList AskedBoxes(const QString& home) {
  QFile asked(home + "/answers.txt.asked");
  QStringList prompts;
  if (!asked.open(QIODevice::ReadOnly)) return prompts;
  // Each record is tab-separated; only MsgBox records count, their third field being the prompt. A
  // missing file gives an empty list.
  for (const QString& line : QString::fromUtf8(asked.readAll()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    if (fields.value(0) == "MsgBox") prompts << fields.value(2);
  }
  return prompts;
}

bool StartPlayer(QProcess& player, const QString& home, const QString& display) {
  QProcessEnvironment environment = ProgramEnvironment(home);
  // An empty display keeps whatever DISPLAY ProgramEnvironment gave.
  if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
  player.setProcessEnvironment(environment);
  player.setProcessChannelMode(QProcess::ForwardedChannels);
  player.start(QStringLiteral(TUNORA_BIN_DIR) + "/TunoraPlayer", {});
  return player.waitForStarted(10000);
}

}  // namespace tunora::test
