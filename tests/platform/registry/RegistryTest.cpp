// The registry store: typed values under keys, names without case, the
// per-user settings, the file on disk, and bad store files.
#include <gtest/gtest.h>

#include <QFile>
#include <sys/stat.h>
#include <thread>

#include "platform/registry/Registry.h"
#include "support/TempHome.h"

using namespace platform::registry;
using tunora::test::TempHome;

namespace {

// Key path shared by the tests below; lookups match it in any letter case, while the file keeps
// the spelling it was first written with.
const QString kVelmo = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\velmo");

TEST(Registry, StoresStringAndDwordValuesInTheStoreFile) {
  TempHome home;
  // The store file lives in the temporary home, so each test starts from its own empty store.
  EXPECT_EQ(StoreFile(), home.registryFile());
  EXPECT_FALSE(KeyExists(Root::LocalMachine, kVelmo));
  EXPECT_TRUE(SetString(Root::LocalMachine, kVelmo, "DBQ", "/home/ผู้ใช้/karaoke.mdb"));
  EXPECT_TRUE(SetDword(Root::LocalMachine, kVelmo, "DriverId", 25));
  EXPECT_TRUE(SetString(Root::LocalMachine, kVelmo, "PWD", ""));
  EXPECT_TRUE(KeyExists(Root::LocalMachine, "software\\odbc\\odbc.ini\\VELMO"));
  // The two roots are separate stores: a key under LocalMachine does not exist under CurrentUser.
  EXPECT_FALSE(KeyExists(Root::CurrentUser, kVelmo));

  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "dbq"), QStringLiteral("/home/ผู้ใช้/karaoke.mdb"));
  EXPECT_EQ(QueryDword(Root::LocalMachine, kVelmo, "driverid"), 25u);
  // An empty string comes back as an empty QString, which is not the nullopt of a missing value.
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "PWD"), QString());
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "DriverId"), std::nullopt);  // a DWORD is no string
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "FIL"), std::nullopt);

  // Replacing keeps the name's spelling; the file is UTF-8 text.
  EXPECT_TRUE(SetDword(Root::LocalMachine, kVelmo, "driverID", 26));
  // Each key is a bracketed header that names the root in full, and each value is a name=type:data
  // line, sz for strings and dword for numbers; an empty string still gets its own line.
  EXPECT_EQ(home.read(".registry.ini"),
            QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBC.INI\\velmo]\n"
                       "DBQ=sz:/home/") + QStringLiteral("ผู้ใช้").toUtf8() +
                "/karaoke.mdb\nDriverId=dword:26\nPWD=sz:\n");
}

TEST(Registry, AValueSetToWhatItHoldsLeavesTheFileAsItIs) {
  TempHome home;
  // The lambda gives 0 when stat fails, so the assertion after the first writes also proves the
  // file exists.
  const auto inode = [&] {
    struct stat st {};
    return ::stat(QFile::encodeName(home.registryFile()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  ASSERT_TRUE(SetString(Root::LocalMachine, kVelmo, "DBQ", "/songs/karaoke.mdb"));
  ASSERT_TRUE(SetDword(Root::LocalMachine, kVelmo, "DriverId", 25));
  const ino_t written = inode();
  ASSERT_NE(written, ino_t(0));
  // The same values again: nothing is written (a write puts a new file in place).
  EXPECT_TRUE(SetString(Root::LocalMachine, kVelmo, "dbq", "/songs/karaoke.mdb"));
  EXPECT_TRUE(SetDword(Root::LocalMachine, kVelmo, "DRIVERID", 25));
  EXPECT_EQ(inode(), written);
  // A change of letter case, of value or of type is written.
  EXPECT_TRUE(SetString(Root::LocalMachine, kVelmo, "DBQ", "/Songs/karaoke.mdb"));
  // Value names match in any case, but the data is compared exactly, so "/Songs" differs from
  // "/songs" and is written.
  EXPECT_NE(inode(), written);
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "DBQ"), QStringLiteral("/Songs/karaoke.mdb"));
  // The same name set as a string replaces the DWORD, so QueryString now finds it.
  EXPECT_TRUE(SetString(Root::LocalMachine, kVelmo, "DriverId", "25"));
  EXPECT_EQ(QueryString(Root::LocalMachine, kVelmo, "DriverId"), QStringLiteral("25"));
  EXPECT_TRUE(SetString(Root::LocalMachine, kVelmo + "2", "DBQ", "/Songs/karaoke.mdb"));
  EXPECT_TRUE(KeyExists(Root::LocalMachine, kVelmo + "2"));
}

TEST(Registry, ValuesWithSpecialCharactersComeBackUnchanged) {
  TempHome home;
  // The newline, backslash, '=' and brackets are the file's own syntax characters; the round trip
  // shows they are escaped in the file and come back unchanged.
  const QString odd = QStringLiteral("line1\nline2\\tail=x [y]");
  EXPECT_TRUE(SetString(Root::CurrentUser, "Test", "a=b", odd));
  // The empty name and "@" are two distinct values, each returned on its own.
  EXPECT_TRUE(SetString(Root::CurrentUser, "Test", "", "default value"));
  EXPECT_TRUE(SetString(Root::CurrentUser, "Test", "@", "at"));
  EXPECT_EQ(QueryString(Root::CurrentUser, "Test", "a=b"), odd);
  EXPECT_EQ(QueryString(Root::CurrentUser, "Test", ""), QStringLiteral("default value"));
  EXPECT_EQ(QueryString(Root::CurrentUser, "Test", "@"), QStringLiteral("at"));
  // Deleting matches the name in any case; a second delete finds nothing and returns false.
  EXPECT_TRUE(DeleteValue(Root::CurrentUser, "Test", "A=B"));
  EXPECT_EQ(QueryString(Root::CurrentUser, "Test", "a=b"), std::nullopt);
  EXPECT_FALSE(DeleteValue(Root::CurrentUser, "Test", "a=b"));
}

TEST(Registry, PerUserSettingsWithDefaults) {
  TempHome home;
  // With nothing stored yet, the given default comes back.
  EXPECT_EQ(GetSetting("karaoke", "frmFindMusic", "Top", "1200"), "1200");
  EXPECT_TRUE(SaveSetting("karaoke", "frmFindMusic", "Top", "300"));
  EXPECT_EQ(GetSetting("Karaoke", "FRMFINDMUSIC", "top", "1200"), "300");
  // SaveSetting stores under CurrentUser at Software\VB and VBA Program Settings\<app>\<section>.
  EXPECT_EQ(QueryString(Root::CurrentUser, "Software\\VB and VBA Program Settings\\karaoke\\frmFindMusic", "Top"),
            QStringLiteral("300"));
  // Creating a key that already exists still succeeds, and a new key holds no values.
  EXPECT_TRUE(CreateKey(Root::CurrentUser, "Volatile Environment"));
  EXPECT_TRUE(CreateKey(Root::CurrentUser, "Volatile Environment"));
  EXPECT_EQ(QueryString(Root::CurrentUser, "Volatile Environment", "HOMEDRIVE"), std::nullopt);
}

TEST(Registry, BadStoreFiles) {
  // Since 37 is odd, every run of 256 consecutive bytes takes each byte value once.
  QByteArray junk(2048, '\0');
  for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 37 + 11) % 256);
  QByteArray big;
  while (big.size() < 10 * 1024 * 1024) big += "# " + QByteArray(1000, 'c') + '\n';
  struct Case {
    const char* name;
    QByteArray content;
  };
  const Case cases[] = {
      {"empty", {}},
      {"binary junk", junk},
      {"10 MB", big},
      {"not UTF-8", QByteArray("[HKEY_CURRENT_USER\\Bad]\nname=sz:\xFF\xFE\nbroken line \x80\n")},
      {"value line not UTF-8", QByteArray("[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\karaoke\\s]\n"
                                          "j=sz:old\nother=sz:caf\xE9\n")},
      {"value named twice", QByteArray("[HKEY_CURRENT_USER\\A]\nx=sz:first\nX=sz:second\n")},
      {"key name not UTF-8", QByteArray("[HKEY_CURRENT_USER\\Caf\xE9]\ny=sz:1\n")},
  };
  // Each bad file gets a fresh home. Reads fall back to the default, and a save still works and is
  // read back.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    home.write(".registry.ini", c.content);
    EXPECT_EQ(GetSetting("karaoke", "s", "k", "def"), "def");
    EXPECT_TRUE(SaveSetting("karaoke", "s", "k", "v"));
    EXPECT_EQ(GetSetting("karaoke", "s", "k", "def"), "v");
    // Every line stays in the file byte for byte, except the one value written.
    const QByteArray after = home.read(".registry.ini");
    // Every non-empty original line must still be in the file, followed by a newline. Lines
    // starting with "k=sz:" are skipped because that value is the one just written.
    for (const QByteArray& line : c.content.split('\n')) {
      if (!line.isEmpty() && !line.startsWith("k=sz:")) {
        EXPECT_TRUE(after.contains(line + '\n')) << line.toStdString();
      }
    }
  }

  {
    // Of a value named twice the first line counts.
    TempHome home;
    // "x" and "X" name the same value, because names match in any case.
    home.write(".registry.ini", "[HKEY_CURRENT_USER\\A]\nx=sz:first\nX=sz:second\n");
    EXPECT_EQ(QueryString(Root::CurrentUser, "A", "x"), QStringLiteral("first"));
  }

  TempHome home;
  const QString f = home.write(".registry.ini", "[HKEY_CURRENT_USER\\A]\nx=sz:1\n");
  ::chmod(QFile::encodeName(f).constData(), 0444);
  EXPECT_FALSE(SetString(Root::CurrentUser, "A", "x", "2"));
  EXPECT_EQ(QueryString(Root::CurrentUser, "A", "x"), QStringLiteral("1"));
}

TEST(Registry, TwoWritersAtOnceLoseNothing) {
  TempHome home;
  // Each thread saves 100 values under its own app name; all 200 must be readable after both
  // threads join.
  auto writer = [](const QString& app) {
    for (int i = 0; i < 100; ++i) SaveSetting(app, "s", QStringLiteral("k%1").arg(i), QString::number(i));
  };
  std::thread a(writer, QStringLiteral("player"));
  std::thread b(writer, QStringLiteral("manager"));
  a.join();
  b.join();
  for (int i = 0; i < 100; ++i) {
    // With no default given, GetSetting is still expected to return the saved value.
    EXPECT_EQ(GetSetting("player", "s", QStringLiteral("k%1").arg(i)), QString::number(i));
    EXPECT_EQ(GetSetting("manager", "s", QStringLiteral("k%1").arg(i)), QString::number(i));
  }
}

}  // namespace
