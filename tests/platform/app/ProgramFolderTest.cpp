// Where the programs keep config.ini, log.txt and karaoke.mdb: the folder
// named by TUNORA_HOME, else the executable's folder when it can be written.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/app/ProgramFolder.h"

namespace {

// Sets TUNORA_HOME for one test and puts the previous value back.
class HomeVariable {
 public:
  explicit HomeVariable(const QByteArray& value)
      : old_(qgetenv("TUNORA_HOME")), had_(qEnvironmentVariableIsSet("TUNORA_HOME")) {
    if (value.isNull()) {
      qunsetenv("TUNORA_HOME");
    } else {
      qputenv("TUNORA_HOME", value);
    }
  }
  ~HomeVariable() {
    if (had_) {
      qputenv("TUNORA_HOME", old_);
    } else {
      qunsetenv("TUNORA_HOME");
    }
  }

 private:
  QByteArray old_;
  bool had_;
};

TEST(ProgramFolder, TunoraHomeNamesItWithoutATrailingSeparator) {
  QTemporaryDir dir;
  for (const QString& given : {dir.path(), dir.path() + "/", dir.path() + "//", dir.path() + "/./"}) {
    HomeVariable home(given.toLocal8Bit());
    EXPECT_EQ(platform::ProgramFolder(), dir.path()) << given.toStdString();
  }
}

TEST(ProgramFolder, WithoutTunoraHomeTheExecutablesFolder) {
  HomeVariable home(QByteArray{});
  // The test runs from a folder it may write, as an installed program folder is.
  EXPECT_EQ(platform::ProgramFolder(), QCoreApplication::applicationDirPath());
}

TEST(ProgramFolder, AnOverrideComesFirst) {
  QTemporaryDir dir, other;
  HomeVariable home(other.path().toLocal8Bit());
  platform::SetProgramFolderOverride(dir.path() + "/");
  EXPECT_EQ(platform::ProgramFolder(), dir.path());
  platform::SetProgramFolderOverride(QString());
  EXPECT_EQ(platform::ProgramFolder(), other.path());
}

}  // namespace
