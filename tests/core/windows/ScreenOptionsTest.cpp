/*
 * Checks the menu screen options against a temporary folder registered as the home drive. Each
 * test writes menuscreen keys, applies the options and looks at whether WINDOWS/Media was renamed
 * to WINDOWS/Media_2, and at the error log.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "WindowsFixture.h"
#include "core/ScreenOptions.h"
#include "platform/basic/BasicError.h"
#include "platform/registry/Registry.h"
#include "platform/tweaks/ScreenSaver.h"

namespace {

class ScreenOptionsTest : public CoreWindowsTest {
 protected:
  // HOMEDRIVE is pointed at the temporary folder and WINDOWS/Media is created in it, so the sound
  // option's rename stays inside that folder.
  void SetUp() override {
    CoreWindowsTest::SetUp();
    ASSERT_TRUE(platform::registry::SetString(platform::registry::Root::CurrentUser,
                                              QStringLiteral("Volatile Environment"), QStringLiteral("HOMEDRIVE"),
                                              drive.path()));
    QDir(drive.path()).mkpath(QStringLiteral("WINDOWS/Media"));
  }
  // Paths are relative to the temporary drive.
  bool Exists(const char* name) const { return QFileInfo::exists(drive.path() + QLatin1Char('/') + name); }
  QTemporaryDir drive;
};

TEST_F(ScreenOptionsTest, SoundOptionRenamesOnlyWhenItsNumberIsNotZero) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"abc", false}, {"", false}};
  for (const Case& c : cases) {
    Ini("menuscreen", "sound", QString::fromLatin1(c.value));
    core::ApplyMenuScreenOptions();
    EXPECT_EQ(Exists("WINDOWS/Media_2"), c.on) << c.value;
    // The undo puts Media back after every case, so each case starts from the same folder.
    core::UndoMenuScreenOptionsOrRaise();
    EXPECT_TRUE(Exists("WINDOWS/Media")) << c.value;
    EXPECT_FALSE(Exists("WINDOWS/Media_2")) << c.value;
  }
  EXPECT_EQ(LogEntries(), 0);
}

TEST_F(ScreenOptionsTest, FailedRenameEndsTheRunAndIsLoggedOrRaised) {
  // Media_2 already exists, so renaming Media onto it fails.
  QDir(drive.path()).mkpath(QStringLiteral("WINDOWS/Media_2"));
  Ini("menuscreen", "sound", "1");
  Ini("menuscreen", "screensaver", "1");
  core::ApplyMenuScreenOptions();
  EXPECT_TRUE(Exists("WINDOWS/Media"));
  EXPECT_EQ(LogEntries(), 1);
  EXPECT_TRUE(Log().contains(QStringLiteral("modMain.ApplyMenuScreenOptions=58")));
  EXPECT_THROW(core::ApplyMenuScreenOptionsOrRaise(), platform::BasicError);
  // The raising form throws BasicError and leaves the log to its caller, so the count stays at 1.
  EXPECT_EQ(LogEntries(), 1);  // the raising form leaves the log to its caller
}

TEST_F(ScreenOptionsTest, MediaAlreadyGoneStillAppliesTheOtherOptions) {
  QDir(drive.path()).rename(QStringLiteral("WINDOWS/Media"), QStringLiteral("WINDOWS/Media_2"));
  Ini("menuscreen", "sound", "1");
  Ini("menuscreen", "taskbar", "1");
  Ini("menuscreen", "screensaver", "1");
  core::ApplyMenuScreenOptions();  // no session bus here: the screen saver step finds nothing to hold
  EXPECT_TRUE(Exists("WINDOWS/Media_2"));
  EXPECT_FALSE(platform::tweaks::ScreenSaverInhibited());
  EXPECT_EQ(LogEntries(), 0);
  core::StopStartScreenSaver(1);  // neither on nor off
  core::StopStartScreenSaver(-1);
  EXPECT_EQ(LogEntries(), 0);
}

}  // namespace
