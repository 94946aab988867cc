// The data-source registration: the exact registry values of both programs,
// the start-up registration's source of the file, the registry text reader.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "core/Flavour.h"
#include "core/modCRegister.h"
#include "core/modODBC.h"
#include "platform/registry/Registry.h"

using platform::registry::Root;

namespace {

class ModOdbc : public tunora::test::DataTest {};

const QString kKey = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\velmo");
const QString kJet = kKey + QStringLiteral("\\Engines\\Jet");

QString Sz(const QString& key, const QString& name) {
  return platform::registry::QueryString(Root::LocalMachine, key, name).value_or("<missing>");
}
qint64 Dword(const QString& key, const QString& name) {
  const auto value = platform::registry::QueryDword(Root::LocalMachine, key, name);
  return value ? qint64(*value) : -1;
}

void ExpectLayout(const QString& dbq, const QString& driver) {
  EXPECT_EQ(Sz(kKey, "DBQ"), dbq);
  EXPECT_EQ(Sz(kKey, "Description"), "");
  EXPECT_EQ(Sz(kKey, "Driver"), driver);
  EXPECT_EQ(Dword(kKey, "DriverId"), 25);
  EXPECT_EQ(Dword(kKey, "SafeTransactions"), 0);
  EXPECT_EQ(Sz(kKey, "FIL"), "MS Access;");
  EXPECT_EQ(Sz(kKey, "UID"), "");
  EXPECT_EQ(Sz(kKey, "PWD"), "");  // no database password, in either program
  EXPECT_EQ(Sz(kJet, "ImplicitCommitSync"), "");
  EXPECT_EQ(Dword(kJet, "MaxBufferSize"), 2048);
  EXPECT_EQ(Dword(kJet, "PageTimeout"), 5);
  EXPECT_EQ(Dword(kJet, "Threads"), 3);
  EXPECT_EQ(Sz(kJet, "UserCommitSync"), "Yes");
  EXPECT_EQ(Sz("SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources", "velmo"), "Microsoft Access Driver (*.mdb)");
}

}  // namespace

TEST_F(ModOdbc, PlayerRegistersConfiguredPathWithHomeDriveDriver) {
  const QString file = MakeSongDatabase();
  WriteDatabasePath(file);
  // Without HOMEDRIVE the driver path has no drive.
  ASSERT_TRUE(modODBC::Set_ODBC());
  ExpectLayout(file, "\\WINNT\\SYSTEM32\\odbcjt32.dll");

  ASSERT_TRUE(platform::registry::SetString(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE", "D:"));
  ASSERT_TRUE(modODBC::Set_ODBC());
  ExpectLayout(file, "D:\\WINNT\\SYSTEM32\\odbcjt32.dll");
  EXPECT_EQ(LogText(), "");
}

TEST_F(ModOdbc, ManagerRegistersItsFolderFileFoundWithoutRegardToCase) {
  core::SetFlavour(core::Flavour::Manager);
  const QString file = MakeSongDatabase("karaoke.mdb");
  WriteDatabasePath("/elsewhere/karaoke.mdb");  // the manager never reads it
  ASSERT_TRUE(platform::registry::SetString(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE", "D:"));
  ASSERT_TRUE(modODBC::Set_ODBC());
  ExpectLayout(file, "C:\\WINNT\\SYSTEM32\\odbcjt32.dll");
}

TEST_F(ModOdbc, RegisteringAgainOverwritesListedValuesOnly) {
  ASSERT_TRUE(platform::registry::SetString(Root::LocalMachine, kKey, "DBQ", "/old/karaoke.mdb"));
  ASSERT_TRUE(platform::registry::SetString(Root::LocalMachine, kKey, "PWD", "secret"));
  ASSERT_TRUE(platform::registry::SetString(Root::LocalMachine, kKey, "Extra", "kept"));
  ASSERT_TRUE(platform::registry::SetDword(Root::LocalMachine, kJet, "Other", 7));
  modODBC::DataSourceRecord record;
  record.Name = "velmo";
  record.DatabaseFile = QString::fromUtf8("/เพลง/karaoke.mdb");
  record.Password = "ignored";
  ASSERT_TRUE(modODBC::Register_Odbc(record));
  ExpectLayout(QString::fromUtf8("/เพลง/karaoke.mdb"), "\\WINNT\\SYSTEM32\\odbcjt32.dll");
  EXPECT_EQ(Sz(kKey, "Extra"), "kept");
  EXPECT_EQ(Dword(kJet, "Other"), 7);
}

TEST_F(ModOdbc, FailedRegistrationIsLoggedNotSilent) {
  // A registry store whose folder is a file cannot be written, even by root.
  home->write("blocker", "a file");
  qputenv("TUNORA_REGISTRY", home->file("blocker/registry.ini").toLocal8Bit());
  modODBC::DataSourceRecord record;
  record.Name = "velmo";
  record.DatabaseFile = "/music/karaoke.mdb";
  EXPECT_FALSE(modODBC::Register_Odbc(record));
  const QString log = LogText();
  EXPECT_TRUE(log.contains("  modODBC.Register_Odbc=70 '  ")) << log.toStdString();
  EXPECT_EQ(log.count("modODBC.Register_Odbc="), 1);
}

TEST_F(ModOdbc, GetPathIsAlwaysEmpty) { EXPECT_EQ(modODBC::GetPath(), ""); }

TEST_F(ModOdbc, TrimKeyBackslashesDropsOneOnEachSide) {
  const std::pair<QString, QString> cases[] = {
      {"\\Volatile Environment\\", "Volatile Environment"},
      {"Volatile Environment", "Volatile Environment"},
      {"\\", ""},
      {"\\\\", ""},
      {"\\\\a\\\\", "\\a\\"},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(modCRegister::TrimKeyBackslashes(input), expected) << input.toStdString();
}

TEST_F(ModOdbc, ReadRegistryStringGivesTheDefaultForWhatIsMissing) {
  using modCRegister::ReadRegistryString;
  ASSERT_TRUE(platform::registry::SetString(Root::CurrentUser, "Volatile Environment", "Empty", ""));
  ASSERT_TRUE(platform::registry::SetString(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE", "E:"));
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "\\Volatile Environment\\", "HOMEDRIVE", "dflt"), "E:");
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "Volatile Environment", "Empty", "dflt"), "");
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "Volatile Environment", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "No Such Key", "HOMEDRIVE", "dflt"), "dflt");
  EXPECT_EQ(modCRegister::GetHomeDrive(), "E:");
  ASSERT_TRUE(platform::registry::DeleteValue(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE"));
  EXPECT_EQ(modCRegister::GetHomeDrive(), "");
}
