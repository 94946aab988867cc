// The real TunoraPlayer over a share or a disk that stops answering, made
// by a FUSE folder (tunora-stallfs) whose reads of one song file, looks at
// it, or listing of one album folder, do not answer until the test lets
// them go:
//   - a song whose file never answers (its reads, or every look at it) is
//     given up after its limit while the window stays live (the next song is
//     typed meanwhile, and plays), and the exit menu ends the program while
//     another such song is being started;
//   - an album folder whose listing never answers at the start: the window
//     comes up, the songs of the other albums play, the ones there count as
//     missing, and the exit menu ends the program.
// The mount is let go and unmounted lazily whatever happens, so that a test
// that fails never leaves a process or the test run hanging on it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <sys/types.h>

#include "core/Conn.h"
#include "core/mConfig.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "media/support/TestMedia.h"
#include "platform/app/ProgramFolder.h"
#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

// The FUSE folder: SOURCE seen at MOUNT, stalling as asked.
class StalledMount {
 public:
  StalledMount(const QString& source, const QString& mount, const QStringList& stalls) : mount_(mount) {
    QDir().mkpath(mount);
    fs_.setProcessChannelMode(QProcess::SeparateChannels);
    fs_.start(QStringLiteral(TUNORA_TEST_BIN_DIR) + "/tunora-stallfs", QStringList{source, mount} + stalls);
    if (!fs_.waitForStarted(10000)) return;
    ready_ = WaitFor([&] { return fs_.readAllStandardOutput().contains("ready") || fs_.state() != QProcess::Running; },
                     30000) &&
             fs_.state() == QProcess::Running;
  }
  ~StalledMount() {
    LetGo();
    QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mount_});
    if (!fs_.waitForFinished(10000)) {
      fs_.kill();
      fs_.waitForFinished(5000);
    }
  }
  bool ready() const { return ready_; }
  // Every stalled call answers from now on.
  void LetGo() {
    if (fs_.state() == QProcess::Running) ::kill(pid_t(fs_.processId()), SIGUSR1);
  }

 private:
  QString mount_;
  QProcess fs_;
  bool ready_ = false;
};

// Whether the program has ended: its main thread is gone, though a thread
// of it may still wait in the kernel on a read the FUSE folder never answers
// (no process can end such a wait), which keeps it from being reaped.
bool Ended(QProcess& player) {
  if (player.state() == QProcess::NotRunning) return true;
  QFile stat(QStringLiteral("/proc/%1/stat").arg(player.processId()));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || line.mid(close + 2, 1) == "Z";
}

// Ctrl+Q, then "2" in the exit menu, each asked again until the program has
// ended (the bound is only the failure's).
bool EndThroughExitMenu(XDisplay& keys, QProcess& player) {
  const QSize screen = keys.ScreenSize();
  return WaitFor(
      [&] {
        if (Ended(player)) return true;
        const bool playerUp = keys.WindowOfSize(screen.width(), screen.height()).has_value();
        if (keys.FocusWindowNamed(kPlayerTitle)) keys.Tap(playerUp ? XK_q : XK_2, playerUp ? ControlMask : 0);
        return WaitFor([&] { return Ended(player); }, 1500);
      },
      30000);
}

// A second album of one song, its folder `folder`, its file `file`.
void AddAlbum(const QString& home, const QString& albumId, const QString& folder, const QString& songId,
              const QString& file) {
  platform::SetProgramFolderOverride(home);
  core::Conn().OpenFile(home + "/karaoke.mdb");
  library::clsAlbum album;
  album.id = albumId;
  album.nameAlbum = "Share " + albumId;
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = "pop";
  album.groupSong = "-";
  album.Memmo = "-";
  album.pathFile = folder + "/";
  EXPECT_TRUE(album.saveData(albumId));
  library::clsSong song;
  EXPECT_TRUE(song.saveDataAll(songId, albumId, "Share song " + songId, "artist", "1", "-", file));
  core::Conn().Close();
  platform::SetProgramFolderOverride({});
  QFile::remove(home + "/log.txt");
}

struct Library {
  QTemporaryDir folder;
  QString home, source, mount, db;
  Library() {
    home = folder.path() + "/home";
    source = folder.path() + "/share-source";
    mount = folder.path() + "/share";
    db = home + "/karaoke.mdb";
  }
};

// How the file stops answering: its reads, or every look at it.
class SongFileThatNeverAnswers : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Stalls, SongFileThatNeverAnswers, ::testing::Values("--stall-read", "--stall-stat"),
                         [](const auto& info) { return std::string(info.param).substr(8); });

TEST_P(SongFileThatNeverAnswers, IsGivenUpTheNextSongPlaysAndTheExitMenuEndsThePlayerMeanwhile) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  Library lib;
  ASSERT_TRUE(lib.folder.isValid());
  ASSERT_TRUE(QDir().mkpath(lib.home) && QDir().mkpath(lib.source));
  ASSERT_EQ(LayOutDemoFolder(lib.home), QString());
  ASSERT_TRUE(QFile::copy(MediaFile(Media::Mp3), lib.source + "/stuck.mp3"));
  StalledMount mount(lib.source, lib.mount, {GetParam(), "stuck.mp3"});
  ASSERT_TRUE(mount.ready()) << "the FUSE folder could not be mounted";
  AddAlbum(lib.home, "2", lib.mount, "20001", "stuck.mp3");

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, lib.home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";

  // The stalled song, then while it is being opened another: the window
  // answers the keys, and once the first is given up the second plays.
  TypeSong(keys, "20001");
  TypeSong(keys, "10002");
  ASSERT_TRUE(WaitFor([&] { return PlayCount(lib.db, "10002") == 1; }, 150000)) << "the next song did not play";
  Screenshot(keys, "player-after-a-stalled-song.png");
  EXPECT_EQ(PlayCount(lib.db, "20001"), 0);
  EXPECT_TRUE(LoggedText(lib.home).contains("did not answer in time")) << LoggedText(lib.home).toStdString();

  // The stalled song again, and the exit menu while it is being opened.
  TypeSong(keys, "20001");
  EXPECT_TRUE(EndThroughExitMenu(keys, player)) << "the exit menu did not end the program";

  mount.LetGo();
  EXPECT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) {
    player.kill();
    player.waitForFinished(5000);
  }
  EXPECT_EQ(PlayCount(lib.db, "20001"), 0);
}

TEST(AlbumFolderThatNeverAnswers, LeavesTheWindowUpAndItsSongsMissing) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  Library lib;
  ASSERT_TRUE(lib.folder.isValid());
  ASSERT_TRUE(QDir().mkpath(lib.home) && QDir().mkpath(lib.source + "/album2"));
  ASSERT_EQ(LayOutDemoFolder(lib.home), QString());
  ASSERT_TRUE(QFile::copy(MediaFile(Media::Mp3), lib.source + "/album2/song.mp3"));
  StalledMount mount(lib.source, lib.mount, {"--stall-list", "album2"});
  ASSERT_TRUE(mount.ready()) << "the FUSE folder could not be mounted";
  AddAlbum(lib.home, "2", lib.mount + "/album2", "20001", "song.mp3");

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, lib.home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";
  // The song list is whole once the stalled folder has been given up.
  ASSERT_TRUE(WaitFor([&] { return LoggedText(lib.home).contains("did not answer"); }, 120000))
      << "the stalled listing was never given up";

  // The song of the stalled folder is not there to queue; the next one
  // typed plays (had the first been queued, it would have played first).
  TypeSong(keys, "20001");
  TypeSong(keys, "10002");
  ASSERT_TRUE(WaitFor([&] { return PlayCount(lib.db, "10002") == 1; }, 60000)) << "10002 did not play";
  EXPECT_EQ(PlayCount(lib.db, "20001"), 0);
  Screenshot(keys, "player-with-a-stalled-album.png");

  EXPECT_TRUE(EndThroughExitMenu(keys, player)) << "the exit menu did not end the program";
  mount.LetGo();
  EXPECT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) {
    player.kill();
    player.waitForFinished(5000);
  }
}

}  // namespace
