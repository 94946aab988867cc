// The exit menu: countdown, re-entry with a new empty queue, options, end.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/mConfig.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMENU.h"
#include "player/window/frmMain.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/search/frmFindMusicTV.h"
#include "support/WriteLockHolder.h"

namespace player::test {
namespace {

class ExitMenu : public PlayerFixture {
 protected:
  frmMENU* Quit() {
    frmMain* main = core::Forms::IfLoaded<frmMain>();
    EXPECT_NE(main, nullptr);
    main->unloadFrom();
    Flush();
    return core::Forms::IfLoaded<frmMENU>();
  }
};

TEST_F(ExitMenu, FirstShowingCountsDownAndReentersWithAnEmptyQueue) {
  StartPlayer();
  Enqueue({"1", "x", "x.mp3", "1", "", ""});
  // The quit returns once the menu is up and holds the focus, however long
  // a busy machine takes to hand it over; only then does the countdown
  // start, so the menu shows its first second whole.
  core::Forms::IfLoaded<frmMain>()->unloadFrom();
  frmMENU* menu = core::Forms::IfLoaded<frmMENU>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_TRUE(menu->isActiveWindow());
  EXPECT_EQ(MenuActive, -1);
  EXPECT_EQ(menu->lblTime->text(), "เข้าสู่ระบบ 15 ...");
  EXPECT_TRUE(menu->Timer1->isActive());
  EXPECT_EQ(menu->Timer1->interval(), 1000);
  // The test gives the seconds from here.
  menu->Timer1->stop();
  Flush();
  menu->Timer1_Timer();
  EXPECT_EQ(menu->lblTime->text(), "เข้าสู่ระบบ 14 ...");
  for (int i = 0; i < 13; ++i) menu->Timer1_Timer();
  EXPECT_FALSE(core::Forms::IsLoaded("frmMain"));
  menu->Timer1_Timer();  // the fifteenth second
  Flush();
  EXPECT_EQ(menu->lblTime->text(), "ยินดีต้อนรับ");
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(MenuActive, 0);
  frmMain* again = core::Forms::IfLoaded<frmMain>();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(Queue()->ListCount(), 0);
  EXPECT_TRUE(core::Forms::IsLoaded("frmBarMusicControl"));

  // A later showing waits for the user.
  frmMENU* second = Quit();
  EXPECT_EQ(second, menu);
  EXPECT_FALSE(menu->Timer1->isActive());
  EXPECT_EQ(menu->lblTime->text(), "ยินดีต้อนรับ");
}

// A database browser holds the library in an exclusive transaction when the
// player is entered again: its windows come at once (the list is read aside),
// the banner says why the typed code waits, and once the browser lets go the
// list is read whole and the code found.
TEST_F(ExitMenu, ReenteringWhileAnotherProgramHoldsTheLibraryReadsTheListOnceItLetsGo) {
  AddAlbum("0001", "Hits 1");
  AddSong("10002", "0001", "คิดถึงเธอ", "b.dat");
  StartPlayer();
  frmMENU* menu = Quit();
  ASSERT_NE(menu, nullptr);
  menu->Timer1->stop();
  const QString library = core::Conn().FilePath();
  tunora::test::WriteLockHolder browser;
  ASSERT_TRUE(browser.StartHolding(library, QStringLiteral("BEGIN EXCLUSIVE"))) << browser.Output().toStdString();

  menu->cmdItem_Click(0);
  Flush();
  ASSERT_TRUE(core::Forms::IsLoaded("frmMain"));
  EXPECT_TRUE(TvSongIndexLoad::Begun(library));
  EXPECT_FALSE(TvSongIndexLoad::Ready());
  frmFindMusicTV* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  ASSERT_NE(overlay, nullptr);
  overlay->txtFind->setText(QStringLiteral("10002"));
  EXPECT_EQ(overlay->lblKey->text(), "10002");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return overlay->lblSong->text() == QStringLiteral("ฐานข้อมูลกำลังถูกใช้งานโดยโปรแกรมอื่น"); }, 120000))
      << overlay->lblSong->text().toStdString();

  browser.Release();
  ASSERT_TRUE(browser.Committed(30000)) << browser.Output().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->lblSong->text().contains(QStringLiteral("10002")); }, 120000))
      << overlay->lblSong->text().toStdString();
  EXPECT_TRUE(overlay->lblSong->text().contains(QStringLiteral("คิดถึงเธอ")));
  EXPECT_EQ(overlay->lblList->text(), " (1 / 1)");
}

TEST_F(ExitMenu, DigitKeysOfBothBlocksActOnRelease) {
  StartPlayer();
  frmMENU* menu = Quit();
  ASSERT_NE(menu, nullptr);
  QTest::keyPress(menu, Qt::Key_1, Qt::KeypadModifier);
  EXPECT_FALSE(core::Forms::IsLoaded("frmMain"));
  QTest::keyRelease(menu, Qt::Key_1, Qt::KeypadModifier);
  Flush();
  EXPECT_TRUE(core::Forms::IsLoaded("frmMain"));
  Quit();
  QTest::keyClick(menu, Qt::Key_3);
  Flush();
  EXPECT_FALSE(menu->Ended());
  QTest::keyClick(menu, Qt::Key_2);
  Flush();
  EXPECT_TRUE(menu->Ended());
  EXPECT_FALSE(core::Forms::IsLoaded("frmMain"));
  EXPECT_FALSE(menu->isVisible());
}

TEST_F(ExitMenu, OptionBoxesWriteAtOnceAndNoControlSuspends) {
  mConfig::write_ini("menuscreen", "taskbar", "2");
  StartPlayer();
  frmMENU* menu = Quit();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->OPtControlAPI[2]->isChecked());
  EXPECT_FALSE(menu->OPtControlAPI[0]->isChecked());
  menu->OPtControlAPI[0]->click();
  EXPECT_EQ(Ini("menuscreen", "sound"), "1");
  menu->OPtControlAPI[2]->click();
  EXPECT_EQ(Ini("menuscreen", "taskbar"), "0");
  menu->OPtControlAPI[3]->click();
  EXPECT_EQ(Ini("menuscreen", "show"), "1");
  // Every focusable control either re-enters, ends, or sets an option.
  EXPECT_EQ(menu->cmdItem[1], nullptr);
  menu->cmdItem_Click(1);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(MenuActive, -1);
}

TEST_F(ExitMenu, ClosingTheMenuThroughTheWindowManagerEndsTheProgram) {
  StartPlayer();
  frmMENU* menu = Quit();
  ASSERT_NE(menu, nullptr);
  menu->close();
  Flush();
  EXPECT_TRUE(menu->Ended());
}

}  // namespace
}  // namespace player::test
