// The first start on a library without title keys (made by the earlier
// version, another tool or an old backup): a code typed the moment the
// player's window maps, then Enter, plays and counts exactly that song while
// the keys are filled aside, and every key ends up filled and right; a player
// killed half-way through the fill leaves the library whole, and the next
// start fills the rest.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/NameKeyFill.h"
#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

constexpr int kOverlayWidth = 10680 / 15;
constexpr int kOverlayHeight = 1290 / 15;
constexpr int kSongs = 30000;
// Each wait lasts until what it waits for has happened; this only ends a
// wait that never would (a player gone wrong), far beyond what a start
// takes on a machine busy with many times more threads than cores.
constexpr int kLongestWaitMs = 240000;

// A program folder with its demo album and `songs` songs more without a
// single title key, their files laid out; straight to the next song after one.
QString KeylessProgramFolder(const QTemporaryDir& folder, int songs) {
  const QString home = folder.path();
  EXPECT_EQ(LayOutDemoFolder(home), QString());
  // Titles without digits and codes of six: a typed code is found in one song only.
  const QStringList words{"รัก", "น้ำตา", "ใจ", "เพลง", "Love", "ไม้", "ฝน", "ดาว", "ทะเล", "night"};
  const QString files = home + "/song/keyless";
  EXPECT_TRUE(QDir().mkpath(files));
  platform::db::Connection c;
  c.OpenFile(home + "/karaoke.mdb");
  platform::db::Transaction tx(c);
  c.Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('0900', 'keyless', ?1)", {files});
  for (int n = 0; n < songs; ++n) {
    const QString file = QString("S%1.dat").arg(n);
    c.Execute("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) VALUES (?1, '0900', ?2, 'x', ?3, 0)",
              {QString::number(700000 + n), words[n % 10] + words[(n / 10) % 10] + words[(n / 100) % 10], file});
    QFile f(files + "/" + file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  }
  c.Execute("UPDATE song SET nameSortKey = NULL");
  tx.Commit();
  // The song the first search types (712345, in a library that large) plays
  // a demo song's media: a song whose file cannot be played is not counted.
  if (songs <= 12345) return home;
  const QString demo = c.Scalar("SELECT album.pathFile || '/' || song.pathFileTo FROM song JOIN album "
                                "ON song.idAlbum = album.id WHERE song.id = '10001'")
                           .toString();
  EXPECT_TRUE(QFile::remove(files + "/S12345.dat"));
  EXPECT_TRUE(QFile::copy(demo, files + "/S12345.dat")) << demo.toStdString();
  return home;
}

TEST(KeylessLibraryFirstSearch, ACodeTypedAsTheWindowMapsPlaysThatSong) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = KeylessProgramFolder(folder, kSongs);
  const QString db = home + "/karaoke.mdb";

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  const QSize screen = keys.ScreenSize();
  ASSERT_TRUE(WaitFor(
      [&] { return keys.WindowOfSize(screen.width(), screen.height()) && keys.FocusWindowNamed(kPlayerTitle); },
      kLongestWaitMs))
      << "the player window did not come up";
  // Typed at once, at typing pace, to wherever the focus is as each key comes.
  keys.Type("712345");
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto overlay = keys.WindowOfSize(kOverlayWidth, kOverlayHeight);
        return overlay && overlay->y() >= 0;
      },
      kLongestWaitMs))
      << "the typed code brought no search banner";
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Tap(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "712345") == 1; }, kLongestWaitMs)) << "712345 was not played";

  // The keys fill aside meanwhile; once all are there, each is right.
  platform::db::Connection c;
  c.OpenFile(db);
  EXPECT_TRUE(WaitFor([&] { return c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NULL").toInt() == 0; },
                      kLongestWaitMs));
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
  EXPECT_EQ(c.Scalar("SELECT sum(vote) FROM song").toInt(), 1) << "another song was played too";
  c.Close();

  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

// The player killed while it fills the keys, after the title index went and
// before it was built again: the library stays whole for the stock shell,
// and the next start fills the rest, each key right, and builds the index.
TEST(KeylessLibraryFirstSearch, AFillKilledHalfWayLeavesTheLibraryWholeAndTheNextStartEndsIt) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Every key missing: the fill walks the songs in table order, the title
  // index dropped until the walk's end.
  const int step = core::schema::NameKeyFill::SongsPerWalkStep();
  const QString home = KeylessProgramFolder(folder, 3 * step);
  const QString db = home + "/karaoke.mdb";
  const auto missing = [&] {
    platform::db::Connection c;
    c.OpenFile(db);
    return c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NULL").toInt();
  };
  const auto titleIndex = [&] {
    platform::db::Connection c;
    c.OpenFile(db);
    return c.Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'song_name_key'").toInt();
  };
  const int songs = missing();
  ASSERT_EQ(titleIndex(), 1);
  {
    // While this trigger is there, every step of the fill after the first
    // fails: the player is killed half-way however fast or slow it fills.
    platform::db::Connection c;
    c.OpenFile(db);
    c.Execute(QStringLiteral("CREATE TRIGGER hold_fill BEFORE UPDATE OF nameSortKey ON song WHEN "
                             "(SELECT count(*) FROM song WHERE nameSortKey IS NOT NULL) >= %1 "
                             "BEGIN SELECT RAISE(ABORT, 'held'); END")
                  .arg(step));
  }
  {
    QProcess player;
    ASSERT_TRUE(StartPlayer(player, home));
    ASSERT_TRUE(WaitFor([&] { return missing() < songs; }, kLongestWaitMs)) << "no key was filled";
    player.kill();
    ASSERT_TRUE(player.waitForFinished(kLongestWaitMs));
  }
  EXPECT_EQ(missing(), songs - step);
  EXPECT_EQ(titleIndex(), 0) << "the fill was not killed between dropping the title index and building it";
  {
    platform::db::Connection c;
    c.OpenFile(db);
    c.Execute("DROP TRIGGER hold_fill");
  }
  const QString shell = QStandardPaths::findExecutable("sqlite3");
  ASSERT_FALSE(shell.isEmpty()) << "no sqlite3 shell installed";
  QProcess check;
  check.start(shell, {db, "PRAGMA integrity_check"});
  ASSERT_TRUE(check.waitForFinished(kLongestWaitMs));
  EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(), "ok");

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  EXPECT_TRUE(WaitFor([&] { return missing() == 0 && titleIndex() == 1; }, kLongestWaitMs))
      << "the next start did not fill the rest and build the title index";
  platform::db::Connection c;
  c.OpenFile(db);
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
  c.Close();
  check.start(shell, {db, "PRAGMA integrity_check"});
  ASSERT_TRUE(check.waitForFinished(kLongestWaitMs));
  EXPECT_EQ(QString::fromUtf8(check.readAllStandardOutput()).trimmed(), "ok");
  player.kill();
  player.waitForFinished(10000);
}

}  // namespace
