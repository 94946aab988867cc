// The real TunoraPlayer on a machine whose libmpv cannot be used (here a
// file of that name that is no library, found first through
// LD_LIBRARY_PATH): the player starts, two songs typed by their codes are
// taken from the queue without playing, neither is counted, and the user is
// told once, in Thai, which library is missing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "media/MediaLibraryNotice.h"
#include "platform/app/ProgramFolder.h"
#include "support/ProgramEnvironment.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

constexpr int kOverlayWidth = 10680 / 15;
constexpr int kOverlayHeight = 1290 / 15;

TEST(PlayerWithoutMediaLibrary, TypedSongsAreNotCountedAndTheUserIsToldOnce) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home), QString());
  const QString db = home + "/karaoke.mdb";
  const QString libraries = home + "/broken-lib";
  ASSERT_TRUE(QDir().mkpath(libraries));
  QFile broken(libraries + "/libmpv.so.2");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("this is no library\n");
  broken.close();

  QProcess player;
  QProcessEnvironment env = ProgramEnvironment(home);
  env.insert("LD_LIBRARY_PATH", libraries);
  player.setProcessEnvironment(env);
  player.setProcessChannelMode(QProcess::ForwardedChannels);
  player.start(QStringLiteral(TUNORA_BIN_DIR) + "/TunoraPlayer", {});
  ASSERT_TRUE(player.waitForStarted(10000));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 30000))
      << "the player window did not come up";

  // A song typed by its code and Enter: the overlay takes the keys, queues
  // the song and goes; the loop then takes it.
  const auto typeSong = [&](const char* code) {
    ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
    keys.Type(code);
    ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(kOverlayWidth, kOverlayHeight).has_value(); }, 10000))
        << "no search overlay for " << code;
    ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
    keys.Tap(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return !keys.WindowOfSize(kOverlayWidth, kOverlayHeight).has_value(); }, 10000))
        << "the overlay stayed for " << code;
  };
  typeSong("10001");
  ASSERT_TRUE(WaitFor([&] { return !AskedBoxes(home).isEmpty(); }, 30000)) << "nobody was told";
  typeSong("10002");
  Screenshot(keys, "player-without-libmpv.png");

  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  const QString told = media::MediaLibraryNotice::Text("libmpv.so.2").replace("\r\n", "\\n");
  EXPECT_EQ(AskedBoxes(home), QStringList{told}) << "one box for the two songs";
  for (const char* id : {"10001", "10002", "10003", "10004"}) EXPECT_EQ(PlayCount(db, id), 0) << id;
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

}  // namespace
