// The real TunoraPlayer and TunoraManage started on a library file damaged
// beforehand (cut short, a page of other bytes, its header zeroed, text in
// its place, emptied): each says once, in Thai, that the file is damaged,
// naming it and what the host can do; nothing else is asked, the program
// comes up whole, and the file stays byte for byte.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <string>

#include "EndToEnd.h"
#include "core/Flavour.h"
#include "core/LibraryDamage.h"
#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "support/DamagedFile.h"
#include "support/ProgramEnvironment.h"

namespace {

using namespace tunora::test;

enum class Program { Player, Manager };

struct DamageCase {
  Program program;
  Damage damage;
};

std::string CaseName(const ::testing::TestParamInfo<DamageCase>& info) {
  return (info.param.program == Program::Player ? "Player_" : "Manager_") + DamageName(info.param.damage);
}

// The message boxes the program asked, one prompt per box (line breaks as
// the record writes them: "\\n").
QStringList AskedBoxes(const QString& home) {
  QFile asked(home + "/answers.txt.asked");
  QStringList prompts;
  if (!asked.open(QIODevice::ReadOnly)) return prompts;
  for (const QString& line : QString::fromUtf8(asked.readAll()).split('\n', Qt::SkipEmptyParts)) {
    const QStringList fields = line.split('\t');
    if (fields.value(0) == "MsgBox") prompts << fields.value(2);
  }
  return prompts;
}

class DamagedLibrary : public ::testing::TestWithParam<DamageCase> {
 protected:
  void TearDown() override {
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(10000);
    }
  }
  QProcess program;
};

std::vector<DamageCase> AllCases() {
  std::vector<DamageCase> cases;
  for (Program p : {Program::Player, Program::Manager})
    for (Damage d : kDamages) cases.push_back({p, d});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(ProgramsAndDamages, DamagedLibrary, ::testing::ValuesIn(AllCases()), CaseName);

TEST_P(DamagedLibrary, OneThaiBoxNamesTheFileAndNothingIsWrittenIntoIt) {
  const DamageCase c = GetParam();
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home), QString());
  platform::SetProgramFolderOverride(home);
  const QString library = mConfig::read_ini("DataBase", "DataBasePath");
  platform::SetProgramFolderOverride({});
  ASSERT_EQ(library, home + "/karaoke.mdb");
  ASSERT_EQ(DamageFile(library, c.damage), QString());
  const QByteArray damaged = FileBytes(library);

  program.setProcessEnvironment(ProgramEnvironment(home));
  program.setProcessChannelMode(QProcess::ForwardedChannels);
  program.start(QStringLiteral(TUNORA_BIN_DIR) + (c.program == Program::Player ? "/TunoraPlayer" : "/TunoraManage"),
                {});
  ASSERT_TRUE(program.waitForStarted(10000));
  const qint64 pid = program.processId();
  // The program comes up (the player's full-screen window, the manager's
  // main window) and the host is told.
  const auto up = [&] {
    return c.program == Program::Player ? keys.WindowOfSize(keys.ScreenSize().width(), keys.ScreenSize().height())
                                              .has_value()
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
