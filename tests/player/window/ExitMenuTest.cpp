// The exit menu: countdown, re-entry with a new empty queue, options, end.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMENU.h"
#include "player/window/frmMain.h"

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
