// Real message boxes of the real programs (no scripted answers), on a
// computer without a sound device: the player's mixer box opens at its start
// and again when the exit menu's "1" brings the player back. Such a box is
// in front and answered by its own keys, and a logout (SIGTERM) or a closed
// terminal (SIGHUP) while a box of the start waits ends the program as its
// exit does.
//
// A library file damaged beforehand (cut short, a page of other bytes, its
// header zeroed, text in its place, emptied), with scripted answers: each
// program says once, in Thai, that the file is damaged, naming it and what
// the host can do; nothing else is asked, the program comes up whole, and
// the file stays byte for byte.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <vector>

#include "EndToEnd.h"
#include "core/Flavour.h"
#include "core/LibraryDamage.h"
#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/DatabaseLock.h"
#include "support/DamagedFile.h"
#include "support/ProgramEnvironment.h"
#include "support/WriteLockHolder.h"

// X11 last: its macros clash with Qt names.
#include <X11/X.h>
#include <X11/keysym.h>

namespace {

using namespace tunora::test;

// The program's environment with real boxes and the system's sound layer,
// which finds no sound device: its configuration names a file that is not
// there (as on a computer without a sound card, whatever this one has).
QProcessEnvironment RealBoxesWithoutSound(const QString& home) {
  QProcessEnvironment env = ProgramEnvironment(home);
  env.remove(QStringLiteral("TUNORA_UI_SCRIPT"));
  env.remove(QStringLiteral("TUNORA_AUDIO"));
  env.insert(QStringLiteral("ALSA_CONFIG_PATH"), home + QStringLiteral("/no-sound-device.conf"));
  return env;
}

enum class Program { Player, Manager };
// The box of the start that waits when the signal comes.
enum class StartBox { NoMixer, LibraryNotFound, DataSourceNotKept, LibraryInUse };

struct SignalCase {
  Program program;
  StartBox box;
  int signal;
};

std::string CaseName(const ::testing::TestParamInfo<SignalCase>& info) {
  std::string name = info.param.program == Program::Player ? "Player" : "Manager";
  if (info.param.box == StartBox::NoMixer) name += "_NoMixer";
  if (info.param.box == StartBox::LibraryNotFound) name += "_LibraryNotFound";
  if (info.param.box == StartBox::DataSourceNotKept) name += "_DataSourceNotKept";
  if (info.param.box == StartBox::LibraryInUse) name += "_LibraryInUse";
  name += info.param.signal == SIGTERM ? "_SIGTERM" : "_SIGHUP";
  return name;
}

class BoxesOfTheStart : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keys.ok()) << "no X display";
    ASSERT_TRUE(folder.isValid());
    home = folder.path();
    ASSERT_EQ(LayOutDemoFolder(home), QString());
    lockFile = platform::db::LockFilePath(home + "/karaoke.mdb");
  }
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(10000);
    }
  }
  void Start(Program which, const QProcessEnvironment& env) {
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TUNORA_BIN_DIR) + (which == Program::Player ? "/TunoraPlayer" : "/TunoraManage"),
                  {});
    ASSERT_TRUE(program.waitForStarted(10000));
  }
  // The focused window is a box of the program: its title, not the size of
  // the full-screen player window nor of the exit menu.
  bool BoxHasTheFocus(const QSize& notThis) {
    const QSize focused = keys.FocusedWindowSize();
    return keys.FocusedWindowName() == kPlayerTitle && !focused.isEmpty() && focused != keys.ScreenSize() &&
           focused != notThis;
  }
  bool PlayerWindowHasTheFocus() { return keys.FocusedWindowSize() == keys.ScreenSize(); }

  XDisplay keys;
  QTemporaryDir folder;
  QString home;
  QString lockFile;
  QProcess program;
};

class EndedUnderABoxOfTheStart : public BoxesOfTheStart, public ::testing::WithParamInterface<SignalCase> {};

INSTANTIATE_TEST_SUITE_P(
    SignalsAndBoxes, EndedUnderABoxOfTheStart,
    ::testing::Values(SignalCase{Program::Player, StartBox::NoMixer, SIGTERM},
                      SignalCase{Program::Player, StartBox::LibraryNotFound, SIGHUP},
                      SignalCase{Program::Player, StartBox::LibraryInUse, SIGTERM},
                      SignalCase{Program::Manager, StartBox::DataSourceNotKept, SIGTERM}),
    CaseName);

TEST_P(EndedUnderABoxOfTheStart, EndsAsItsExitDoes) {
  const SignalCase c = GetParam();
  QProcessEnvironment env = RealBoxesWithoutSound(home);
  if (c.box == StartBox::LibraryNotFound) {
    platform::SetProgramFolderOverride(home);
    mConfig::write_ini("DataBase", "DataBasePath", home + "/gone/karaoke.mdb");
    platform::SetProgramFolderOverride({});
  }
  // A settings store that cannot be written: the data source is not kept,
  // and the manager says so before it opens the library itself.
  if (c.box == StartBox::DataSourceNotKept)
    env.insert(QStringLiteral("TUNORA_REGISTRY"), home + "/karaoke.mdb/registry.ini");
  // Another program keeps every reader out of the library: the opening's
  // box says it is in use.
  WriteLockHolder holder;
  if (c.box == StartBox::LibraryInUse) {
    ASSERT_TRUE(holder.StartHolding(home + "/karaoke.mdb", "BEGIN EXCLUSIVE")) << holder.Output().toStdString();
  }
  Start(c.program, env);
  const qint64 pid = program.processId();
  // The box is the program's first window: nothing else has been shown.
  ASSERT_TRUE(WaitFor([&] { return keys.ShowsWindowOf(pid); }, 120000)) << "no box came up";
  ASSERT_FALSE(keys.WindowOfSize(keys.ScreenSize().width(), keys.ScreenSize().height()).has_value());
  ASSERT_EQ(program.state(), QProcess::Running);

  ASSERT_EQ(::kill(pid_t(pid), c.signal), 0);
  ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_FALSE(QFile::exists(lockFile)) << "the lock file stayed";
  // Nothing of the start ran on after the box: no read of a library never opened.
  const QByteArray logged = LoggedText(home);
  EXPECT_FALSE(logged.contains("Operation is not allowed")) << logged.toStdString();
}

// The exit menu's return to the player (its "1", or its countdown on its
// first showing) loads the player's windows again, the mixer box among them:
// it opens in front of the menu, holds the focus and answers Return; the
// player window then comes back, takes the keys and plays the song typed.
enum class MenuReturn { KeyOne, Countdown };

class TheMenusReturn : public BoxesOfTheStart, public ::testing::WithParamInterface<MenuReturn> {};

INSTANTIATE_TEST_SUITE_P(ByKeyAndByCountdown, TheMenusReturn,
                         ::testing::Values(MenuReturn::KeyOne, MenuReturn::Countdown),
                         [](const ::testing::TestParamInfo<MenuReturn>& info) {
                           return std::string(info.param == MenuReturn::KeyOne ? "KeyOne" : "Countdown");
                         });

TEST_P(TheMenusReturn, TheMixerBoxIsInFrontAnswersItsKeysAndThePlayerThenPlays) {
  WindowManager manager(keys);
  ASSERT_TRUE(manager.ok()) << manager.why().toStdString();
  Start(Program::Player, RealBoxesWithoutSound(home));
  // The start's box, answered as a user would.
  ASSERT_TRUE(WaitFor([&] { return BoxHasTheFocus({}); }, 120000)) << "no mixer box at the start";
  keys.TapReal(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return PlayerWindowHasTheFocus(); }, 60000)) << "the player window did not come";

  keys.Tap(XK_q, ControlMask);
  ASSERT_TRUE(WaitFor([&] { return !PlayerWindowHasTheFocus() && keys.FocusedWindowName() == kPlayerTitle; },
                      60000))
      << "no exit menu";
  const QSize menu = keys.FocusedWindowSize();
  if (GetParam() == MenuReturn::KeyOne) keys.TapReal(XK_1);
  ASSERT_TRUE(WaitFor([&] { return BoxHasTheFocus(menu) && keys.FocusedWindowIsOnTop(); }, 60000))
      << "the mixer box is not in front with the focus";
  Screenshot(keys, "mixer-box-after-the-menus-1.png");
  keys.TapReal(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return PlayerWindowHasTheFocus(); }, 60000)) << "the box kept the player away";

  // The player is as before the menu: a song typed plays.
  const QString db = home + "/karaoke.mdb";
  keys.TypeReal("10001");
  keys.TapReal(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "10001") == 1; }, 120000)) << "the song typed never played";
  EXPECT_EQ(program.state(), QProcess::Running);
  EXPECT_TRUE(QuitThroughExitMenu(keys, program, kPlayerTitle));
}

struct DamageCase {
  Program program;
  Damage damage;
};

std::vector<DamageCase> DamageCases() {
  std::vector<DamageCase> cases;
  for (Program p : {Program::Player, Program::Manager})
    for (Damage d : kDamages) cases.push_back({p, d});
  return cases;
}

class DamagedLibraryAtTheStart : public BoxesOfTheStart, public ::testing::WithParamInterface<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(ProgramsAndDamages, DamagedLibraryAtTheStart, ::testing::ValuesIn(DamageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return (info.param.program == Program::Player ? "Player_" : "Manager_") +
                                  DamageName(info.param.damage);
                         });

TEST_P(DamagedLibraryAtTheStart, OneThaiBoxNamesTheFileAndNothingIsWrittenIntoIt) {
  const DamageCase c = GetParam();
  platform::SetProgramFolderOverride(home);
  const QString library = mConfig::read_ini("DataBase", "DataBasePath");
  platform::SetProgramFolderOverride({});
  ASSERT_EQ(library, home + "/karaoke.mdb");
  ASSERT_EQ(DamageFile(library, c.damage), QString());
  const QByteArray damaged = FileBytes(library);

  Start(c.program, ProgramEnvironment(home));
  const qint64 pid = program.processId();
  // The program comes up (the player's full-screen window, the manager's
  // main window) and the host is told.
  const auto up = [&] {
    const QSize screen = keys.ScreenSize();
    return c.program == Program::Player ? keys.WindowOfSize(screen.width(), screen.height()).has_value()
                                        : keys.ShowsWindowOf(pid);
  };
  ASSERT_TRUE(WaitFor([&] { return up() && !AskedBoxes(home).isEmpty(); }, 120000))
      << "window up: " << up() << ", boxes: " << AskedBoxes(home).join(" | ").toStdString();
  ASSERT_EQ(program.state(), QProcess::Running);
  ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
  ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";

  core::SetFlavour(c.program == Program::Player ? core::Flavour::Player : core::Flavour::Manager);
  const QString told = core::DamagedLibraryText(library).replace("\r", "\\n");
  EXPECT_EQ(AskedBoxes(home), QStringList{told});
  EXPECT_EQ(FileBytes(library), damaged) << "the damaged file was written";
  const QByteArray logged = LoggedText(home);
  EXPECT_FALSE(logged.contains("Operation is not allowed")) << logged.toStdString();
}

}  // namespace
