// Keys typed into the search banner of the real TunoraPlayer while its song
// list is still being read, sent through the keyboard (XTest) under a window
// manager. The test holds the read back: the library has albums in folders
// of a FUSE folder (tunora-stallfs) whose listings do not answer until the
// test lets them go, after the last key. Once the list is read, the keys act
// exactly as they would have acted had it been there: Esc sends the banner
// away and the keys behind it open a new one (Enter opens it anew, empty),
// and Enter queues the song that the code typed last names, once. Each row
// is a fresh start of the program.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

#include "EndToEnd.h"
#include "StalledMount.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

constexpr int kOverlayWidth = 10680 / 15;
constexpr int kOverlayHeight = 1290 / 15;
// The control bar along the screen's bottom edge.
constexpr int kBarWidth = 801;
constexpr int kBarHeight = 31;
// Albums whose folder listings the test holds. The read gives each one up
// after 20 s of its own, one after the other: the keys are typed well within
// the time they hold the list together.
constexpr int kHeldAlbums = 8;
constexpr int kListingLimitMs = 20000;
// A typist's pause between a key's press and release, and between keys.
constexpr int kTypistPauseMs = 40;
// Only the failure's bound: each wait ends as soon as what it waits for has come.
constexpr int kLongestWaitMs = 120000;

struct Row {
  const char* name;
  // Digits are typed; 'E' is Esc, '\n' Enter; '^' waits until the banner
  // has slid in; 'B' gives the focus to
  // the control bar, as a window manager may as the player comes up.
  const char* keys;
  const char* queued;  // the one song the keys queue
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

std::optional<QPoint> Banner(XDisplay& keys) { return keys.WindowOfSize(kOverlayWidth, kOverlayHeight); }

// The keys of a row as a typist gives them, waiting only where the row says.
void TypeRow(XDisplay& keys, const char* row) {
  for (const char* k = row; *k; ++k) {
    if (*k >= '0' && *k <= '9') {
      keys.TapReal(XK_0 + (*k - '0'));
    } else if (*k == 'E') {
      keys.TapReal(XK_Escape);
    } else if (*k == '\n') {
      keys.TapReal(XK_Return);
    } else if (*k == '^') {
      ASSERT_TRUE(WaitFor(
          [&] {
            const auto banner = Banner(keys);
            return banner && banner->y() >= 0;
          },
          kLongestWaitMs))
          << "the banner did not slide in";
    } else if (*k == 'B') {
      ASSERT_TRUE(WaitFor([&] { return keys.FocusWindowOfSize(kBarWidth, kBarHeight); }, kLongestWaitMs))
          << "no control bar to give the focus to";
      // The keys behind it come at once: the server hands them all to the
      // bar before the program has read the first.
      keys.SetKeyPause(0);
    }
  }
}

class KeysBeforeTheListIsRead : public ::testing::TestWithParam<Row> {};

TEST_P(KeysBeforeTheListIsRead, ActOnceItIsReadAsTheyWouldHaveActedOnIt) {
  const Row& row = GetParam();
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path() + "/home";
  const QString source = folder.path() + "/share-source";
  const QString mount = folder.path() + "/share";
  const QString db = home + "/karaoke.mdb";
  ASSERT_TRUE(QDir().mkpath(home));
  ASSERT_EQ(LayOutDemoFolder(home), QString());
  QStringList stalls;
  QStringList heldSongs;
  for (int n = 1; n <= kHeldAlbums; ++n) {
    const QString name = QStringLiteral("held%1").arg(n);
    ASSERT_TRUE(QDir().mkpath(source + "/" + name));
    QFile song(source + "/" + name + "/song.mp3");
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    stalls << "--stall-list" << name;
    heldSongs << QStringLiteral("%1").arg(n + 1) + "0001";
  }
  StalledMount share(source, mount, stalls);
  ASSERT_TRUE(share.ready()) << "the FUSE folder could not be mounted";
  for (int n = 1; n <= kHeldAlbums; ++n)
    AddAlbum(home, QString::number(n + 1), mount + QStringLiteral("/held%1").arg(n), heldSongs[n - 1], "song.mp3");

  QProcess player;
  QElapsedTimer sinceStart;
  sinceStart.start();
  ASSERT_TRUE(StartPlayer(player, home));
  const QSize screen = keys.ScreenSize();
  ASSERT_TRUE(WaitFor(
      [&] { return keys.WindowOfSize(screen.width(), screen.height()) && keys.FocusWindowNamed(kPlayerTitle); },
      kLongestWaitMs))
      << "the player window did not come up";

  TypeRow(keys, row.keys);
  keys.SetKeyPause(kTypistPauseMs);
  if (HasFatalFailure()) Screenshot(keys, QStringLiteral("keys-before-the-list-%1.png").arg(row.name));
  ASSERT_FALSE(HasFatalFailure());
  // The list was still being read when the last key came.
  ASSERT_LT(sinceStart.elapsed(), kHeldAlbums * kListingLimitMs) << "the keys came after the list could be read";
  share.LetGo();

  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, row.queued) == 1; }, kLongestWaitMs))
      << row.queued << " was not played";
  // Another song queued now plays after whatever the keys queued: once it has
  // played, the keys' song has been counted once and no other song at all.
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.TypeReal("10003");
  TypeRow(keys, "^\n");
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10003") == 1; }, kLongestWaitMs)) << "10003 was not played";
  EXPECT_EQ(PlayCount(db, row.queued), 1);
  for (const QString& song : QStringList{"10001", "10002", "10004"} + heldSongs) {
    if (song != row.queued) {
      EXPECT_EQ(PlayCount(db, song), 0) << song.toStdString();
    }
  }
  if (HasFailure()) Screenshot(keys, QStringLiteral("keys-before-the-list-%1.png").arg(row.name));

  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  // Nothing went wrong in the player's windows (a listing held past its
  // limit on a very busy machine is logged, and is no fault).
  const QByteArray logged = LoggedText(home);
  EXPECT_FALSE(logged.contains("frmFindMusicTV") || logged.contains("frmMain")) << logged.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KeysBeforeTheListIsRead,
    ::testing::Values(
        // A code, Esc at once, another code and Enter: the other code's song.
        Row{"CodeEscOtherCodeEnter", "10004E10002\n", "10002"},
        // A code, the banner slid in, Esc, another code and Enter.
        Row{"CodeSlidInEscOtherCodeEnter", "10004^E10002\n", "10002"},
        // A code, Esc, Enter (the banner opens anew, empty), Enter there
        // (nothing to queue), another code and Enter.
        Row{"CodeEscEnterOpensItEmpty", "10004E\n^\n10002\n", "10002"},
        // A code and Enter typed at once while the control bar holds the
        // focus: the bar hands the keys to the player window, Enter included.
        Row{"CodeEnterAtTheControlBar", "B10002\n", "10002"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
