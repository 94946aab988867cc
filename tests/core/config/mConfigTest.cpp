// config.ini through mConfig: reading and writing, bad files, the display
// getters, and the error log log.txt byte for byte.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ConfigFixture.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMain.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"

using tunora::test::ConfigTest;

namespace {

// Mode 0444 clears every write bit, so later writes to the file fail with Permission denied; the
// chmod result is not checked.
void MakeReadOnly(const QString& path) { ::chmod(QFile::encodeName(path).constData(), 0444); }

TEST_F(ConfigTest, WritesAndReadsConfigIniWithoutRegardToCase) {
  // Sections come out in the order first written, as "[name]" with CRLF lines and a blank line
  // between sections; the reads below find them under other letter cases of section and key.
  EXPECT_TRUE(mConfig::write_ini("DataBase", "DataBasePath", "/srv/karaoke/karaoke.mdb"));
  EXPECT_TRUE(mConfig::write_ini("display", "OpenKara", "4"));
  EXPECT_EQ(home->read("config.ini"),
            QByteArray("[DataBase]\r\nDataBasePath=/srv/karaoke/karaoke.mdb\r\n\r\n[display]\r\nOpenKara=4\r\n"));
  EXPECT_EQ(mConfig::read_ini("Database", "databasepath"), "/srv/karaoke/karaoke.mdb");
  EXPECT_EQ(mConfig::read_ini("display", "openKara"), "4");
  EXPECT_EQ(mConfig::read_ini("display", "missing"), "");

  // 300 characters go in and the write still says true, but a read gives back only the first 255.
  const QString longValue(300, u'ก');
  EXPECT_TRUE(mConfig::write_ini("display", "long", longValue));
  EXPECT_EQ(mConfig::read_ini("display", "long"), longValue.left(255));
  EXPECT_EQ(LogBytes(), QByteArray());
}

TEST_F(ConfigTest, AValueCodePage874CannotHoldIsNotStoredExactly) {
  // The ë has no code page 874 byte, so the write reports false; the value is still stored, with
  // '?' in its place, and nothing is logged.
  EXPECT_FALSE(mConfig::write_ini("display", "PathPicSlide", "/home/Zoë/รูปภาพ/"));
  EXPECT_EQ(mConfig::read_ini("display", "PathPicSlide"), "/home/Zo?/รูปภาพ/");
  EXPECT_EQ(LogBytes(), QByteArray());
}

// One row per bad config.ini: what the player reads, whether a write lands,
// the log entry it leaves, and that nothing that was in the file is lost.
TEST_F(ConfigTest, BadConfigFiles) {
  // A fixed seed gives the same 3000 bytes on every run; each '[' becomes '(' so the junk can
  // never open a section before the real [display] that follows it.
  QByteArray junk(3000, '\0');
  QRandomGenerator rng(11);
  for (auto& c : junk) c = char(rng.bounded(256));
  junk.replace('[', '(');
  // Blocks of a [pad] section holding one 2000-byte value are added until the file passes 10 MB,
  // so the real section is read only after all of them.
  QByteArray big;
  while (big.size() < 10 * 1024 * 1024) big += "[pad]\r\nk=" + QByteArray(2000, 'z') + "\r\n";

  struct Case {
    const char* name;
    QByteArray content;
    bool readOnly;
    QString cutkaBefore;
    bool stored;
    QString logEntry;  // the part of the entry after the time, "" for none
  };
  // Every row but the read-only one is readable and writable; byte 0xDB reads back as U+FFFD; the
  // read-only file keeps its cutka but refuses the write with error 70.
  const Case cases[] = {
      {"empty", {}, false, "", true, ""},
      {"binary junk", junk + "\r\n[display]\r\ncutka=2\r\n", false, "2", true, ""},
      {"10 MB", big + "[display]\r\ncutka=3\r\n", false, "3", true, ""},
      {"bytes code page 874 lacks", "[display]\r\ncutka=1\xDB\r\n", false, "1\uFFFD", true, ""},
      {"read-only", "[display]\r\ncutka=1\r\n", true, "1", false, "  mConfig.write_ini=70 '  Permission denied"},
  };
  for (const core::Flavour flavour : {core::Flavour::Player, core::Flavour::Manager}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (flavour == core::Flavour::Player ? " (player)" : " (manager)"));
      // TearDown then SetUp give each row a new folder, registry and dialog script; the flavour
      // set next overrides the player flavour SetUp chose.
      TearDown();
      SetUp();
      core::SetFlavour(flavour);
      const QString file = home->write("config.ini", c.content);
      if (c.readOnly) MakeReadOnly(file);
      EXPECT_EQ(mConfig::read_ini("display", "cutka"), c.cutkaBefore);
      EXPECT_EQ(mConfig::write_ini("display", "ValumeSound", "5"), c.stored);
      // A refused write leaves no ValumeSound key, so reading it gives an empty text.
      EXPECT_EQ(mConfig::read_ini("display", "ValumeSound"), c.stored ? "5" : "");
      EXPECT_EQ(mConfig::read_ini("display", "cutka"), c.cutkaBefore);
      // Only at least the old size is asked for, since a landed write adds its own key to the
      // file.
      EXPECT_GE(home->read("config.ini").size(), c.content.size());  // nothing dropped
      if (c.logEntry.isEmpty()) {
        EXPECT_EQ(LogBytes(), QByteArray());
      } else {
        EXPECT_TRUE(LogText().contains(c.logEntry + "\r\n")) << LogText().toStdString();
        // Exactly one entry: two reads and one failed write leave a single log line.
        EXPECT_EQ(LogText().count("\r\n- "), 1);
      }
      // The manager's logger also shows its box; the player's writes silently.
      const bool box = flavour == core::Flavour::Manager && !c.logEntry.isEmpty();
      EXPECT_EQ(platform::ui::Script::Asked().size(), box ? 1 : 0);
    }
  }
}

TEST_F(ConfigTest, LogEntryIsByteForByteTheLayoutInCodePage874) {
  for (const core::Flavour flavour : {core::Flavour::Player, core::Flavour::Manager}) {
    core::SetFlavour(flavour);
    // Removing log.txt makes each flavour's entry the first in an empty file, which is the layout
    // FirstEntryBytes builds.
    QFile::remove(home->file("log.txt"));
    const QDateTime when = WithinOneSecond(
        [] { mConfig::msgErrLog("clsSong", "GetData", "-2147467259 '  ตารางเสีย corrupt"); });
    EXPECT_EQ(LogBytes(), FirstEntryBytes(when, "clsSong.GetData", "-2147467259 '  ตารางเสีย corrupt"));
  }
}

TEST_F(ConfigTest, TheGuardLogsOneEntryAndKeepsTheResultSoFar) {
  int result = 0;
  const QDateTime when = WithinOneSecond([&] {
    // The guard catches the raised error after result was set; the entry's value is the error
    // number 53, the separator and the error's text.
    core::Guard("frmMain", "Timer1_Timer", [&] {
      result = 7;
      platform::Raise(platform::err::FileNotFound);
    });
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(LogBytes(), FirstEntryBytes(when, "frmMain.Timer1_Timer", "53 '  File not found"));
}

TEST_F(ConfigTest, SameProcedureInOneSecondReplacesOthersAccumulate) {
  // All three calls fall in one second: the second GetData replaces the first rather than adding a
  // line, while saveData adds its own.
  WithinOneSecond([] {
    mConfig::msgErrLog("clsSong", "GetData", "13 '  Type mismatch");
    mConfig::msgErrLog("clsSong", "GetData", "6 '  Overflow");
    mConfig::msgErrLog("clsSong", "saveData", "5 '  ");
  });
  const QString log = LogText();
  EXPECT_EQ(log.count("clsSong.GetData="), 1);
  EXPECT_TRUE(log.contains("  clsSong.GetData=6 '  Overflow\r\n"));
  // An empty description still leaves the number and the separator.
  EXPECT_TRUE(log.contains("  clsSong.saveData=5 '  \r\n"));
  // The System section and its contact key are written once, not once per entry.
  EXPECT_EQ(log.count("[System]"), 1);
  EXPECT_EQ(log.count(QStringLiteral("ติดต่อ=")), 1);
}

// An outside text of any length (a 1 MB playlist line) leaves an entry of a
// few hundred characters in the log and in the manager's box.
TEST_F(ConfigTest, ALongTextIsCutToAFewHundredCharacters) {
  core::SetFlavour(core::Flavour::Manager);
  const QString line = QStringLiteral("ก").repeated(1 << 20);
  // kMaxLoggedText counts the whole text, prefix included: were it 300, the kept text would be "5
  // '  ", 295 of the ก characters, then "...".
  const QString kept = QStringLiteral("5 '  ") + line.left(mConfig::kMaxLoggedText - 5) + QStringLiteral("...");
  mConfig::msgErrLog("frmMain", "Timer1_Timer", QStringLiteral("5 '  ") + line);
  const QString log = LogText();
  EXPECT_TRUE(log.endsWith(QStringLiteral("  frmMain.Timer1_Timer=") + kept + QStringLiteral("\r\n")));
  // The 1 MB line shrinks to an entry under 1000 bytes on disk.
  EXPECT_LT(LogBytes().size(), 1000);
  const auto asked = platform::ui::Script::Asked();
  ASSERT_EQ(asked.size(), 1);
  // The manager's box starts with the same cut text, then a CR.
  EXPECT_TRUE(asked[0].prompt.startsWith(QStringLiteral("Error Description : ") + kept + QStringLiteral("\r")));

  // A text at the limit is kept whole; a cut never leaves half a character.
  const QString atLimit = QStringLiteral("x").repeated(mConfig::kMaxLoggedText);
  EXPECT_EQ(mConfig::LoggedText(atLimit), atLimit);
  // The leading x puts every surrogate pair at an odd offset, so a cut at kMaxLoggedText units
  // would split one; the expected text ends one unit earlier, on a whole character.
  const QString pairs = QStringLiteral("x") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(200);
  EXPECT_EQ(mConfig::LoggedText(pairs), pairs.left(mConfig::kMaxLoggedText - 1) + QStringLiteral("..."));
}

TEST_F(ConfigTest, ANewDayGoesAfterEarlierDays) {
  // An existing log with one older day; its System value "old" must come back as the current
  // contact text (checked at the end).
  home->write("log.txt", "[System]\r\n\xB5\xD4\xB4\xB5\xE8\xCD=old\r\n\r\n[01-01-2020]\r\n- 10:00:00  a.b=1\r\n");
  // The entry's day is the day before or after the call (midnight may pass
  // in between); no retry, no second boundary: the file is written once.
  const QDate before = QDate::currentDate();
  mConfig::msgErrLog("modMain", "chkPath", "76 '  Path not found");
  const QDate after = QDate::currentDate();
  const QString log = LogText();
  QStringList sections;
  // With MultilineOption, ^ and $ match at each line, and $ stops before the LF, so the CR is
  // matched explicitly; each capture is one section name in file order.
  for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("^\\[(.*)\\]\r$"),
                                                               QRegularExpression::MultilineOption)
                                              .globalMatch(log))
    sections << m.captured(1);
  ASSERT_EQ(sections.size(), 3) << log.toStdString();
  EXPECT_EQ(sections[0], "System");
  EXPECT_EQ(sections[1], "01-01-2020");
  EXPECT_TRUE(sections[2] == before.toString("dd-MM-yyyy") || sections[2] == after.toString("dd-MM-yyyy"))
      << sections[2].toStdString();
  EXPECT_TRUE(log.contains("[01-01-2020]\r\n- 10:00:00  a.b=1\r\n"));
  EXPECT_TRUE(log.endsWith("  modMain.chkPath=76 '  Path not found\r\n")) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("ติดต่อ=") + mConfig::SupportContactText()));  // the contact line is current
}

// A file system on which every folder test fails.
class FolderTestsFail : public platform::FileSystem {
 public:
  // Every FolderExists raises error 76 and never returns a value.
  bool FolderExists(const QString&) const override { platform::Raise(platform::err::PathNotFound); }
};

TEST_F(ConfigTest, AFailureWhileLoggingIsDroppedNotNested) {
  // chkPath logs its failure; the logger asks chkPath for its own folder,
  // which fails again inside the logger: that inner failure is dropped and
  // the outer entry still lands in the program folder.
  FolderTestsFail failing;
  // The failing file system is in place only for the chkPath call and is unset before LogText
  // reads log.txt.
  platform::SetFileSystem(&failing);
  EXPECT_EQ(modMain::chkPath(home->path()), "");
  platform::SetFileSystem(nullptr);
  const QString log = LogText();
  // One entry: had the failure inside the logger also been logged, there would be two.
  EXPECT_EQ(log.count("\r\n- "), 1) << log.toStdString();
  EXPECT_TRUE(log.contains("  modMain.chkPath=76 '  Path not found\r\n"));
}

TEST_F(ConfigTest, ManagerShowsTheCriticalBoxPlayerWritesSilently) {
  mConfig::msgErrLog("clsSong", "GetData", "13 '  Type mismatch");
  // Still the player flavour from SetUp, so logging asks nothing of the dialog script.
  EXPECT_TRUE(platform::ui::Script::Asked().isEmpty());

  core::SetFlavour(core::Flavour::Manager);
  mConfig::msgErrLog("clsAlbum", "saveData", "70 '  Permission denied");
  const auto asked = platform::ui::Script::Asked();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].kind, "MsgBox");
  EXPECT_EQ(asked[0].title, "Sorvane Tunora 1.011");
  EXPECT_EQ(asked[0].buttons, platform::ui::vbCritical);
  // The description, two CRs, the apology lines, the full path of log.txt and the support address,
  // each line ended by a lone CR rather than CRLF.
  EXPECT_EQ(asked[0].prompt, QStringLiteral("Error Description : 70 '  Permission denied\r\r"
                                            "ขออภัย!  เกิดข้อผิดพลาดในการใช้งาน !!! \r"
                                            "กรุณาส่งไฟล์ ") +
                                 home->file("log.txt") + QStringLiteral("\rเพื่อแจ้งข้อผิดพลาดมาที่ อีเมล์ : ") +
                                 mConfig::SupportAddress());
  EXPECT_TRUE(LogText().contains("  clsAlbum.saveData=70 '  Permission denied"));
}

TEST_F(ConfigTest, AnUnwritableLogLosesTheEntryButTheManagerStillShowsTheBox) {
  const QByteArray before("[System]\r\nx=1\r\n");
  // A log that already holds a System section is made read-only: the entry is lost and the file
  // stays byte for byte, yet the manager's box still appears.
  MakeReadOnly(home->write("log.txt", before));
  core::SetFlavour(core::Flavour::Manager);
  mConfig::msgErrLog("frmEditList", "Form_Load", "5 '  Invalid procedure call or argument");
  EXPECT_EQ(LogBytes(), before);
  EXPECT_EQ(platform::ui::Script::Asked().size(), 1);
}

TEST_F(ConfigTest, PlayerAndManagerShareOneLog) {
  WithinOneSecond([] {
    // The flavour changes within the same second and both entries stay: the procedure keys differ
    // and both flavours write the one log.txt of the program folder.
    mConfig::msgErrLog("frmMain", "Form_Load", "1 '  a");
    core::SetFlavour(core::Flavour::Manager);
    mConfig::msgErrLog("frmEditList", "Form_Load", "2 '  b");
  });
  const QString log = LogText();
  EXPECT_TRUE(log.contains("  frmMain.Form_Load=1 '  a\r\n"));
  EXPECT_TRUE(log.contains("  frmEditList.Form_Load=2 '  b\r\n"));
}

// overflow marks a value too large for the getter, which then returns 0 and logs error 6 under
// mConfig.<key>.
struct IntegerGetterCase {
  const char* key;
  const char* value;
  int expected;
  bool overflow;
};

TEST_F(ConfigTest, IntegerGetters) {
  // Each getter is found by its key name in the loop below; a case whose key has no getter fails
  // the ASSERT_NE and ends the test.
  const std::pair<const char*, int (*)()> getters[] = {
      {"changMode", &mConfig::changMode},   {"cuttilenum", &mConfig::cuttilenum},
      {"ValumeSound", &mConfig::ValumeSound}, {"votesound", &mConfig::votesound},
      {"votesoundnum", &mConfig::votesoundnum},
  };
  // Values round half to even (3.5 gives 4, 2.5 gives 2); changMode gives -1 for anything that
  // rounds to nonzero (0.6, 2) and 0 otherwise; text with no leading number reads 0; " 10 s" reads
  // its leading 10.
  const IntegerGetterCase cases[] = {
      {"changMode", "0.4", 0, false},     {"changMode", "0.6", -1, false},  {"changMode", "", 0, false},
      {"changMode", "abc", 0, false},     {"changMode", "2", -1, false},    {"cuttilenum", "3.5", 4, false},
      {"cuttilenum", "2.5", 2, false},    {"ValumeSound", "6", 6, false},   {"votesound", "1", 1, false},
      {"votesoundnum", "99999", 0, true}, {"votesoundnum", " 10 s", 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    // Removed per case, so each non-overflow case checks an empty log whatever earlier cases
    // wrote.
    QFile::remove(home->file("log.txt"));
    mConfig::write_ini("display", c.key, c.value);
    int (*getter)() = nullptr;
    for (const auto& g : getters)
      if (qstrcmp(g.first, c.key) == 0) getter = g.second;
    ASSERT_NE(getter, nullptr);
    EXPECT_EQ(getter(), c.expected);
    if (c.overflow) {
      EXPECT_TRUE(LogText().contains(QStringLiteral("  mConfig.%1=6 '  Overflow\r\n").arg(c.key)));
    } else {
      EXPECT_EQ(LogBytes(), QByteArray());
    }
  }
}

TEST_F(ConfigTest, CuttitleIsTheNumberAsText) {
  // With no cuttitle key the getter gives "0"; "1abc" gives "1", its leading number as text.
  EXPECT_EQ(mConfig::cuttitle(), "0");
  mConfig::write_ini("display", "cuttitle", "1abc");
  EXPECT_EQ(mConfig::cuttitle(), "1");
  mConfig::write_ini("display", "cuttitle", "0");
  EXPECT_EQ(mConfig::cuttitle(), "0");
}

TEST_F(ConfigTest, CutkaTellsTheModeAndTheChannel) {
  struct Case {
    const char* value;
    int result;
    int mode, source;  // what the listener hears; mode -2 for no call
  };
  // 0 and empty mean no source change; 1 and 2 pass themselves as the source; 3 is mode 3 with
  // source 0; out-of-range values (7, -1, and 3.5 rounded to 4) become mode 0, source 0; 99999
  // overflows, returns 0 and calls no listener.
  const Case cases[] = {
      {"0", 0, 0, mConfig::kNoAudioSourceChange},
      {"1", 1, 1, 1},
      {"2", 2, 2, 2},
      {"3", 3, 3, 0},
      {"7", 0, 0, 0},
      {"-1", 0, 0, 0},
      {"2.5", 2, 2, 2},
      {"3.5", 0, 0, 0},
      {"", 0, 0, mConfig::kNoAudioSourceChange},
      {"99999", 0, -2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    int mode = -2, source = -2, calls = 0;
    // A new listener per case, so mode, source and calls reflect only this case's cutka() call.
    mConfig::SetCutkaListener([&](int m, int s) {
      mode = m;
      source = s;
      ++calls;
    });
    mConfig::write_ini("display", "cutka", c.value);
    EXPECT_EQ(mConfig::cutka(), c.result);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(calls, c.mode == -2 ? 0 : 1);
  }
  // The one overflow row is the only logged entry.
  EXPECT_TRUE(LogText().contains("  mConfig.cutka=6 '  Overflow\r\n"));
}

TEST_F(ConfigTest, PathPicSlideFallsBackToThePictureFolder) {
  // Without a PathPicSlide value the getter gives picture/ under the program folder; once Picture
  // exists, its own letter case is returned, and a configured folder that is missing falls back to
  // it as well.
  EXPECT_EQ(mConfig::PathPicSlide(), home->path() + "/picture/");
  QDir(home->path()).mkdir("Picture");
  EXPECT_EQ(mConfig::PathPicSlide(), home->path() + "/Picture/");
  mConfig::write_ini("display", "PathPicSlide", home->path() + "/missing/");
  EXPECT_EQ(mConfig::PathPicSlide(), home->path() + "/Picture/");
  QDir(home->path()).mkdir("slides");
  mConfig::write_ini("display", "PathPicSlide", home->path() + "/slides/");
  EXPECT_EQ(mConfig::PathPicSlide(), home->path() + "/slides/");
}

TEST_F(ConfigTest, LoadpicVoteNamesTitleJpgWhenItExists) {
  for (const core::Flavour flavour : {core::Flavour::Player, core::Flavour::Manager}) {
    core::SetFlavour(flavour);
    QFile::remove(home->file("title.jpg"));
    EXPECT_EQ(mConfig::loadpicVote(), "");
    // With title.jpg present the full path is returned; without it, an empty text.
    home->write("title.jpg", "\xFF\xD8\xFF");
    EXPECT_EQ(mConfig::loadpicVote(), home->path() + "/title.jpg");
  }
  EXPECT_EQ(LogBytes(), QByteArray());
}

}  // namespace
