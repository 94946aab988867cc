// The list search chosen in place of the overlay (changMode=1), as a host
// types a title at the freshly started player under a window manager: the
// first key opens the search window, the next ones land wherever the window
// manager has put the focus by then. Every key must reach the search box in
// order, so Enter (the first match into the queue copy) and Space (play it)
// play the typed song.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "setup/ProgramFolderLayout.h"
#include "EndToEnd.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

constexpr int kScreenWidth = 1280;

struct TypedTitle {
  const char* typed;
  const char* songId;  // the demo album's song it finds first
};

class ListSearchFirstKeys : public ::testing::TestWithParam<TypedTitle> {};

TEST_P(ListSearchFirstKeys, EveryTypedKeyReachesTheBoxOnAFreshStart) {
  const TypedTitle& c = GetParam();
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home, {{"changMode", "1"}}), QString());
  const QString db = home + "/karaoke.mdb";

  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  ASSERT_TRUE(WaitFor([&] { return keys.WindowOfSize(kScreenWidth, 768).has_value(); }, 30000))
      << "the player window did not come up";
  QThread::msleep(2500);  // the load's own focus grab and first ticks

  // The first key at the player window; the rest at typing pace, to whichever
  // window holds the focus as each arrives.
  ASSERT_TRUE(keys.FocusWindowNamed(kPlayerTitle));
  keys.Type(c.typed);
  QThread::msleep(1500);
  Screenshot(keys, QStringLiteral("list-search-typed-%1.png").arg(QString::fromLatin1(c.typed)));
  keys.Tap(XK_Return);
  QThread::msleep(500);
  keys.Tap(XK_space);

  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, c.songId) == 1; }, 30000))
      << "\"" << c.typed << "\" did not play " << c.songId;
  int others = 0;
  for (const char* id : {"10001", "10002", "10003", "10004"})
    if (QString::fromLatin1(id) != QString::fromLatin1(c.songId)) others += PlayCount(db, id);
  EXPECT_EQ(others, 0);

  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

// Each case is a fresh start of the program.
INSTANTIATE_TEST_SUITE_P(Titles, ListSearchFirstKeys,
                         ::testing::Values(TypedTitle{"hel", "10003"}, TypedTitle{"hello", "10003"},
                                           TypedTitle{"10002", "10002"}),
                         [](const ::testing::TestParamInfo<TypedTitle>& info) {
                           return std::string(info.param.typed[0] == '1' ? "Code" : "Title") +
                                  std::to_string(info.index);
                         });

}  // namespace
