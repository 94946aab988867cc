// Private-profile files as config.ini and log.txt use them: what lands on disk
// byte for byte, the reading rules, code page 874, read-only files, bad files
// and two writers at once.
#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "platform/basic/BasicError.h"
#include "platform/profile/Profile.h"
#include "support/TempHome.h"

using namespace platform::profile;
using tunora::test::TempHome;

namespace {

// Passes an empty default, so a key or section that is not found reads as "".
QString Read(const QString& s, const QString& k, const QString& f) { return GetPrivateProfileString(s, k, {}, f); }

// The permission bits of a file, setuid, setgid and sticky included by the 07777 mask. The stat
// result is ignored, so on a failed stat the zero-initialised struct gives mode 0.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

TEST(Profile, WritesCrLfSectionsAndKeysInPlace) {
  TempHome home;
  const QString f = home.file("config.ini");
  // Writing to a file that does not exist creates it with just the section line and the key line,
  // each ending in CR LF.
  EXPECT_EQ(WritePrivateProfileString("display", "cutka", "1", f), WriteResult::Stored);
  EXPECT_EQ(home.read("config.ini"), QByteArray("[display]\r\ncutka=1\r\n"));

  // A new key goes to the end of its section, a new section to the end of the file.
  EXPECT_EQ(WritePrivateProfileString("DataBase", "DataBasePath", "/data/karaoke.mdb", f), WriteResult::Stored);
  // The section is matched without regard to case, so "DISPLAY" lands in "[display]". ValumeSound
  // goes after cutka, ahead of the blank line that the new DataBase section brought.
  EXPECT_EQ(WritePrivateProfileString("DISPLAY", "ValumeSound", "3", f), WriteResult::Stored);
  // Replacing keeps the key's spelling and place.
  EXPECT_EQ(WritePrivateProfileString("Display", "CUTKA", "2", f), WriteResult::Stored);
  // The section keeps its first spelling, and one empty CR LF line separates the two sections.
  EXPECT_EQ(home.read("config.ini"), QByteArray("[display]\r\ncutka=2\r\nValumeSound=3\r\n\r\n"
                                                "[DataBase]\r\nDataBasePath=/data/karaoke.mdb\r\n"));
}

TEST(Profile, ReadsWithoutRegardToCaseAndAtMost255Characters) {
  TempHome home;
  // The lines have blanks around '=' and the value, double and single quotes, and a key given
  // twice.
  const QString f = home.write("config.ini", "[DataBase]\r\nDataBasePath = /x/y.mdb \r\n"
                                             "OpenKara=\"5\"\r\nq='quoted'\r\n"
                                             "dup=first\r\ndup=second\r\n[other]\r\nkey=1\r\n");
  // The blanks on both sides of key and value are dropped: " /x/y.mdb " reads as "/x/y.mdb".
  EXPECT_EQ(Read("Database", "databasepath", f), "/x/y.mdb");
  EXPECT_EQ(Read("database", "openKara", f), "5");
  EXPECT_EQ(Read("database", "q", f), "quoted");
  // When a key is given twice in a section, the first value is read.
  EXPECT_EQ(Read("database", "dup", f), "first");
  // A key is looked up only in the asked section, never in a later one.
  EXPECT_EQ(Read("database", "key", f), "");
  EXPECT_EQ(GetPrivateProfileString("nope", "key", "fallback", f), "fallback");
  EXPECT_EQ(GetPrivateProfileString("a", "b", "d", home.file("missing.ini")), "d");

  const QString longValue = QString(300, u'x');
  WritePrivateProfileString("display", "long", longValue, f);
  // 300 characters are written, but only the first 255 are read back.
  EXPECT_EQ(Read("display", "long", f), longValue.left(255));
  // Names come in file order, and "display" comes last because the write above appended it.
  EXPECT_EQ(GetSectionNames(f), QStringList({"DataBase", "other", "display"}));
  EXPECT_EQ(GetKeyNames("DATABASE", f), QStringList({"DataBasePath", "OpenKara", "q", "dup"}));
}

TEST(Profile, StoresThaiAsCodePage874AndSaysWhenACharacterIsLost) {
  TempHome home;
  const QString f = home.file("config.ini");
  // "ติดต่อ" is B5 D4 B4 B5 E8 CD in code page 874.
  EXPECT_EQ(WritePrivateProfileString("System", "ติดต่อ ", "ต่อ", f), WriteResult::Stored);
  EXPECT_EQ(home.read("config.ini"), QByteArray("[System]\r\n\xB5\xD4\xB4\xB5\xE8\xCD=\xB5\xE8\xCD\r\n"));
  EXPECT_EQ(Read("system", "ติดต่อ", f), "ต่อ");

  // 'é' has no code page 874 byte, so the write reports StoredLossy and the character reads back
  // as '?'.
  EXPECT_EQ(WritePrivateProfileString("display", "PathPicSlide", "/home/José/รูป", f), WriteResult::StoredLossy);
  EXPECT_EQ(Read("display", "PathPicSlide", f), "/home/Jos?/รูป");
  // '€' does have a code page 874 byte (0x80), so it is stored whole.
  EXPECT_EQ(WritePrivateProfileString("display", "euro", "€", f), WriteResult::Stored);
  EXPECT_TRUE(home.read("config.ini").contains("euro=\x80\r\n"));
}

TEST(Profile, ALineBreakInAValueCannotForgeAKey) {
  TempHome home;
  const QString f = home.file("config.ini");
  // Each CR and each LF becomes one blank, so "a\r\n[menuscreen]" reads as "a  [menuscreen]". That
  // keeps it on one line, and because the value reads back changed, the result is StoredLossy.
  EXPECT_EQ(WritePrivateProfileString("DataBase", "DataBasePath", "a\r\n[menuscreen]\r\nsound=1", f),
            WriteResult::StoredLossy);
  EXPECT_EQ(Read("menuscreen", "sound", f), "");
  EXPECT_EQ(Read("DataBase", "DataBasePath", f), "a  [menuscreen]  sound=1");
}

TEST(Profile, ReadOnlyAndUnwritableFilesFailWithoutTouchingTheFile) {
  TempHome home;
  const QByteArray before("[display]\r\ncutka=1\r\n");
  const QString f = home.write("config.ini", before);
  ::chmod(QFile::encodeName(f).constData(), 0444);  // root too: the owner-write bit is what counts
  long error = 0;
  // The write reports Failed with PermissionDenied, the delete returns false, and the bytes and
  // the value stay as they were.
  EXPECT_EQ(WritePrivateProfileString("display", "cutka", "2", f, &error), WriteResult::Failed);
  EXPECT_EQ(error, platform::err::PermissionDenied);
  EXPECT_FALSE(DeletePrivateProfileKey("display", "cutka", f));
  EXPECT_EQ(home.read("config.ini"), before);
  EXPECT_EQ(Read("display", "cutka", f), "1");

  // A file whose folder is missing fails with PathNotFound rather than PermissionDenied.
  EXPECT_EQ(WritePrivateProfileString("a", "b", "c", home.file("no/such/folder/config.ini"), &error),
            WriteResult::Failed);
  EXPECT_EQ(error, platform::err::PathNotFound);
}

TEST(Profile, AWriteKeepsTheFileMode) {
  TempHome home;
  const QString f = home.write("config.ini", "[a]\r\nb=1\r\n");
  ::chmod(QFile::encodeName(f).constData(), 0640);
  ASSERT_EQ(WritePrivateProfileString("a", "b", "2", f), WriteResult::Stored);
  // After the rewrite the mode is 0640 again, not the default for a new file.
  EXPECT_EQ(ModeOf(f), mode_t(0640));
  EXPECT_EQ(Read("a", "b", f), "2");
}

TEST(Profile, DeletesAKey) {
  TempHome home;
  const QString f = home.write("config.ini", "[a]\r\nb=1\r\nc=2\r\n");
  // Only the key's line goes, and the section and the other key stay.
  EXPECT_TRUE(DeletePrivateProfileKey("A", "B", f));
  EXPECT_EQ(home.read("config.ini"), QByteArray("[a]\r\nc=2\r\n"));
  // Deleting a key that is not there still returns true.
  EXPECT_TRUE(DeletePrivateProfileKey("a", "missing", f));
}

// Bad files: reading gives the value or the default, never a crash; writing
// adds the setting and keeps every byte that was there.
TEST(Profile, BadFiles) {
  QByteArray junk(4096, '\0');
  // A fixed seed keeps the junk the same on every run.
  QRandomGenerator rng(874);
  for (auto& c : junk) c = char(rng.bounded(256));
  junk.replace('[', 'x');  // no accidental section header
  QByteArray big;
  big.reserve(10 * 1024 * 1024 + 64);
  while (big.size() < 10 * 1024 * 1024) big += "[filler]\r\nkey=" + QByteArray(1000, 'v') + "\r\n";
  big += "[display]\r\ncutka=3\r\n";

  const auto utf16 = [](const QString& text, bool littleEndian) {
    QStringEncoder encode(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    // The mark is FF FE for little-endian and FE FF for big-endian, followed by the text in that
    // byte order.
    return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encode(text));
  };
  const QString thaiIni = QStringLiteral("[display]\r\ncutka=4\r\nname=เพลง\r\n[menuscreen]\r\nx=1\r\n");

  struct Case {
    const char* name;
    QByteArray content;
    // The "cutka" value is checked before and after the write, so the write must not change how
    // the file reads.
    QString cutka;      // read before the write
    QString undefined;  // what the value with undefined bytes reads as ("" when none)
    QString thai = {};  // what display/name reads as ("" when not asked)
    QString late = {};  // what display/late reads as
  };
  // In "two sections of one name" only the first [display] is searched: cutka is 4, not 9, and
  // late, which is only in the second one, is not found.
  const Case cases[] = {
      {"empty", QByteArray(), "", ""},
      {"binary junk", junk + "\r\n[display]\r\ncutka=2\r\n", "2", ""},
      {"10 MB", big, "3", ""},
      {"bytes code page 874 lacks", QByteArray("[display]\r\ncutka=1\r\nodd=a\xDB\xFC" "b\r\n"), "1",
       QStringLiteral("a\uFFFD\uFFFDb")},
      {"CR line ends", "[display]\rcutka=4\rlate=5\r[menuscreen]\rx=1\r", "4", "", "", "5"},
      {"CR CR LF line ends", "[display]\r\r\ncutka=4\r\r\nlate=5\r\r\n[menuscreen]\r\r\n", "4", "", "", "5"},
      {"LF line ends", "[display]\ncutka=4\nlate=5\n[menuscreen]\n", "4", "", "", "5"},
      {"Ctrl-Z at line ends", "[display]\r\ncutka=4\x1a\r\nlate=5 \x1a\r\n[menuscreen]\r\n\x1a", "4", "", "", "5"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + thaiIni.toUtf8(), "4", "", QStringLiteral("เพลง")},
      {"UTF-16LE byte-order mark", utf16(thaiIni, true), "4", "", QStringLiteral("เพลง")},
      {"UTF-16BE byte-order mark", utf16(thaiIni, false), "4", "", QStringLiteral("เพลง")},
      {"two sections of one name", "[display]\r\ncutka=4\r\n[menuscreen]\r\n[DISPLAY]\r\ncutka=9\r\nlate=5\r\n",
       "4", "", "", ""},
  };
  // The text of a file in its own encoding, with every line end as LF.
  const auto text = [](const QByteArray& bytes) {
    QString t;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
      QStringDecoder decode(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
      t = decode(bytes.mid(2));
    } else {
      // Latin-1 turns each byte into one character, so lines compare byte for byte whatever the
      // file's real code page.
      t = QString::fromLatin1(bytes);
    }
    // "\r\r\n" has to go first. If "\r\n" were replaced first, "\r\r\n" would become "\r\n", then
    // "\n\n", and give an extra empty line.
    t.replace("\r\r\n", "\n").replace("\r\n", "\n").replace('\r', '\n');
    return t;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    const QString f = home.write("config.ini", c.content);
    EXPECT_EQ(Read("display", "cutka", f), c.cutka);
    if (!c.undefined.isEmpty()) {
      EXPECT_EQ(Read("display", "odd", f), c.undefined);
    }
    EXPECT_EQ(Read("display", "name", f), c.thai);
    EXPECT_EQ(Read("display", "late", f), c.late);
    // Whether menuscreen existed before the write. An empty file gets one new section, hence the
    // max with 1 below.
    const int menuSections = GetSectionNames(f).contains("menuscreen") ? 1 : 0;
    EXPECT_EQ(WritePrivateProfileString("menuscreen", "sound", "1", f), WriteResult::Stored);
    EXPECT_EQ(Read("menuscreen", "sound", f), "1");
    EXPECT_EQ(Read("display", "cutka", f), c.cutka);
    EXPECT_EQ(Read("display", "name", f), c.thai);
    if (!c.thai.isEmpty()) {  // written back in its own encoding, mark included
      // Only files with a byte-order mark have a Thai value, and their first two bytes must
      // survive the write.
      EXPECT_EQ(home.read("config.ini").left(2), c.content.left(2));
    }
    // The setting went into the section that was there, not a second copy of it.
    EXPECT_EQ(text(home.read("config.ini")).count("[menuscreen]", Qt::CaseInsensitive), std::max(menuSections, 1));
    // Everything that was there is still there, byte for byte (line ends aside).
    const QStringList before = text(c.content).split('\n'), after = text(home.read("config.ini")).split('\n');
    ASSERT_GE(after.size(), before.size());
    qsizetype j = 0;
    // The last element is skipped because splitting a text that ends in '\n' leaves an empty tail.
    // j skips the one inserted "sound=" line so the lines after it still line up with the old
    // ones.
    for (qsizetype i = 0; i + 1 < before.size(); ++i, ++j) {
      if (after[j].startsWith("sound=") && !before[i].startsWith("sound=")) ++j;  // the new key
      EXPECT_EQ(after[j], before[i]) << "line " << i;
    }
  }
}

// A value the reader would change (blanks around it, matching quotes) is
// stored, but not "exactly": the location dialog tells the user.
TEST(Profile, AValueThatReadsBackDifferentIsNotStoredExactly) {
  TempHome home;
  const QString f = home.file("config.ini");
  const struct {
    QString value;
    WriteResult result;
  } cases[] = {
      {"/home/k/song", WriteResult::Stored},        {"a b", WriteResult::Stored},
      {"\"a\" b", WriteResult::Stored},             {"'a", WriteResult::Stored},
      {"", WriteResult::Stored},                    {" /home/k", WriteResult::StoredLossy},
      {"/home/k ", WriteResult::StoredLossy},       {"\t1", WriteResult::StoredLossy},
      {"\"/home/k\"", WriteResult::StoredLossy},    {"'x'", WriteResult::StoredLossy},
      {"\"", WriteResult::Stored},                   {"1\x1a", WriteResult::StoredLossy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    // Leading or trailing blanks, a tab, quotes matching at both ends and a trailing Ctrl-Z all
    // give StoredLossy. A lone or unmatched quote is stored as it is.
    EXPECT_EQ(WritePrivateProfileString("DataBase", "DataBasePath", c.value, f), c.result);
    // A value reads back unchanged exactly when the write said Stored.
    EXPECT_EQ(Read("DataBase", "DataBasePath", f) == c.value, c.result == WriteResult::Stored);
  }
}

TEST(Profile, TwoWritersAtOnceLoseNothing) {
  TempHome home;
  const QString f = home.file("config.ini");
  auto writer = [&](const QString& section) {
    for (int i = 0; i < 150; ++i)
      WritePrivateProfileString(section, QStringLiteral("k%1").arg(i), QString::number(i), f);
  };
  // Both threads write to one file, each to its own section, 150 keys each. All 300 keys must
  // survive, so no write may drop another's update.
  std::thread a(writer, QStringLiteral("player"));
  std::thread b(writer, QStringLiteral("manager"));
  a.join();
  b.join();
  EXPECT_EQ(GetKeyNames("player", f).size(), 150);
  EXPECT_EQ(GetKeyNames("manager", f).size(), 150);
  EXPECT_EQ(Read("manager", "k149", f), "149");
}

TEST(Profile, TwoProgramsWritingOneFileLoseNothing) {
  TempHome home;
  const QString f = home.file("log.txt");
  auto writer = [&](const QString& section) {
    for (int i = 0; i < 100; ++i)
      WritePrivateProfileString(section, QStringLiteral("- 10:00:%1  x.y").arg(i), "ติดต่อ", f);
  };
  platform::cp874::Encode(QStringLiteral("ก"));  // the code table exists before the fork
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child writes its own section and leaves with _exit, which skips the exit handlers and
  // static destructors, so only the parent reports test results.
  if (child == 0) {
    writer(QStringLiteral("manager"));
    ::_exit(0);
  }
  writer(QStringLiteral("player"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child must have finished normally before the keys are counted.
  ASSERT_TRUE(WIFEXITED(status));
  // All 100 keys of each process are found after writing at the same time from two processes.
  EXPECT_EQ(GetKeyNames("player", f).size(), 100);
  EXPECT_EQ(GetKeyNames("manager", f).size(), 100);
}

}  // namespace
