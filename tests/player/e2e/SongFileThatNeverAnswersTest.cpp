// The real TunoraPlayer over a share or a disk that stops answering, made
// by a FUSE folder (tunora-stallfs) whose reads of one song file, looks at
// it, or listing of one album folder, do not answer until the test lets
// them go:
//   - a song whose file never answers (its reads, every look at it, or its
//     reads past its first 1.5 MB, which mpv needs to load it), or stops
//     answering once it plays (a slow share that stalls past a point mpv
//     reaches only after the song has begun), is given up after its limit
//     while the window stays live (the next song is typed meanwhile, and
//     plays), and the exit menu ends the program while another such song
//     is being started;
//   - End pressed while such a song plays on what mpv cached, its reads held
//     (on a share, or on a local disk through an overlay folder over the
//     FUSE folder): the song ends at once and the next one typed plays;
//   - an album folder whose listing never answers at the start: the window
//     comes up, the songs of the other albums play, the ones there count as
//     missing, and the exit menu ends the program;
//   - an album folder whose listing answers, without the types of its files,
//     but whose files' looks never do (the songs files or links): once the
//     folder has been given up, a local song plays and the exit menu ends
//     the program, a thread of it still held by the share; and the exit
//     menu ends the program while the song list is still being read.
// The mount is let go and unmounted lazily whatever happens, so that a test
// that fails never leaves a process or the test run hanging on it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "core/mConfig.h"
#include "platform/db/DatabaseLock.h"
#include "media/support/TestMedia.h"
#include "EndToEnd.h"
#include "StalledMount.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

struct Library {
  QTemporaryDir folder;
  QString home, source, mount, db;
  Library() {
    home = folder.path() + "/home";
    source = folder.path() + "/share-source";
    mount = folder.path() + "/share";
    db = home + "/karaoke.mdb";
  }
  // The program folder laid out, with an empty share source beside it; the
  // failure, empty when none.
  QString LaidOut() {
    if (!folder.isValid() || !QDir().mkpath(home) || !QDir().mkpath(source)) return "no folder";
    return LayOutDemoFolder(home);
  }
};

// How the file stops answering: its reads, every look at it, or its reads
// past its first 1.5 MB (a video CD track followed by silence to 3 MB: mpv
// reads its end while it opens it, to learn its length); or, once the song
// plays, its reads past its first 2 MB (a 20 s WAV on a share giving 256 KB
// a second: mpv reaches that point some 8 s after the song began, and what
// it has cached plays on to about 12 s, then the song stands still).
struct Stall {
  const char* name;
  QStringList options;
  const char* file = "stuck.mp3";
  Media media = Media::Mp3;
  qint64 paddedTo = 0;
  bool playsFirst = false;  // the song opens and plays before it stalls
};

void PrintTo(const Stall& stall, std::ostream* out) { *out << stall.name; }

class SongFileThatNeverAnswers : public ::testing::TestWithParam<Stall> {};

INSTANTIATE_TEST_SUITE_P(
    Stalls, SongFileThatNeverAnswers,
    ::testing::Values(Stall{"read", {"--stall-read", "stuck.mp3"}},
                      Stall{"stat", {"--stall-stat", "stuck.mp3"}},
                      Stall{"readPastItsFirstMegabytes",
                            {"--stall-read", "stuck.dat", "--stall-read-past", "1572864"},
                            "stuck.dat",
                            Media::VcdDat,
                            3 << 20},
                      Stall{"whilePlaying",
                            {"--stall-read", "stuck.wav", "--stall-read-past", "2097152", "--read-rate", "262144"},
                            "stuck.wav",
                            Media::LongWav,
                            0,
                            true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(SongFileThatNeverAnswers, IsGivenUpTheNextSongPlaysAndTheExitMenuEndsThePlayerMeanwhile) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  Library lib;
  ASSERT_EQ(lib.LaidOut(), QString());
  const QString file = QString::fromLatin1(GetParam().file);
  ASSERT_TRUE(QFile::copy(MediaFile(GetParam().media), lib.source + "/" + file));
  if (GetParam().paddedTo > 0) {
    QFile padded(lib.source + "/" + file);
    ASSERT_TRUE(padded.open(QIODevice::ReadWrite) && padded.resize(GetParam().paddedTo));
  }
  StalledMount mount(lib.source, lib.mount, GetParam().options);
  ASSERT_TRUE(mount.ready()) << "the FUSE folder could not be mounted";
  AddAlbum(lib.home, "2", lib.mount, "20001", file);

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, lib.home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";

  // The stalled song, then while it is being opened (or plays) another: the
  // window answers the keys, and once the first is given up the second plays.
  // A song that plays first is counted once it has opened and plays, and
  // stands still only once the share has stalled under it.
  const bool playsFirst = GetParam().playsFirst;
  TypeSong(keys, "20001");
  if (playsFirst) {
    ASSERT_TRUE(WaitFor([&] { return PlayCount(lib.db, "20001") == 1; }, 60000)) << "it did not play";
  }
  TypeSong(keys, "10002");
  if (playsFirst) {
    EXPECT_FALSE(LoggedText(lib.home).contains("did not answer in time")) << "given up while it played on";
    ASSERT_TRUE(WaitFor([&] { return mount.Stalled(); }, 60000)) << "the share never stalled under the song";
    EXPECT_EQ(PlayCount(lib.db, "10002"), 0) << "the next song did not wait for the one playing";
  }
  ASSERT_TRUE(WaitFor([&] { return PlayCount(lib.db, "10002") == 1; }, 150000)) << "the next song did not play";
  Screenshot(keys, QStringLiteral("player-after-a-stalled-song-%1.png").arg(GetParam().name));
  // Given up, its play counted only if it had opened.
  EXPECT_EQ(PlayCount(lib.db, "20001"), playsFirst ? 1 : 0);
  const QByteArray log = LoggedText(lib.home);
  EXPECT_TRUE(log.contains("did not answer in time: ") && log.contains(GetParam().file)) << log.toStdString();

  // The stalled song again, and the exit menu while it is being opened (or
  // plays, a thread of mpv held by the share).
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
  if (!playsFirst) {
    EXPECT_EQ(PlayCount(lib.db, "20001"), 0);
  }
}

// A local disk whose reads stall (a bad stretch): an overlay folder, which
// counts as this computer's own, over the FUSE folder. Mounting it takes
// root; it is unmounted lazily when the object goes, before the FUSE folder.
class StalledLocalDisk {
 public:
  StalledLocalDisk(const QString& lower, const QString& base) : at_(base + "/local") {
    const QString upper = base + "/overlay-upper", work = base + "/overlay-work";
    if (!QDir().mkpath(at_) || !QDir().mkpath(upper) || !QDir().mkpath(work)) return;
    mounted_ = QProcess::execute("mount", {"-t", "overlay", "overlay", "-o",
                                           "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work, at_}) == 0;
  }
  ~StalledLocalDisk() {
    if (mounted_) QProcess::execute("umount", {"-l", at_});
  }
  bool mounted() const { return mounted_; }
  const QString& folder() const { return at_; }

 private:
  QString at_;
  bool mounted_ = false;
};

// End pressed while the song plays on what mpv has cached, its reads held by
// a share or by a local disk's bad stretch: the song ends at once and the
// window goes on (the next song typed plays long before a stalled song would
// have been given up).
class SongFileThatStallsMidPlay : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(OnAShareOrALocalDisk, SongFileThatStallsMidPlay, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "LocalDisk" : "Share"); });

TEST_P(SongFileThatStallsMidPlay, EndsAtEndAndTheNextSongPlays) {
  const bool localDisk = GetParam();
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  Library lib;
  ASSERT_EQ(lib.LaidOut(), QString());
  ASSERT_TRUE(QFile::copy(MediaFile(Media::LongWav), lib.source + "/stuck.wav"));
  StalledMount mount(lib.source, lib.mount,
                     {"--stall-read", "stuck.wav", "--stall-read-past", "2097152", "--read-rate", "262144"});
  ASSERT_TRUE(mount.ready()) << "the FUSE folder could not be mounted";
  std::optional<StalledLocalDisk> local;
  if (localDisk) {
    local.emplace(lib.mount, lib.folder.path());
    if (!local->mounted()) GTEST_SKIP() << "no overlay folder could be mounted (it takes root)";
  }
  AddAlbum(lib.home, "2", localDisk ? local->folder() : lib.mount, "20001", "stuck.wav");

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, lib.home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";
  TypeSong(keys, "20001");
  ASSERT_TRUE(WaitFor([&] { return PlayCount(lib.db, "20001") == 1; }, 60000)) << "it did not play";
  ASSERT_TRUE(WaitFor([&] { return mount.Stalled(); }, 60000)) << "the share never stalled under the song";
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Tap(XK_End);
  TypeSong(keys, "10002");
  EXPECT_TRUE(WaitFor([&] { return PlayCount(lib.db, "10002") == 1; }, 150000)) << "the window froze at End";
  EXPECT_FALSE(LoggedText(lib.home).contains("did not answer in time")) << "it was given up, not ended";

  EXPECT_TRUE(EndThroughExitMenu(keys, player)) << "the exit menu did not end the program";
  mount.LetGo();
  EXPECT_TRUE(player.waitForFinished(30000));
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) {
    player.kill();
    player.waitForFinished(5000);
  }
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

namespace {

// Every look at a file of an album folder on a share whose listing answers
// without the files' types (DT_UNKNOWN): the songs as files, or as links.
class LookUpsThatNeverAnswer : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(FromTheStart, LookUpsThatNeverAnswer, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SongsAsLinks" : "SongsAsFiles"; });

// A program ended whose thread the share still held is reaped once the share
// answers.
void ExpectReaped(QProcess& player) {
  EXPECT_TRUE(player.waitForFinished(30000)) << "the program was not reaped";
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) {
    player.kill();
    player.waitForFinished(5000);
  }
}

TEST_P(LookUpsThatNeverAnswer, LeaveTheLocalSongsPlayingAndTheExitMenuEndingThePlayer) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  Library lib;
  ASSERT_TRUE(lib.folder.isValid());
  ASSERT_TRUE(QDir().mkpath(lib.home) && QDir().mkpath(lib.source + "/album2"));
  ASSERT_EQ(LayOutDemoFolder(lib.home), QString());
  if (GetParam()) {
    ASSERT_TRUE(QDir().mkpath(lib.source + "/store"));
    ASSERT_TRUE(QFile::copy(MediaFile(Media::Mp3), lib.source + "/store/song.mp3"));
    ASSERT_TRUE(QFile::link("../store/song.mp3", lib.source + "/album2/song.mp3"));
  } else {
    ASSERT_TRUE(QFile::copy(MediaFile(Media::Mp3), lib.source + "/album2/song.mp3"));
  }
  StalledMount mount(lib.source, lib.mount, {"--no-types", "--stall-stat", "*.mp3"});
  ASSERT_TRUE(mount.ready()) << "the FUSE folder could not be mounted";
  AddAlbum(lib.home, "2", lib.mount + "/album2", "20001", "song.mp3");

  // A local song typed plays once the stalled folder has been given up,
  // and the exit menu ends the program, a thread of it still held.
  constexpr int kListingLimitMs = 20000;
  QProcess first;
  ASSERT_TRUE(StartPlayer(first, lib.home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";
  TypeSong(keys, "10002");
  EXPECT_TRUE(WaitFor([&] { return PlayCount(lib.db, "10002") == 1; }, kListingLimitMs + 20000))
      << "the local song did not play";
  EXPECT_TRUE(LoggedText(lib.home).contains("did not answer within")) << LoggedText(lib.home).toStdString();
  // The stalled folder's song is not there to queue.
  TypeSong(keys, "20001");
  Screenshot(keys, GetParam() ? "player-with-stalled-links.png" : "player-with-stalled-lookups.png");
  EXPECT_TRUE(EndThroughExitMenu(keys, first)) << "the exit menu did not end the program";
  ASSERT_TRUE(WaitFor([&] { return !keys.WindowOfSize(1280, 768).has_value(); }, 30000));

  // Ended at once, the song list still being read (the folder is held by
  // the look the first program left): well within the listing's limit.
  QProcess second;
  ASSERT_TRUE(StartPlayer(second, lib.home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(1280, 768).has_value(); }, 60000))
      << "the player window did not come up";
  EXPECT_TRUE(EndThroughExitMenu(keys, second, kListingLimitMs / 2))
      << "the exit menu did not end the program within half the listing's limit";
  // Ended, neither holds the library any longer, though the share still
  // holds a thread of each: the manager may compact or restore it, and no
  // lock file stays beside it.
  EXPECT_FALSE(QFile::exists(platform::db::LockFilePath(lib.db))) << "the last holder's lock file stayed";
  platform::db::DatabaseLock alone;
  EXPECT_TRUE(alone.LockExclusive(lib.db)) << "a player ended through its exit menu still holds the library";
  alone.Release();

  EXPECT_EQ(PlayCount(lib.db, "20001"), 0);
  mount.LetGo();
  ExpectReaped(first);
  ExpectReaped(second);
}

}  // namespace
