// The data-source registration: the exact registry values of both programs,
// the start-up registration's source of the file, bad registry stores, the
// registry text reader.
#include <QFile>
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/modCRegister.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "platform/registry/Registry.h"

using platform::registry::Root;

namespace {

// Adds nothing to the data fixture: home, LogText, MakeSongDatabase and WriteDatabasePath used
// below all come from it.
class ModOdbc : public tunora::test::DataTest {};

// The data-source key under LocalMachine; kJet is its Engines\Jet subkey, written as a second
// section of the same registration.
const QString kKey = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\velmo");
const QString kJet = kKey + QStringLiteral("\\Engines\\Jet");

// An absent value reads as "<missing>", so it is told apart from the empty strings that
// Description, UID, PWD and ImplicitCommitSync must hold.
QString Sz(const QString& key, const QString& name) {
  return platform::registry::QueryString(Root::LocalMachine, key, name).value_or("<missing>");
}
// -1 stands for an absent value; every value expected below is zero or more, so -1 only ever shows
// that the value was not written.
qint64 Dword(const QString& key, const QString& name) {
  const auto value = platform::registry::QueryDword(Root::LocalMachine, key, name);
  return value ? qint64(*value) : -1;
}

// Every value either program writes. Between callers only DBQ and Driver differ, so each test
// passes just those two.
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

// The player takes DBQ from the configured database path. The driver path is the CurrentUser
// "Volatile Environment" HOMEDRIVE value put before \WINNT\SYSTEM32\odbcjt32.dll: with no value
// the prefix is empty, and "D:" gives D:\WINNT\SYSTEM32\odbcjt32.dll.
TEST_F(ModOdbc, PlayerRegistersConfiguredPathWithHomeDriveDriver) {
  const QString file = MakeSongDatabase();
  WriteDatabasePath(file);
  // Without HOMEDRIVE the driver path has no drive.
  ASSERT_TRUE(modODBC::Set_ODBC());
  ExpectLayout(file, "\\WINNT\\SYSTEM32\\odbcjt32.dll");

  ASSERT_TRUE(platform::registry::SetString(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE", "D:"));
  // A second registration over the first must succeed and replace Driver in place.
  ASSERT_TRUE(modODBC::Set_ODBC());
  ExpectLayout(file, "D:\\WINNT\\SYSTEM32\\odbcjt32.dll");
  // Neither successful registration leaves a log entry.
  EXPECT_EQ(LogText(), "");
}

// The manager ignores both the configured path and HOMEDRIVE: DBQ is the file made in its folder,
// and the driver path keeps C: although HOMEDRIVE says D:.
TEST_F(ModOdbc, ManagerRegistersItsFolderFileFoundWithoutRegardToCase) {
  core::SetFlavour(core::Flavour::Manager);
  const QString file = MakeSongDatabase("karaoke.mdb");
  WriteDatabasePath("/elsewhere/karaoke.mdb");  // the manager never reads it
  ASSERT_TRUE(platform::registry::SetString(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE", "D:"));
  ASSERT_TRUE(modODBC::Set_ODBC());
  ExpectLayout(file, "C:\\WINNT\\SYSTEM32\\odbcjt32.dll");
}

// Values seeded before the registration: DBQ and PWD are in the written set and get replaced,
// while Extra and Jet\Other are not and must survive.
TEST_F(ModOdbc, RegisteringAgainOverwritesListedValuesOnly) {
  ASSERT_TRUE(platform::registry::SetString(Root::LocalMachine, kKey, "DBQ", "/old/karaoke.mdb"));
  ASSERT_TRUE(platform::registry::SetString(Root::LocalMachine, kKey, "PWD", "secret"));
  ASSERT_TRUE(platform::registry::SetString(Root::LocalMachine, kKey, "Extra", "kept"));
  ASSERT_TRUE(platform::registry::SetDword(Root::LocalMachine, kJet, "Other", 7));
  modODBC::DataSourceRecord record;
  record.Name = "velmo";
  record.DatabaseFile = QString::fromUtf8("/เพลง/karaoke.mdb");
  // A password given in the record is not stored; ExpectLayout still wants PWD empty, which also
  // clears the seeded "secret".
  record.Password = "ignored";
  ASSERT_TRUE(modODBC::Register_Odbc(record));
  ExpectLayout(QString::fromUtf8("/เพลง/karaoke.mdb"), "\\WINNT\\SYSTEM32\\odbcjt32.dll");
  EXPECT_EQ(Sz(kKey, "Extra"), "kept");
  EXPECT_EQ(Dword(kJet, "Other"), 7);
}

// The store path lies under "blocker", which is a file, so no value can be written and
// Register_Odbc returns false.
TEST_F(ModOdbc, FailedRegistrationIsLoggedNotSilent) {
  // A registry store whose folder is a file cannot be written, even by root.
  home->write("blocker", "a file");
  qputenv("TUNORA_REGISTRY", home->file("blocker/registry.ini").toLocal8Bit());
  modODBC::DataSourceRecord record;
  record.Name = "velmo";
  record.DatabaseFile = "/music/karaoke.mdb";
  EXPECT_FALSE(modODBC::Register_Odbc(record));
  const QString log = LogText();
  // A log entry takes the form two spaces, module.function=number, then a quote; here the number
  // is 70.
  EXPECT_TRUE(log.contains("  modODBC.Register_Odbc=70 '  ")) << log.toStdString();
  // Exactly one entry, although the registration has fourteen values to write.
  EXPECT_EQ(log.count("modODBC.Register_Odbc="), 1);
}

TEST_F(ModOdbc, GetPathIsAlwaysEmpty) { EXPECT_EQ(modODBC::GetPath(), ""); }

// At most one backslash comes off each end: two on each side of "a" leave one on each side, and a
// lone backslash becomes empty.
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
  // The leading and trailing backslashes of the key are trimmed before the look-up, so this finds
  // the value set without them.
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "\\Volatile Environment\\", "HOMEDRIVE", "dflt"), "E:");
  // An existing empty value is returned as it is; the default is given only when the value or the
  // key is absent.
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "Volatile Environment", "Empty", "dflt"), "");
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "Volatile Environment", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ReadRegistryString(Root::CurrentUser, "No Such Key", "HOMEDRIVE", "dflt"), "dflt");
  // GetHomeDrive reads the same value. Once the value is deleted it gives "", so an empty string
  // is its fallback.
  EXPECT_EQ(modCRegister::GetHomeDrive(), "E:");
  ASSERT_TRUE(platform::registry::DeleteValue(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE"));
  EXPECT_EQ(modCRegister::GetHomeDrive(), "");
}

// The store file after a first registration: every value in the order the
// registration writes it, and nothing else.
TEST_F(ModOdbc, FirstRegistrationWritesTheValuesInOrder) {
  modODBC::DataSourceRecord record;
  record.Name = "velmo";
  record.DatabaseFile = QString::fromUtf8("/srv/เพลง/karaoke.mdb");
  ASSERT_TRUE(modODBC::Register_Odbc(record));
  // Each key is a bracketed section and each value is name=type:value. Backslashes are doubled
  // inside values but not in section headers, a blank line separates sections, and the path keeps
  // its UTF-8 bytes.
  const QByteArray expected = QByteArray(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\velmo]\n"
      "DBQ=sz:/srv/") + QString::fromUtf8("เพลง").toUtf8() + QByteArray(
      "/karaoke.mdb\n"
      "Description=sz:\n"
      "Driver=sz:\\\\WINNT\\\\SYSTEM32\\\\odbcjt32.dll\n"
      "DriverId=dword:25\n"
      "SafeTransactions=dword:0\n"
      "FIL=sz:MS Access;\n"
      "UID=sz:\n"
      "PWD=sz:\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\velmo\\Engines\\Jet]\n"
      "ImplicitCommitSync=sz:\n"
      "MaxBufferSize=dword:2048\n"
      "PageTimeout=dword:5\n"
      "Threads=dword:3\n"
      "UserCommitSync=sz:Yes\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources]\n"
      "velmo=sz:Microsoft Access Driver (*.mdb)\n");
  EXPECT_EQ(home->read(".registry.ini"), expected) << home->read(".registry.ini").toStdString();
}

// One row per bad registry store: the start-up registration either lands
// (and the connection opens) or, for a store that cannot be written, is
// logged; the store's other content is never lost.
TEST_F(ModOdbc, BadRegistryFiles) {
  // 2048 bytes from (i * 53 + 7) % 256. Replacing every '[' leaves no byte that could open a
  // section header.
  QByteArray junk(2048, '\0');
  for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 53 + 7) % 256);
  junk.replace('[', '(');
  QByteArray big;
  while (big.size() < 10 * 1024 * 1024) big += "# " + QByteArray(1000, 'r') + '\n';
  struct Case {
    const char* name;
    QByteArray content;
    bool readOnly;
    QString logEntry;  // the entry after its time, "" for none
  };
  const Case cases[] = {
      {"empty", {}, false, ""},
      {"binary junk", junk, false, ""},
      {"10 MB", big, false, ""},
      {"not UTF-8", QByteArray("[HKEY_CURRENT_USER\\Volatile Environment]\nHOMEDRIVE=sz:\xFF\xFE\n"), false, ""},
      {"read-only", QByteArray("[HKEY_CURRENT_USER\\Other]\nx=sz:1\n"), true,
       "  modODBC.Register_Odbc=70 '  Could not write the registry value SOFTWARE\\ODBC\\ODBC.INI\\velmo\\DBQ\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture for each row, so each store starts alone with an empty log.
    TearDown();
    SetUp();
    const QString store = home->write(".registry.ini", c.content);
    // The store checks the owner-write bit itself, so root sees it as read-only too.
    if (c.readOnly) {
      ASSERT_TRUE(QFile(store).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadUser));
    }
    const QString file = MakeSongDatabase();
    WriteDatabasePath(file);

    // Registration fails only for the read-only store, and then no DBQ lands at all.
    EXPECT_EQ(modODBC::Set_ODBC(), !c.readOnly);
    EXPECT_EQ(Sz(kKey, "DBQ"), c.readOnly ? "<missing>" : file);
    const QString log = LogText();
    if (c.logEntry.isEmpty()) {
      EXPECT_EQ(log, "");
      // The connection opens from the registered source, and the store is never shorter than what
      // it held before, so existing content survives the write.
      EXPECT_TRUE(modMain::ConnectData());
      EXPECT_EQ(core::Conn().FilePath(), file);
      EXPECT_GE(home->read(".registry.ini").size(), c.content.size());
    } else {
      // Log entries are counted by their "\r\n- " marker, so this means exactly one entry.
      EXPECT_EQ(log.count("\r\n- "), 1) << log.toStdString();
      EXPECT_TRUE(log.contains(c.logEntry)) << log.toStdString();
      // The unwritable store must stay byte for byte as it was.
      EXPECT_EQ(home->read(".registry.ini"), c.content);
    }
  }
}
