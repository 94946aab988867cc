// Keys typed while the type-ahead overlay opens. Under X11 the focus moves to
// the overlay only when the window manager grants it, so the first keys of a
// search may still reach the player window, before or after the overlay has
// slid in: every one of them must reach the overlay's box, in order.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/mConfig.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

class OverlayKeys : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    AddAlbum("0001", "Demo");
    for (int n = 1; n <= 4; ++n)
      AddSong(QStringLiteral("1000%1").arg(n), "0001", QStringLiteral("เพลงที่ %1").arg(n),
              QStringLiteral("%1.mp3").arg(n));
    AddSong("20002", "0001", "เพลงสอง", "b2.mp3");
    // A song whose file has gone before the start: the banner never finds it.
    QFile::remove(AddSong("20004", "0001", "เพลงสี่", "b4.mp3"));
    mConfig::write_ini("display", "changMode", "0");
    main = StartPlayer();
    ASSERT_NE(main, nullptr);
    main->Timer1->stop();
    overlay = core::Forms::IfLoaded<frmFindMusicTV>();
    ASSERT_NE(overlay, nullptr);
    // The load's own ticks park and hide the banner; the test drives the slide.
    overlay->Timer1->stop();
    overlay->Timer2->stop();
    TakeCommands();
  }

  // Types one key into a window, as the X server delivers it to the window
  // that holds the focus.
  static void Key(QWidget* to, char c) {
    if (c == '\n') QTest::keyClick(to, Qt::Key_Return);
    else QTest::keyClick(to, c);
  }
  void Slide(int ticks) {
    for (int i = 0; i < ticks && overlay->Timer1->isActive(); ++i) overlay->Timer1_Timer();
  }
  void SlideIn() { Slide(1000); }
  // The window the keys reach: the banner's box while it is up, else the
  // player window.
  QWidget* Focus() const {
    return overlay->isVisible() ? static_cast<QWidget*>(overlay->txtFind) : main->Command1;
  }
  // Types digits, 'v' Down and '\n' Enter where the focus is.
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) {
      if (*k == 'v') QTest::keyClick(Focus(), Qt::Key_Down);
      else Key(Focus(), *k);
    }
  }
  // A new banner; with listHeld, its song list is read as at the player's
  // start and held back until the test lets it go.
  void Reload(bool listHeld) {
    core::Forms::Unload<frmFindMusicTV>();
    if (listHeld) {
      TvSongIndexLoad::HoldReads(true);
      TvSongIndexLoad::Start(core::Conn().FilePath());
    }
    overlay = core::Forms::Load<frmFindMusicTV>();
    overlay->setBGFrom();
    overlay->Timer1->stop();
    overlay->Timer2->stop();
    main->chkFocusToFindTV = 0;
  }
  void TearDown() override {
    TvSongIndexLoad::HoldReads(false);
    PlayerFixture::TearDown();
  }

  frmMain* main = nullptr;
  frmFindMusicTV* overlay = nullptr;
};

// "1", a pause, "0004" and Enter, with the keys landing in the player window
// or in the overlay's box as the focus happens to be.
struct FirstSearch {
  const char* name;
  int ticksAfterFirstKey;  // how far the banner slid in during the pause
  const char* windows;     // per key after the first: 'm' the player window, 'b' the box
};

void PrintTo(const FirstSearch& c, std::ostream* os) { *os << c.name; }

class OverlayFirstSearch : public OverlayKeys, public ::testing::WithParamInterface<FirstSearch> {};

TEST_P(OverlayFirstSearch, GetsEveryKeyWhicheverWindowReceivesIt) {
  const FirstSearch& c = GetParam();
  Key(main->Command1, '1');
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->txtFind->text(), "1");
  Slide(c.ticksAfterFirstKey);
  const char* rest = "0004\n";
  for (int i = 0; rest[i]; ++i) {
    Key(c.windows[i] == 'b' ? static_cast<QWidget*>(overlay->txtFind) : main->Command1, rest[i]);
    if (i == 1) SlideIn();  // the slide ends while the user types
    if (i == 3) {
      EXPECT_EQ(overlay->txtFind->text(), "10004");
      EXPECT_EQ(overlay->lblKey->text(), "10004");
      EXPECT_EQ(overlay->lblList->text(), " (1 / 1)");
    }
  }
  EXPECT_FALSE(overlay->isVisible());
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->cell(0, 4), "10004");

  Tick(main);  // the loop starts the queued song
  EXPECT_EQ(PlayCount("10004"), 1);
  EXPECT_EQ(PlayCount("10001") + PlayCount("10002") + PlayCount("10003"), 0);
  EXPECT_FALSE(TakeCommands().filter("4.mp3").isEmpty());
  EXPECT_EQ(LogText().toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Focus, OverlayFirstSearch,
    ::testing::Values(FirstSearch{"AllToThePlayerWindowWhileSlidingIn", 3, "mmmmm"},
                      FirstSearch{"AllToThePlayerWindowAfterTheSlide", 1000, "mmmmm"},
                      FirstSearch{"FocusMovesOverMidway", 3, "mmbbb"},
                      FirstSearch{"FocusGoesBackAndForth", 1000, "mbmbm"}),
    [](const ::testing::TestParamInfo<FirstSearch>& info) { return std::string(info.param.name); });

// A held Enter: one press, then the key's repeats, which reach the overlay's
// box or, once the press has closed it, the player window.
TEST_F(OverlayKeys, AHeldEnterQueuesTheShownSongOnce) {
  for (char c : QByteArray("10004")) Key(main->Command1, c);
  ASSERT_TRUE(overlay->isVisible());
  SlideIn();
  const auto enter = [](QWidget* to, bool repeat) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
    QCoreApplication::sendEvent(to, &press);
  };
  enter(overlay->txtFind, false);
  EXPECT_FALSE(overlay->isVisible());
  for (int i = 0; i < 30; ++i) {
    enter(overlay->isVisible() ? static_cast<QWidget*>(overlay->txtFind) : main->Command1, true);
    if (i == 15) enter(overlay->txtFind, true);  // a repeat still on its way to the box
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(main->Command1, &release);
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->cell(0, 4), "10004");
  EXPECT_FALSE(overlay->isVisible());

  // The next press is a new one: it opens the overlay anew, where Down shows
  // the last match again and Enter queues it again.
  Key(main->Command1, '\n');
  ASSERT_TRUE(overlay->isVisible());
  QTest::keyClick(overlay->txtFind, Qt::Key_Down);
  enter(overlay->txtFind, false);
  EXPECT_EQ(Queue()->ListCount(), 2);
  EXPECT_EQ(Queue()->cell(1, 4), "10004");
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(OverlayKeys, AKeyTypedAtTheControlBarStartsTheSearchWithIt) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  Key(bar, '1');
  Key(main->Command1, '0');
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->txtFind->text(), "10");
}

// The window manager may give the control bar the focus as the player comes
// up; the bar hands it to the player window at the first character, but the
// keys typed right behind it still reach the bar until the focus has moved:
// a code and its Enter typed there queue that song, once.
TEST_F(OverlayKeys, ACodeAndEnterTypedWhileTheControlBarHoldsTheFocusQueueThatSong) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  for (char c : QByteArray("10004\n")) Key(bar, c);
  ASSERT_EQ(Queue()->ListCount(), 1);
  EXPECT_EQ(Queue()->cell(0, 4), "10004");
  EXPECT_FALSE(overlay->isVisible());
  Tick(main);
  EXPECT_FALSE(TakeCommands().filter("4.mp3").isEmpty());
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(OverlayKeys, UpDownAndEscAtThePlayerWindowActOnTheOverlay) {
  auto* bar = core::Forms::Load<frmBarMusicControl>();
  const bool barShown = bar->isVisible();
  for (char c : QByteArray("1000")) Key(main->Command1, c);
  ASSERT_EQ(overlay->matchCount(), 4);
  EXPECT_EQ(overlay->lblList->text(), " (1 / 4)");
  Slide(2);  // still sliding in
  QTest::keyClick(main->Command1, Qt::Key_Down);
  EXPECT_EQ(overlay->lblList->text(), " (1 / 4)");  // the first Down shows match 1 again
  QTest::keyClick(main->Command1, Qt::Key_Down);
  EXPECT_EQ(overlay->lblList->text(), " (2 / 4)");
  SlideIn();
  QTest::keyClick(main->Command1, Qt::Key_Down);
  EXPECT_EQ(overlay->lblList->text(), " (3 / 4)");
  QTest::keyClick(main->Command1, Qt::Key_Up);
  EXPECT_EQ(overlay->lblList->text(), " (2 / 4)");
  EXPECT_TRUE(overlay->isVisible());

  // Esc closes the banner (within the next idle second), not the control bar.
  QTest::keyClick(main->Command1, Qt::Key_Escape);
  EXPECT_EQ(bar->isVisible(), barShown);
  overlay->Timer2_Timer();
  EXPECT_EQ(overlay->bScreen, 0);
  Slide(10);
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(main->chkFocusToFindTV, 0);

  // Once it is gone, keys are the player window's again.
  QTest::keyClick(main->Command1, Qt::Key_Escape);
  EXPECT_NE(bar->isVisible(), barShown);
  EXPECT_EQ(Queue()->ListCount(), 0);
}

// A code, five idle seconds (the banner slides away), then Enter at the
// player window: the banner opens anew with an empty box and shows no song
// (none its box names), so Enter there queues nothing.
TEST_F(OverlayKeys, ABannerOpenedAnewAfterSlidingAwayShowsNoSongItsBoxDoesNotName) {
  for (char c : QByteArray("10002")) Key(main->Command1, c);
  SlideIn();
  ASSERT_EQ(overlay->lblList->text(), " (1 / 1)");
  for (int i = 0; i < 5; ++i) overlay->Timer2_Timer();
  Slide(10);
  ASSERT_FALSE(overlay->isVisible());
  Key(main->Command1, '\n');
  ASSERT_TRUE(overlay->isVisible());
  SlideIn();
  EXPECT_EQ(overlay->txtFind->text(), "");
  const QStringList shown{overlay->lblKey->text(), overlay->lblSong->text(), overlay->lblList->text()};
  EXPECT_EQ(shown.join('|').toStdString(), "||");
  Key(overlay->txtFind, '\n');
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(Queue()->ListCount(), 0);
  EXPECT_EQ(LogText().toStdString(), "");
}

// Keys typed while the song list is still being read end, once it is read,
// where the same keys end on a list already read, and queue what the row
// says: Esc sends the banner away at once and the keys behind it, still
// reaching its box, open a new one; the player window opens it anew. The
// idle seconds slide away only a banner that shows its answer, so the rows
// that wait for them run on a list already read.
TEST_F(OverlayKeys, KeysTypedWhileTheListIsReadActAsOnAListAlreadyRead) {
  struct Row {
    const char* name;
    // Digits typed, 'E' Esc, 'v' Down, '\n' Enter; 'i' five idle seconds,
    // 's' the slide (in or away) run to its end. Each key goes where the
    // focus is: the banner's box while it is up, else the player window.
    const char* keys;
    QStringList queued;
  } const rows[] = {
      {"Esc and a code at once", "10004E10002\n", {"10002"}},
      {"Esc, the slide-away, a code", "10004sEs10002\n", {"10002"}},
      {"the idle slide-away, a code", "10004sis10002\n", {"10002"}},
      {"the idle slide-away, Enter, Enter", "10004sis\ns\n", {}},
      {"the idle slide-away, Enter, Down, Enter", "10004sis\nsv\n", {"10004"}},
      {"a code, Enter, Enter", "10002\n\n", {"10002"}},
  };
  const auto run = [&](const char* keys, bool whileRead) {
    Queue()->clearQueue();
    Reload(whileRead);
    for (const char* k = keys; *k; ++k) {
      QWidget* focus = Focus();
      if (*k == 'E') {
        QTest::keyClick(focus, Qt::Key_Escape);
      } else if (*k == 'v') {
        QTest::keyClick(focus, Qt::Key_Down);
      } else if (*k == 'i') {
        for (int i = 0; i < 5 && overlay->Timer2->isActive(); ++i) overlay->Timer2_Timer();
      } else if (*k == 's') {
        SlideIn();
      } else {
        Key(focus, *k);
      }
    }
    if (whileRead) {
      EXPECT_EQ(Queue()->ListCount(), 0) << "nothing queued before the list is read";
      TvSongIndexLoad::HoldReads(false);
      EXPECT_TRUE(QTest::qWaitFor([] { return !TvSongIndexLoad::Begun(core::Conn().FilePath()); }, 30000));
    }
    // What the banner shows, then each queue row.
    QStringList seen{overlay->lblKey->text(), overlay->lblSong->text(), overlay->lblList->text()};
    QStringList queued;
    for (int r = 0; r < Queue()->ListCount(); ++r) {
      seen << Queue()->entry(r).cells.join('|');
      queued << Queue()->cell(r, 4);
    }
    return std::make_pair(seen.join(" / ").toStdString(), queued.join(' ').toStdString());
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto [after, queuedAfter] = run(row.keys, false);
    EXPECT_EQ(queuedAfter, row.queued.join(' ').toStdString());
    if (QByteArray(row.keys).contains('i')) continue;
    const auto [meanwhile, queuedMeanwhile] = run(row.keys, true);
    EXPECT_EQ(meanwhile, after);
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

// A code that names no song says so, with no position beside it, and Enter
// then closes the banner and queues nothing: not the song of the shorter
// code typed on the way, nor one shown by a step before.
TEST_F(OverlayKeys, EnterAfterACodeThatNamesNoSongQueuesNothing) {
  const struct {
    const char* keys;  // typed before Enter
    const char* shownKey;
  } rows[] = {{"10012", "10012"}, {"10099", "10099"}, {"20004", "20004"}, {"1000vv10099", "10099"}, {"10012v", "10012"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.keys);
    Type(row.keys);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->lblKey->text(), row.shownKey);
    EXPECT_EQ(overlay->lblSong->text(), QStringLiteral("ไม่พบรายการเพลง"));
    EXPECT_EQ(overlay->lblList->text(), "");
    EXPECT_EQ(overlay->lblList2->text(), "");
    Type("\n");
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(Queue()->ListCount(), 0);
  }
  Tick(main);
  EXPECT_TRUE(TakeCommands().filter(".mp3").isEmpty()) << "a song was played";
  EXPECT_EQ(LogText().toStdString(), "");
}

// While the list is read the banner shows what was typed and that the list
// is being read, and stays however long that takes; its idle seconds start
// once the answer is on it.
TEST_F(OverlayKeys, TheBannerWaitsForItsAnswerAndCountsIdleSecondsFromThen) {
  Reload(true);
  Type("10");
  ASSERT_TRUE(overlay->isVisible());
  SlideIn();
  EXPECT_EQ(overlay->lblKey->text(), "10");
  EXPECT_EQ(overlay->lblSong->text(), QStringLiteral("กำลังอ่านรายการเพลง..."));
  EXPECT_FALSE(overlay->Timer2->isActive());
  for (int i = 0; i < 20; ++i) overlay->Timer2_Timer();  // ticks already on their way
  Type("004");
  for (int i = 0; i < 20; ++i) overlay->Timer2_Timer();
  EXPECT_FALSE(overlay->Timer2->isActive());
  EXPECT_TRUE(overlay->TakesKeys());
  EXPECT_EQ(overlay->bScreen, -1);
  EXPECT_EQ(overlay->lblKey->text(), "10004");
  EXPECT_EQ(overlay->lblSong2->text(), QStringLiteral("กำลังอ่านรายการเพลง..."));

  TvSongIndexLoad::HoldReads(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->lblSong->text().contains("10004"); }, 30000))
      << overlay->lblSong->text().toStdString();
  EXPECT_EQ(overlay->lblList->text(), " (1 / 1)");
  EXPECT_TRUE(overlay->Timer2->isActive());
  overlay->Timer2->stop();  // the test counts the seconds
  for (int i = 0; i < 4; ++i) overlay->Timer2_Timer();
  EXPECT_TRUE(overlay->TakesKeys());
  EXPECT_EQ(overlay->bScreen, -1);
  overlay->Timer2_Timer();
  EXPECT_EQ(overlay->bScreen, 0);
  Slide(10);
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(Queue()->ListCount(), 0);
  EXPECT_EQ(LogText().toStdString(), "");
}

// Keys that come after the list has been read but before what was typed
// while it was read has been run on it act after those, as typed.
TEST_F(OverlayKeys, KeysBetweenTheListReadAndTheReplayActAfterTheKeptOnes) {
  const struct {
    const char* kept;    // typed while the list is read
    const char* behind;  // typed once it is read, before anything runs
    const char* queued;
    const char* shownKey;
  } rows[] = {{"1000", "vv\n", "10002", "1000"}, {"10004", "\n", "10004", "10004"}, {"1000", "3\n", "10003", "10003"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.kept) + " " + row.behind);
    Reload(true);
    Queue()->clearQueue();
    Type(row.kept);
    ASSERT_TRUE(overlay->isVisible());
    TvSongIndexLoad::HoldReads(false);
    // The read ends on its own thread; nothing of this thread runs meanwhile.
    QElapsedTimer failure;
    failure.start();
    while (!TvSongIndexLoad::Ready() && failure.elapsed() < 30000) QThread::msleep(1);
    ASSERT_TRUE(TvSongIndexLoad::Ready());
    Type(row.behind);
    ASSERT_EQ(Queue()->ListCount(), 1);
    EXPECT_EQ(Queue()->cell(0, 4), row.queued);
    EXPECT_EQ(overlay->lblKey->text(), row.shownKey);
    Flush();
    EXPECT_EQ(Queue()->ListCount(), 1);
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

}  // namespace
}  // namespace player::test
