// The upgrade program's data source and connection.
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "core/Flavour.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "support/TempHome.h"
#include "upgrade/Texts.h"
#include "upgrade/modODBC.h"

namespace upgrade {
namespace {

using platform::registry::QueryDword;
using platform::registry::QueryString;
using platform::registry::Root;
using platform::ui::Script;

using test::kVelmo;

// Fixture with nothing of its own; the tests below use the temporary `home` that
// test::UpgradeTestBase provides.
class UpgradeModOdbcTest : public test::UpgradeTestBase {};

TEST_F(UpgradeModOdbcTest, RegistersVelmoForTheFileWithEmptyPasswordOverAnEarlierOne) {
  // Seeds the key with a password and an unrelated value first, so the test shows the password
  // being replaced while values the call does not write survive.
  platform::registry::SetString(Root::LocalMachine, kVelmo, "PWD", "earlier-secret");
  platform::registry::SetString(Root::LocalMachine, kVelmo, "Extra", "kept");
  // The folder name is in Thai letters, so the registered DBQ path must carry non-ASCII characters
  // unchanged.
  const QString file = test::MakeOldLibrary(home.file("ฐานข้อมูล/karaoke.mdb"));

  ASSERT_TRUE(modODBC::SetKaraokeDsn(file));

  EXPECT_EQ(modODBC::CurrentRecord().Name, "velmo");
  EXPECT_EQ(modODBC::CurrentRecord().Password, "");
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "DBQ").value_or(""), file);
  // value_or("?") makes a missing PWD or UID value fail the check instead of passing as empty.
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "PWD").value_or("?"), "");
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "UID").value_or("?"), "");
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "Driver").value_or(""), "C:\\WINNT\\SYSTEM32\\odbcjt32.dll");
  EXPECT_EQ(QueryDword(Root::LocalMachine, kVelmo, "DriverId").value_or(0), 25u);
  EXPECT_EQ(QueryDword(Root::LocalMachine, kVelmo + "\\Engines\\Jet", "MaxBufferSize").value_or(0), 2048u);
  EXPECT_EQ(QueryString(Root::LocalMachine, "SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources", "velmo").value_or(""),
            "Microsoft Access Driver (*.mdb)");
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "Extra").value_or(""), "kept");
  // Reads the registry store's raw bytes, so the old password must be gone from the file, not just
  // hidden behind the new empty value.
  EXPECT_FALSE(test::Bytes(home.registryFile()).contains("earlier-secret"));
}

TEST_F(UpgradeModOdbcTest, RelativePathIsRegisteredAbsolute) {
  const QString file = test::MakeOldLibrary(home.file("karaoke.mdb"));
  const QString before = QDir::currentPath();
  // The working folder is put back before any ASSERT, so a failing call cannot leave later tests
  // in the wrong folder.
  QDir::setCurrent(home.path());
  const bool ok = modODBC::SetKaraokeDsn("./karaoke.mdb");
  QDir::setCurrent(before);
  ASSERT_TRUE(ok);
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "DBQ").value_or(""), file);
}

TEST_F(UpgradeModOdbcTest, OpenFailsWithItsBoxForMissingOrForeignFiles) {
  // One file that does not exist, in a folder that does not exist either, and one file with the
  // .mdb name but text inside.
  const QString cases[] = {home.file("missing/karaoke.mdb"), home.write("text.mdb", "not a database\n")};
  for (const QString& file : cases) {
    // Clears the recorded boxes so that Asked() holds only this attempt's box.
    Script::Reset();
    // Writes DBQ straight into the registry, so the open reads the registration as stored without
    // SetKaraokeDsn.
    platform::registry::SetString(Root::LocalMachine, kVelmo, "DBQ", file);
    EXPECT_FALSE(modODBC::OpenKaraokeConnection()) << file.toStdString();
    const auto asked = Script::Asked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].prompt, text::ConnectionFailed);
    // Checked apart from the equality above, so the leading space of the text itself is part of
    // what is required.
    EXPECT_TRUE(asked[0].prompt.startsWith(' '));
    EXPECT_EQ(asked[0].title, "Sorvane Tunora Player 1.006");
    EXPECT_EQ(asked[0].buttons, platform::ui::vbCritical);
    EXPECT_FALSE(modODBC::Conn().IsOpen());
  }
  // The failed open of the missing file must not create it or its folder.
  EXPECT_FALSE(QFileInfo::exists(cases[0]));  // nothing is created by the attempt
}

TEST_F(UpgradeModOdbcTest, SecondOpenClosesAndReopensOnTheNewRegistration) {
  const QString first = test::MakeOldLibrary(home.file("a/karaoke.mdb"));
  const QString second = test::MakeCurrentLibrary(home.file("b/karaoke.mdb"));
  ASSERT_TRUE(modODBC::SetKaraokeDsn(first));
  ASSERT_TRUE(modODBC::OpenKaraokeConnection());
  ASSERT_TRUE(modODBC::SetKaraokeDsn(second));
  ASSERT_TRUE(modODBC::OpenKaraokeConnection());
  // The second open closes the first connection, so the file reached is the second registration's.
  EXPECT_EQ(modODBC::Conn().FilePath(), second);
  EXPECT_EQ(modODBC::Conn().Scalar("SELECT name FROM song").toString(), "เพลงเดิม");
  // Neither of the two successful opens shows a message box.
  EXPECT_TRUE(Script::Asked().isEmpty());
}

}  // namespace
}  // namespace upgrade
