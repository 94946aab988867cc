// The shared helpers of modMain in both flavours: the SQL literal, the null
// guards, the folder test, the time text, the key filter, the file copy, and
// the song and album folder look-ups against a real song database.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/modMain.h"

using tunora::test::ConfigTest;

namespace {

// Both flavours, for the tests whose expectations do not differ between them.
const core::Flavour kBoth[] = {core::Flavour::Player, core::Flavour::Manager};

TEST_F(ConfigTest, SqLiteralInEachFlavour) {
  struct Case {
    const char* text;
    const char* player;        // the literal
    const char* playerStored;  // what the caller's variable then holds
    const char* manager;
  };
  // The player drops apostrophes and : / * # ! & ^ ; and writes the result back into the caller's
  // variable but keeps spaces; the manager only trims. Both wrap the text in apostrophes and add a
  // trailing space.
  const Case cases[] = {
      {"Don't", "'Dont' ", "Dont", "'Don't' "},
      {"  padded  ", "'  padded  ' ", "  padded  ", "'padded' "},
      {"", "'' ", "", "'' "},
      {"C:\\a/b*c#d!e&f^g;h:i", "'C\\abcdefghi' ", "C\\abcdefghi", "'C:\\a/b*c#d!e&f^g;h:i' "},
      {"ร็อค & โรล", "'ร็อค  โรล' ", "ร็อค  โรล", "'ร็อค & โรล' "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    core::SetFlavour(core::Flavour::Player);
    QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(modMain::SQ(text), QString::fromUtf8(c.player));
    EXPECT_EQ(text, QString::fromUtf8(c.playerStored));
    core::SetFlavour(core::Flavour::Manager);
    // The player changed text, so it is set again before the manager's call.
    text = QString::fromUtf8(c.text);
    EXPECT_EQ(modMain::SQ(text), QString::fromUtf8(c.manager));
    EXPECT_EQ(text, QString::fromUtf8(c.text));
  }
}

TEST_F(ConfigTest, SlBuildsTheLikePatternOfEachFindMode) {
  struct Case {
    const char* text;
    int mode;
    const char* expected;
  };
  // Mode 1 appends %, 2 wraps the text in %, 3 prepends it; any other mode gives an empty pattern.
  // Nothing is escaped or trimmed.
  const Case cases[] = {
      {"Don't", 1, "Don't%"},            // apostrophes kept: the pattern is bound
      {"Don't", 2, "%Don't%"},
      {"Don't", 3, "%Don't"},
      {"'''", 1, "'''%"},  // apostrophes alone stay
      {" a b ", 2, "% a b %"},           // not trimmed
      {"50%_", 1, "50%_%"},              // "%" and "_" stay wildcards
      {"น้ำ", 3, "%น้ำ"},
      {"", 1, "%"},
      {"x", 0, ""},
      {"x", 4, ""},
      {"x", -1, ""},
  };
  for (const core::Flavour flavour : kBoth) {
    core::SetFlavour(flavour);
    for (const auto& c : cases)
      EXPECT_EQ(modMain::SL(QString::fromUtf8(c.text), c.mode), QString::fromUtf8(c.expected)) << c.text << c.mode;
  }
}

TEST_F(ConfigTest, NullGuards) {
  struct Case {
    QVariant value;
    const char* player;
    const char* manager;
  };
  // Null, blank and null-string values give "-" in both flavours; the player keeps the spaces
  // around text, the manager trims them; a number becomes its text.
  const Case cases[] = {
      {QVariant(), "-", "-"},
      {QVariant(QStringLiteral("   ")), "-", "-"},
      {QVariant(QString()), "-", "-"},
      {QVariant(QStringLiteral("  ลูกทุ่ง ")), "  ลูกทุ่ง ", "ลูกทุ่ง"},
      {QVariant(12.5), "12.5", "12.5"},
  };
  for (const auto& c : cases) {
    core::SetFlavour(core::Flavour::Player);
    EXPECT_EQ(modMain::ChkNull(c.value), QString::fromUtf8(c.player));
    core::SetFlavour(core::Flavour::Manager);
    EXPECT_EQ(modMain::ChkNull(c.value), QString::fromUtf8(c.manager));
  }
  EXPECT_EQ(LogBytes(), QByteArray());
}

TEST_F(ConfigTest, ChkNullNumberRoundsOnlyInThePlayer) {
  struct Case {
    QVariant value;
    double player, manager;
  };
  // The player rounds half to even (12.5 to 12, 13.5 to 14); both read the leading 7 of "7 Mb.";
  // "-" and null give 0; 40000 is beyond the player's range, so it gives 0 and logs Overflow,
  // while the manager returns it.
  const Case cases[] = {
      {QVariant(), 0, 0},
      {QVariant(QStringLiteral("12.5")), 12, 12.5},
      {QVariant(QStringLiteral("13.5")), 14, 13.5},
      {QVariant(QStringLiteral("7 Mb.")), 7, 7},
      {QVariant(QStringLiteral("-")), 0, 0},
      {QVariant(40000), 0, 40000},
  };
  for (const auto& c : cases) {
    core::SetFlavour(core::Flavour::Player);
    EXPECT_EQ(modMain::ChkNullNumber(c.value), c.player);
    core::SetFlavour(core::Flavour::Manager);
    EXPECT_EQ(modMain::ChkNullNumber(c.value), c.manager);
  }
  // Only the player's 40000 overflowed.
  EXPECT_EQ(LogText().count("  modMain.ChkNullNumber=6 '  Overflow\r\n"), 1);
}

TEST_F(ConfigTest, ChkNullDate) {
  for (const core::Flavour flavour : kBoth) {
    core::SetFlavour(flavour);
    // Each flavour starts from an empty log, so the Type mismatch check below is its own.
    QFile::remove(home->file("log.txt"));
    // A null date gives the current time, bracketed by clock reads before and after, with one
    // second of slack below.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = modMain::ChkNullDate(QVariant());
    EXPECT_GE(now, before.addSecs(-1));
    EXPECT_LE(now, QDateTime::currentDateTime());
    EXPECT_EQ(modMain::ChkNullDate(QVariant(QStringLiteral("2024-02-29 13:45:00"))),
              QDateTime(QDate(2024, 2, 29), QTime(13, 45)));
    // A text that does not parse gives 30 December 1899 at midnight and logs error 13.
    EXPECT_EQ(modMain::ChkNullDate(QVariant(QStringLiteral("next week"))),
              QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_TRUE(LogText().contains("  modMain.ChkNullDate=13 '  Type mismatch\r\n"));
  }
}

TEST_F(ConfigTest, ChkPathAddsTheSeparatorOnlyForExistingFolders) {
  QDir(home->path()).mkdir("song");
  home->write("file.txt", "x");
  for (const core::Flavour flavour : kBoth) {
    core::SetFlavour(flavour);
    // An existing folder ends with exactly one /; a missing path or a plain file gives an empty
    // text.
    EXPECT_EQ(modMain::chkPath(home->path() + "/song"), home->path() + "/song/");
    EXPECT_EQ(modMain::chkPath(home->path() + "/song/"), home->path() + "/song/");
    EXPECT_EQ(modMain::chkPath(home->path() + "/missing"), "");
    EXPECT_EQ(modMain::chkPath(home->path() + "/file.txt"), "");
    EXPECT_EQ(modMain::chkPath(""), "/");  // the root, as a lone separator named the drive's root
  }
  EXPECT_EQ(LogBytes(), QByteArray());
}

TEST_F(ConfigTest, GenTimeShowsTheTimeLeft) {
  struct Case {
    qint64 a, b;
    const char* expected;
  };
  // The text is minutes:seconds of b - a, rounded half to even to whole seconds: 59500 ms is 1:00,
  // 58500 is 0:58; minutes go past 60 (62:05) and a negative span gives 0:00.
  const Case cases[] = {
      {0, 59500, "1:00"}, {0, 58500, "0:58"},        {0, 5000, "0:05"},  {0, (62 * 60 + 5) * 1000, "62:05"},
      {0, 0, "0:00"},     {1000, 61000, "1:00"},     {0, 10000, "0:10"}, {90000, 60000, "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(modMain::genTime(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST_F(ConfigTest, ChkKeyNumberRejectsAllButDigitsAndThePoint) {
  struct Case {
    int code;
    int expected;
  };
  // Codes 8, 13 and 26, digits and '.' pass as 0; anything else, Thai letters and ',' included,
  // becomes -1.
  const Case cases[] = {{8, 0}, {13, 0}, {26, 0}, {'5', 0}, {'.', 0}, {'0', 0}, {'a', -1}, {'A', -1},
                        {' ', -1}, {0x0E01 /* ก */, -1}, {',', -1}};
  for (const auto& c : cases) EXPECT_EQ(modMain::ChkKeyNumber(c.code), c.expected) << c.code;
}

TEST_F(ConfigTest, CopyFileDataOverwritesAndSaysFalseOnFailure) {
  for (const core::Flavour flavour : kBoth) {
    core::SetFlavour(flavour);
    QFile::remove(home->file("log.txt"));
    const QString source = home->write("karaoke.mdb", "new content");
    const QString target = home->write("backup/karaoke.mdb", "old content");
    // Success overwrites the existing target and returns its path.
    EXPECT_EQ(modMain::CopyFileData(source, target), target);
    EXPECT_EQ(home->read("backup/karaoke.mdb"), QByteArray("new content"));
    EXPECT_EQ(LogBytes(), QByteArray());

    // A missing source returns the text "False", logs error 53 and leaves the earlier target as it
    // was.
    EXPECT_EQ(modMain::CopyFileData(home->file("missing.mdb"), target), "False");
    EXPECT_TRUE(LogText().contains("  modMain.CopyFileData=53 '  File not found")) << LogText().toStdString();
    EXPECT_EQ(home->read("backup/karaoke.mdb"), QByteArray("new content"));
  }
}

// A song database with two albums: one whose folder exists, one whose does not.
class DataPathTest : public ConfigTest {
 protected:
  // The database is created in the temporary home and opened on the shared connection; album
  // 0001's folder is made, album 0002's never is.
  void SetUp() override {
    ConfigTest::SetUp();
    QString error;
    const QString db = home->file("karaoke.mdb");
    ASSERT_TRUE(core::schema::CreateDatabase(db, core::schema::Format::Current, &error)) << error.toStdString();
    core::Conn().OpenFile(db);
    folder = home->path() + "/song/0001";
    QDir().mkpath(folder);
    auto& c = core::Conn();
    // ?1 binds the folder path, so no character in it needs quoting.
    c.Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('0001', 'ลูกทุ่ง', ?1)", {folder});
    c.Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('0002', 'gone', ?1)", {home->path() + "/gone"});
    const char* songs[][3] = {
        {"10001", "0001", "Rock & Roll.mp3"}, {"10002", "0001", "clip.mpeg"}, {"10003", "0001", "song.rm"},
        {"10004", "0001", "Don't stop!.mp3"}, {"20001", "0002", "lost.mp3"},
    };
    for (const auto& s : songs)
      c.Execute("INSERT INTO song (id, idAlbum, name, pathFileTo, vote) VALUES (?1, ?2, 'x', ?3, 0)",
                {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2])});
  }
  QString folder;
};

TEST_F(DataPathTest, LooksUpTheStoredValueUnchangedInBothFlavours) {
  struct Case {
    const char* key;
    const char* folder;  // "" when not found; "F" for the album folder
  };
  // A key finds its song by stored file name, without regard to case, or by song id; full paths,
  // short or blank keys and unknown names find nothing, and so do songs of album 0002, whose
  // folder is missing.
  const Case cases[] = {
      {"Rock & Roll.mp3", "F"}, {"ROCK & ROLL.MP3", "F"}, {"Don't stop!.mp3", "F"}, {"clip.mpeg", "F"},
      {"song.rm", "F"},         {"10001", "F"},           {"lost.mp3", ""},         {"20001", ""},
      {"unknown.mp3", ""},      {"/media/usb/Rock & Roll.mp3", ""},                 {"ab", ""},
      {"", ""},                 {"   ", ""},
  };
  for (const core::Flavour flavour : kBoth) {
    core::SetFlavour(flavour);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (flavour == core::Flavour::Player ? " player" : " manager"));
      const QString key = QString::fromUtf8(c.key);
      const QString expected = qstrcmp(c.folder, "F") == 0 ? folder + "/" : QString();
      EXPECT_EQ(modMain::GetDataPath(key), expected);
      // pathFileSong puts the folder found, or nothing, in front of the key as given.
      EXPECT_EQ(modMain::pathFileSong(key), expected + key);
    }
  }
  EXPECT_EQ(LogBytes(), QByteArray());
}

TEST_F(DataPathTest, AlbumFolderById) {
  for (const core::Flavour flavour : kBoth) {
    core::SetFlavour(flavour);
    EXPECT_EQ(modMain::GetDataPathAlbum("0001"), folder + "/");
    EXPECT_EQ(modMain::GetDataPathAlbum("0002"), "");  // its folder is gone
    EXPECT_EQ(modMain::GetDataPathAlbum("9999"), "");
  }
  core::SetFlavour(core::Flavour::Manager);
  // Only the manager trims the id before looking it up.
  EXPECT_EQ(modMain::GetDataPathAlbum(" 0001 "), folder + "/");  // the manager trims the id
}

TEST_F(DataPathTest, AFailedQueryIsLoggedAndGivesNothing) {
  // With the connection closed every query fails: each function logs under its own name, the
  // look-ups give empty texts, and pathFileSong gives back the bare key.
  core::Conn().Close();
  EXPECT_EQ(modMain::GetDataPath("Rock & Roll.mp3"), "");
  EXPECT_EQ(modMain::pathFileSong("Rock & Roll.mp3"), "Rock & Roll.mp3");
  EXPECT_EQ(modMain::GetDataPathAlbum("0001"), "");
  EXPECT_EQ(LogText().count("  modMain.GetDataPath="), 1);
  EXPECT_EQ(LogText().count("  modMain.GetDataPathAlbum="), 1);
}

}  // namespace
