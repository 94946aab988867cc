// The first start on a library without title keys (made by the earlier
// version, another tool or an old backup), 30,000 songs: a code typed the
// moment the player's window maps, then Enter, plays and counts exactly that
// song while the keys are filled aside, and every key ends up filled and right.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"
#include "support/ProgramEnvironment.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

constexpr char kPlayerTitle[] = "Sorvane Tunora Player 1.011";
constexpr int kOverlayWidth = 10680 / 15;
constexpr int kOverlayHeight = 1290 / 15;
constexpr int kSongs = 30000;

TEST(KeylessLibraryFirstSearch, ACodeTypedAsTheWindowMapsPlaysThatSong) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  const setup::LayoutResult layout = setup::LayOutProgramFolder(home, true);
  ASSERT_TRUE(layout.ok) << layout.error.toStdString();
  const QString db = home + "/karaoke.mdb";
  {
    // Titles without digits and codes of six: the typed code is found in one song only.
    const QStringList words{"รัก", "น้ำตา", "ใจ", "เพลง", "Love", "ไม้", "ฝน", "ดาว", "ทะเล", "night"};
    const QString songs = home + "/song/keyless";
    ASSERT_TRUE(QDir().mkpath(songs));
    platform::db::Connection c;
    c.OpenFile(db);
    platform::db::Transaction tx(c);
    c.Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('0900', 'keyless', ?1)", {songs});
    for (int n = 0; n < kSongs; ++n) {
      const QString file = QString("S%1.dat").arg(n);
      c.Execute("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) VALUES (?1, '0900', ?2, 'x', ?3, 0)",
                {QString::number(700000 + n), words[n % 10] + words[(n / 10) % 10] + words[(n / 100) % 10], file});
      QFile f(songs + "/" + file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    c.Execute("UPDATE song SET nameSortKey = NULL");
    tx.Commit();
  }
  platform::SetProgramFolderOverride(home);
  mConfig::write_ini("display", "votesound", "0");
  platform::SetProgramFolderOverride({});
  QFile::remove(home + "/log.txt");

  QProcess player;
  player.setProcessEnvironment(ProgramEnvironment(home));
  player.setProcessChannelMode(QProcess::ForwardedChannels);
  player.start(QStringLiteral(TUNORA_BIN_DIR) + "/TunoraPlayer", {});
  ASSERT_TRUE(player.waitForStarted(10000));
  const QSize screen = keys.ScreenSize();
  ASSERT_TRUE(WaitFor(
      [&] { return keys.WindowOfSize(screen.width(), screen.height()) && keys.FocusWindowNamed(kPlayerTitle); },
      30000))
      << "the player window did not come up";
  // Typed at once, at typing pace, to wherever the focus is as each key comes.
  keys.Type("712345");
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto overlay = keys.WindowOfSize(kOverlayWidth, kOverlayHeight);
        return overlay && overlay->y() >= 0;
      },
      30000))
      << "the typed code brought no search banner";
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Tap(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "712345") == 1; }, 30000)) << "712345 was not played";

  // The keys fill aside meanwhile; once all are there, each is right.
  platform::db::Connection c;
  c.OpenFile(db);
  EXPECT_TRUE(WaitFor([&] { return c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NULL").toInt() == 0; },
                      60000));
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
  EXPECT_EQ(c.Scalar("SELECT sum(vote) FROM song").toInt(), 1) << "another song was played too";
  c.Close();

  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

}  // namespace
