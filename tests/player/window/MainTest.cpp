// The player's start-up: a missing database warns and opens the location
// dialog; a present one brings the player up.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/frmPathDbMaster.h"
#include "core/mConfig.h"
#include "platform/registry/Registry.h"
#include <QFile>
#include "platform/ui/Ui.h"
#include "core/Forms.h"
#include "player/window/Main.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerFixture.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

// LocationDialog finds the database-location dialog among the visible top-level windows. TearDown
// deletes one still open, so an assertion that fails before the delete cannot leave it behind for
// the next test.
class StartUp : public PlayerFixture {
 protected:
  core::frmPathDbMaster* LocationDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<core::frmPathDbMaster*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
  }
  void TearDown() override {
    if (auto* dialog = LocationDialog()) delete dialog;
    PlayerFixture::TearDown();
  }
};

TEST_F(StartUp, MissingDatabaseWarnsWithThePathAndOpensTheLocationDialog) {
  // The connection is closed first, so IsOpen can show afterwards whether Main opened anything.
  core::Conn().Close();
  // An empty value and two other paths, none of which Main opens as the library. Each one must
  // produce exactly one warning naming it.
  for (const QString& stored : {QString(), home->file("song"), home->file("nothing.mdb")}) {
    SCOPED_TRACE(stored.toStdString());
    mConfig::write_ini("DataBase", "DataBasePath", stored);
    // The Picture folder is removed before every run, so its absence afterwards shows Main created
    // no folders.
    QDir(home->file("Picture")).removeRecursively();
    // Clears the recorded prompts, so the size check counts only this run's warnings.
    platform::ui::Script::Reset();
    modMain::Main();
    const auto asked = platform::ui::Script::Asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "Sorvane Tunora Player 1.011");
    EXPECT_EQ(asked[0].prompt,
              "ไม่พบตำแหน่งฐานข้อมูลรายการเพลง กรุณาตรวจสอบ !!! \r\nอ้างอิง : " + stored);
    EXPECT_EQ(asked[0].buttons, platform::ui::vbExclamation);
    core::frmPathDbMaster* dialog = LocationDialog();
    ASSERT_NE(dialog, nullptr);
    delete dialog;
    // Nothing else started: no player window, no folders, no connection.
    EXPECT_FALSE(core::Forms::IsLoaded("frmMain"));
    EXPECT_FALSE(QDir(home->file("Picture")).exists());
    EXPECT_FALSE(core::Conn().IsOpen());
  }
}

TEST_F(StartUp, PresentDatabaseBringsThePlayerUp) {
  core::Conn().Close();
  // The soundFX folder is removed and MenuActive forced to -1. The folder coming back and
  // MenuActive reading 0 show Main ran the whole start-up.
  QDir(home->file("soundFX")).removeRecursively();
  MenuActive = -1;
  modMain::Main();
  EXPECT_TRUE(platform::ui::Script::Asked().isEmpty());
  EXPECT_TRUE(core::Conn().IsOpen());
  EXPECT_TRUE(QDir(home->file("soundFX")).exists());
  EXPECT_EQ(MenuActive, 0);
  frmMain* main = core::Forms::IfLoaded<frmMain>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(core::Forms::IsLoaded("frmBarMusicControl"));
  EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
}

// The settings store takes no write: the registration is logged and said
// once in Thai, and DataBasePath opens by its own path, never the file
// "velmo" still names.
TEST_F(StartUp, RegistrationThatCannotBeStoredOpensDataBasePathNeverTheFileVelmoNamedBefore) {
  core::Conn().Close();
  QDir(home->path()).mkdir("other");
  const QString library = mConfig::read_ini("DataBase", "DataBasePath");
  const QString other = home->file("other/karaoke.mdb");
  // The copy is what the registry's velmo entry points at, so a connection to it would reveal the
  // wrong file being opened.
  ASSERT_TRUE(QFile::copy(library, other));
  ASSERT_TRUE(platform::registry::SetString(platform::registry::Root::LocalMachine,
                                            "SOFTWARE\\ODBC\\ODBC.INI\\velmo", "DBQ", other));
  QFile store(home->registryFile());
  // With the registry file read-only, Main's registration of velmo cannot be stored.
  ASSERT_TRUE(store.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
  platform::ui::Script::Reset();
  modMain::Main();
  // Write access is given back right after Main, before any assertion can stop the test, so
  // teardown can still change the file.
  store.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  ASSERT_TRUE(core::Conn().IsOpen());
  EXPECT_EQ(QFileInfo(core::Conn().FilePath()).canonicalFilePath(), QFileInfo(library).canonicalFilePath());
  // The log must hold the failed registration with code 70, and the user must be told once, in a
  // prompt naming the registry file and the library path.
  EXPECT_TRUE(LogText().contains("  modODBC.Register_Odbc=70 '  ")) << LogText().toStdString();
  ASSERT_EQ(platform::ui::Script::Asked().size(), 1);
  EXPECT_EQ(platform::ui::Script::Asked()[0].prompt,
            "ไม่สามารถบันทึกแหล่งข้อมูล velmo ลงในไฟล์ค่าตั้ง " + home->registryFile() +
                " ได้ เพราะไฟล์ " + home->registryFile() + " ถูกตั้งเป็นแบบอ่านอย่างเดียว\rโปรแกรมจะเปิดฐานข้อมูล " +
                library + " โดยตรง");
  // The player still comes up.
  EXPECT_TRUE(core::Forms::IsLoaded("frmMain"));
}

}  // namespace
}  // namespace player::test
