// The player's keys on a real X server while its window is slow to answer:
// the window's thread kept busy, a key held down on the keyboard, the song
// list still being read. Keys come from the X server (XTest for a held key),
// so auto-repeat, focus changes and event order are the server's own.
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

#include "core/Conn.h"
#include "library/PlayCountQueue.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "media/Form1.h"
#include "platform/mci/Mci.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/ui/Ui.h"
#include "player/queue/frmPlayList.h"
#include "platform/widgets/ListGrid.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/search/frmFindMusic.h"
#include "player/search/frmFindMusicTV.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/frmMain.h"
#include "setup/ProgramFolderLayout.h"
#include "support/TempHome.h"
#include "support/XDisplay.h"

#include <X11/keysym.h>

namespace player {
namespace {

// Key events as the application receives them, whichever window they reach.
class KeyLog : public QObject {
 public:
  KeyLog() { qApp->installEventFilter(this); }
  int presses(int key) const { return presses_.value(key); }
  int releases(int key) const { return releases_.value(key); }
  int marked(int key) const { return marked_.value(key); }  // presses Qt marked as repeats
  // The key's last event was a press (a repeat's release not yet followed by its press).
  bool down(int key) const { return down_.value(key); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Each key event reaches its window (then the widget with the focus) once.
    if (!watched->isWindowType() || (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::KeyPress) {
      ++presses_[key->key()];
      if (key->isAutoRepeat()) ++marked_[key->key()];
      down_[key->key()] = true;
    } else {
      ++releases_[key->key()];
      down_[key->key()] = false;
    }
    return false;
  }

 private:
  QHash<int, int> presses_, releases_, marked_;
  QHash<int, bool> down_;
};

class PlayerUnderLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs X (run under xvfb-run)";
    ASSERT_TRUE(keys.ok());
    core::SetFlavour(core::Flavour::Player);
    home = std::make_unique<tunora::test::TempHome>();
    platform::ui::Script::Enable();
    platform::ui::Script::Reset();
    ASSERT_TRUE(setup::LayOutProgramFolder(home->path(), true).ok);
    mConfig::write_ini("display", "changMode", "0");
    mConfig::write_ini("display", "votesound", "0");
    mConfig::write_ini("display", "ValumeSound", "3");
    ASSERT_TRUE(modODBC::Set_ODBC());
    ASSERT_TRUE(modMain::ConnectData());
    platform::mci::UseRecordingBackend();
    MenuActive = 0;
    // The window's thread busy 30 ms of every 40, as on a loaded machine.
    busy.setInterval(40);
    QObject::connect(&busy, &QTimer::timeout, [] { QThread::msleep(30); });
  }

  void TearDown() override {
    busy.stop();
    TvSongIndexLoad::HoldReads(false);
    core::Forms::UnloadAll();
    if (media::Form1::IfLoaded()) media::Form1::Unload();
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    core::Conn().Close();
    MenuActive = 0;
  }

  // The player's windows as the start shows them, the player window active.
  frmMain* Start() {
    ShowPlayerWindows();
    frmMain* main = core::Forms::IfLoaded<frmMain>();
    if (!main) return nullptr;
    main->activateWindow();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == main; }, 20000)) return nullptr;
    return main;
  }

  // Every key event the X server had sent before now has been handled once
  // a key sent now has (the server keeps their order): one the window that
  // has the focus takes without acting.
  void AllKeysHandled(KeyLog& log, unsigned long keysym, int key) {
    // Requests the program made (focus changes among them) reach the server first.
    tunora::test::XDisplay::SyncThisProgram();
    const int before = log.releases(key);
    keys.SetKeyPause(0);
    keys.Tap(keysym);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.releases(key) > before; }, 30000));
  }

  // Enter held two seconds, the window's thread busy all the while. Besides
  // the server's repeats, pairs come as Qt delivers them when it misses one:
  // a release and a press, one time stamp, neither marked a repeat. Such a
  // pair comes only between the server's own: never before the held key's
  // first press nor between a repeat's release and its press, which Qt
  // delivers in the server's order.
  void HoldEnterTwoSeconds(KeyLog& log) {
    QTimer unmarked;
    unsigned long stamp = 1;
    const unsigned int enterCode = keys.KeyCodeOf(XK_Return);
    QObject::connect(&unmarked, &QTimer::timeout, [&] {
      QObject* to = QApplication::focusWidget();
      if (!to || !log.down(Qt::Key_Return)) return;
      ++stamp;
      for (const QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
        QKeyEvent pair(type, Qt::Key_Return, Qt::NoModifier, enterCode, XK_Return, 0, QStringLiteral("\r"));
        pair.setTimestamp(stamp);
        QCoreApplication::sendEvent(to, &pair);
      }
    });
    busy.start();
    keys.PressReal(XK_Return, true);
    unmarked.start(100);
    QTest::qWait(2000);  // the key is held two seconds: that is the input
    unmarked.stop();
    keys.PressReal(XK_Return, false);
    AllKeysHandled(log, XK_Shift_L, Qt::Key_Shift);
    busy.stop();
    EXPECT_GT(stamp, 5u) << "repeats Qt did not mark reached the windows";
  }

  tunora::test::XDisplay keys;
  std::unique_ptr<tunora::test::TempHome> home;
  QTimer busy;
};

// Enter held two seconds after typing a code, the window's thread busy all
// the while: the X server's repeats come as release/press pairs, and Qt marks
// a pair a repeat only when the press is already queued at the release.
TEST_F(PlayerUnderLoad, AnEnterHeldTwoSecondsQueuesTheSongOnce) {
  frmMain* main = Start();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();  // the queued song stays in the queue
  auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  ASSERT_NE(overlay, nullptr);
  KeyLog log;
  keys.Type("10004");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return overlay->isVisible() && overlay->lblKey->text() == "10004" && overlay->matchCount() == 1; },
      30000));

  HoldEnterTwoSeconds(log);
  EXPECT_GT(log.presses(Qt::Key_Return), 10) << "the server repeated the held key";
  std::cout << "Enter presses " << log.presses(Qt::Key_Return) << ", repeats not marked as such "
            << log.presses(Qt::Key_Return) - 1 - log.marked(Qt::Key_Return) << "\n";
  ASSERT_EQ(core::Forms::Load<frmPlayList>()->ListCount(), 1);
  EXPECT_EQ(core::Forms::Load<frmPlayList>()->cell(0, 4), "10004");
  EXPECT_FALSE(overlay->isVisible());

  // A new press after the release is a new Enter: it opens the overlay anew,
  // where Down shows the last match again and the next Enter queues it again.
  keys.SetKeyPause(40);
  keys.Tap(XK_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, 30000));
  keys.Tap(XK_Down);
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->lblList->text() == " (1 / 1)"; }, 30000));
  keys.Tap(XK_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return core::Forms::Load<frmPlayList>()->ListCount() == 2; }, 30000));
}

// The same in the list search: the held Enter adds the found song to the
// search's queue once.
TEST_F(PlayerUnderLoad, AnEnterHeldTwoSecondsInTheListSearchAddsTheSongOnce) {
  mConfig::write_ini("display", "changMode", "1");
  frmMain* main = Start();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();
  KeyLog log;
  keys.Type("1");
  frmFindMusic* search = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        search = core::Forms::IfLoaded<frmFindMusic>();
        return search && search->isVisible() && QApplication::focusWidget() == search->txtFind;
      },
      30000));
  keys.Type("0004");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return search->txtFind->text() == "10004" && search->grdList->ListCount() == 1; }, 30000))
      << (search ? search->txtFind->text().toStdString() + " rows " + std::to_string(search->grdList->ListCount()) +
                       (QApplication::focusWidget() == search->txtFind ? " box" : " elsewhere")
                 : std::string("no search"));
  ASSERT_EQ(search->grdMusic->ListCount(), 0);
  HoldEnterTwoSeconds(log);
  EXPECT_GT(log.presses(Qt::Key_Return), 10) << "the server repeated the held key";
  ASSERT_EQ(search->grdMusic->ListCount(), 1);
  EXPECT_TRUE(search->grdMusic->RowCells(0).contains("10004")) << search->grdMusic->RowCells(0).join('|').toStdString();
}

// F9 on freshly started players, the window's thread busy: the queue panel
// comes up and stays up, even when the timers that hand the focus back to
// the player window (the load's own grab, the overlay parking itself after
// five idle seconds) run while it is shown.
TEST_F(PlayerUnderLoad, F9ShowsTheQueuePanelOnEveryFreshStart) {
  busy.start();
  for (int start = 0; start < 20; ++start) {
    SCOPED_TRACE(start);
    frmMain* main = Start();
    ASSERT_NE(main, nullptr);
    auto* panel = core::Forms::Load<frmPlayList>();
    auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
    ASSERT_NE(overlay, nullptr);
    KeyLog log;
    keys.SetKeyPause(0);
    keys.Tap(XK_F9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible() && panel->isActiveWindow(); }, 30000));

    // The focus grabs that fall into the first seconds after a start.
    main->Timer4_Timer();
    for (int tick = 0; tick < 5; ++tick) overlay->Timer2_Timer();
    while (overlay->Timer1->isActive()) overlay->Timer1_Timer();
    AllKeysHandled(log, XK_Down, Qt::Key_Down);  // the panel keeps Down for its list
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isActiveWindow());

    core::Forms::UnloadAll();
    if (media::Form1::IfLoaded()) media::Form1::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (HasFailure()) break;
  }
}

// The queue's song codes, its first row first.
QStringList QueuedCodes() {
  frmPlayList* queue = core::Forms::Load<frmPlayList>();
  QStringList codes;
  for (int row = 0; row < queue->ListCount(); ++row) codes << queue->cell(row, 4);
  return codes;
}

int PlayCount(const char* code) {
  // A count that met a lock is written aside a moment later: read once it is in.
  EXPECT_TRUE(library::PlayCountQueue::WaitWritten(60000)) << "a kept play count was never written";
  return core::Conn().Scalar("SELECT vote FROM song WHERE id = ?", {QString::fromLatin1(code)}).toInt();
}

// Under a window manager, songs queued by typing their codes into the banner
// (the host's ordinary way; the first starts at once), then F9 and the
// panel's keys typed at once, before the window manager has handed the focus
// to the panel: the keys act on the panel. F9 Enter plays the panel's first
// row, F9 Down Enter its second; no key reopens the banner or queues a song.
TEST_F(PlayerUnderLoad, F9EnterPlaysThePanelsFirstRowAndF9DownEnterItsSecond) {
  tunora::test::WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();
  // A started song plays on until another takes its place.
  platform::mci::UseRecordingBackend().statusReply.insert("length", "180000");
  frmMain* main = Start();
  ASSERT_NE(main, nullptr);
  auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  ASSERT_NE(overlay, nullptr);
  KeyLog log;
  for (const char* code : {"10001", "10002", "10003", "10004"}) {
    keys.TypeReal(code);
    keys.TapReal(XK_Return);
  }
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return PlayCount("10001") == 1 && QueuedCodes() == QStringList{"10002", "10003", "10004"}; }, 60000))
      << QueuedCodes().join(' ').toStdString();
  AllKeysHandled(log, XK_Shift_L, Qt::Key_Shift);

  struct Step {
    const char* name;
    std::vector<unsigned long> keys;
    const char* plays;
    QStringList left;
  } steps[] = {
      {"F9 Enter", {XK_F9, XK_Return}, "10002", {"10003", "10004"}},
      {"F9 Down Enter", {XK_F9, XK_Down, XK_Return}, "10004", {"10003"}},
  };
  busy.start();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main; }, 30000));
    keys.SetKeyPause(0);
    for (const unsigned long key : step.keys) keys.TapReal(key);
    EXPECT_TRUE(QTest::qWaitFor([&] { return PlayCount(step.plays) == 1; }, 30000))
        << "queue " << QueuedCodes().join(' ').toStdString();
    auto* panel = core::Forms::Load<frmPlayList>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 30000));
    // The window manager hands the focus back to the player window; until
    // it has, the focus may be on no window, and a key sent there is lost.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main; }, 30000));
    AllKeysHandled(log, XK_Shift_L, Qt::Key_Shift);
    EXPECT_EQ(QueuedCodes(), step.left);
    EXPECT_FALSE(overlay->isVisible()) << "the banner reopened";
    EXPECT_EQ(core::Conn().Scalar("SELECT sum(vote) FROM song", {}).toInt(), 4 - step.left.size());
    if (HasFailure()) break;
  }
}

// A key typed while the song list is still being read shows at once, the
// player's other keys act meanwhile, and a code typed then with Enter
// queues and plays its song once the list has been read.
TEST_F(PlayerUnderLoad, KeysTypedWhileTheListIsReadActAndTheSongPlaysOnceItIsRead) {
  TvSongIndexLoad::HoldReads(true);
  TvSongIndexLoad::Start(core::Conn().FilePath());
  frmMain* main = Start();
  ASSERT_NE(main, nullptr);
  auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  ASSERT_NE(overlay, nullptr);
  keys.SetKeyPause(0);

  keys.Tap(XK_1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible() && overlay->lblKey->text() == "1"; }, 30000));
  EXPECT_FALSE(TvSongIndexLoad::Ready());

  // Esc closes the banner; the volume keys act on the player window.
  keys.Tap(XK_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == main; }, 30000));
  keys.Tap(XK_Page_Down);
  EXPECT_TRUE(QTest::qWaitFor([&] { return mConfig::ValumeSound() == 2; }, 30000));
  EXPECT_EQ(main->lblTitle->text(), QStringLiteral("ลดระดับเสียง : 2"));
  keys.Tap(XK_Page_Up);
  EXPECT_TRUE(QTest::qWaitFor([&] { return mConfig::ValumeSound() == 3; }, 30000));
  EXPECT_EQ(main->lblTitle->text(), QStringLiteral("เพิ่มระดับเสียง : 3"));

  keys.SetKeyPause(40);
  keys.Type("10004");
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->lblKey->text() == "10004"; }, 30000));
  keys.Tap(XK_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 30000));
  EXPECT_FALSE(TvSongIndexLoad::Ready());
  EXPECT_EQ(core::Forms::Load<frmPlayList>()->ListCount(), 0) << "nothing is queued before the list is read";

  TvSongIndexLoad::HoldReads(false);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return core::Conn().Scalar("SELECT vote FROM song WHERE id = ?", {"10004"}).toInt() == 1; }, 60000))
      << "10004 was not played";
  EXPECT_EQ(core::Conn().Scalar("SELECT sum(vote) FROM song", {}).toInt(), 1);
}

// Letters typed right behind Esc on the list search reach the X server while
// the search still holds the focus, so the server hands them to it; a busy
// player reads them only once Esc has closed the search and its window has
// gone. They open the next search and all reach its box, in order.
TEST_F(PlayerUnderLoad, LettersTypedBehindEscOnTheListSearchReachTheNextOneWhenReadAfterItHasGone) {
  mConfig::write_ini("display", "changMode", "1");
  frmMain* main = Start();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();
  keys.Type("s");
  QPointer<frmFindMusic> first;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        first = core::Forms::IfLoaded<frmFindMusic>();
        return first && first->isVisible() && QApplication::focusWidget() == first->txtFind;
      },
      30000));
  tunora::test::XDisplay::SyncThisProgram();
  ASSERT_EQ(keys.FocusedWindowSize(), first->size()) << "the X focus is not on the search";
  // Typed now, before the program reads any of them.
  keys.SetKeyPause(0);
  keys.TypeReal("semi");
  keys.SyncServer();
  // Esc had come first: the search closes and its window goes.
  first->cmdCancle_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(first.isNull());

  frmFindMusic* next = nullptr;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        next = core::Forms::IfLoaded<frmFindMusic>();
        return next && next->isVisible() && next->txtFind->text() == "semi";
      },
      30000))
      << (next ? "the next search holds \"" + next->txtFind->text().toStdString() + "\"" : "no search opened");
}

}  // namespace
}  // namespace player
