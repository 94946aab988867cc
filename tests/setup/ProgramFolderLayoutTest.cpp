/*
 * Checks that LayOutProgramFolder builds, in a fresh TempHome each time, the folders, title image,
 * sound files, config.ini, empty karaoke.mdb and four report templates that the programs read. A
 * second run must create nothing and must keep user edits to the INI, the database and a valid
 * report template. One test checks the header of the generated applause WAV against the length of
 * its samples.
 */
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/profile/Profile.h"
#include "platform/report/ReportTemplate.h"
#include "setup/ProgramFolderLayout.h"
#include "setup/SoundSynth.h"
#include "support/TempHome.h"

namespace {

TEST(ProgramFolderLayout, LaysOutEverythingTheProgramsRead) {
  tunora::test::TempHome home;
  // Without the demo album the database is expected to hold no songs, which the count of 0 below
  // relies on.
  const setup::LayoutResult r = setup::LayOutProgramFolder(home.path(), /*withDemoAlbum=*/false);
  ASSERT_TRUE(r.ok) << r.error.toStdString();

  for (const char* folder : {"song", "Picture", "soundFX", "rpt"})
    EXPECT_TRUE(QFileInfo(home.file(folder)).isDir()) << folder;
  EXPECT_FALSE(QImage(home.file("title.jpg")).isNull());
  // "RIFF" is the first chunk id of any WAV file.
  EXPECT_TRUE(home.read("Happy.WAV").startsWith("RIFF"));

  // config.ini is code page 874 with CRLF: the Thai score text is stored as its 874 bytes.
  const QByteArray ini = home.read("config.ini");
  EXPECT_TRUE(ini.contains("\r\n"));
  EXPECT_TRUE(ini.contains(platform::cp874::Encode(QStringLiteral("ลองใหม่อีกครั้งนะ"))));
  const QString file = home.file("config.ini");
  // The database path is written as an absolute path under the folder just laid out, so it has to
  // match home.path() exactly.
  EXPECT_EQ(platform::profile::GetPrivateProfileString("DataBase", "DataBasePath", "", file),
            home.path() + "/karaoke.mdb");
  // Every sound slot names a file that exists.
  for (int slot = 0; slot <= 16; ++slot) {
    // An empty or missing key gives an empty path, which fails isFile just as a path to an absent
    // file does.
    const QString path = platform::profile::GetPrivateProfileString("FX", QString::number(slot), "", file);
    EXPECT_TRUE(QFileInfo(path).isFile()) << slot << " " << path.toStdString();
  }
  // Each shipped restore section holds the keys of its live section.
  for (const char* section : {"settingGrid", "settingGrid_Main", "settingGrid_Main2"}) {
    const QString live = QString::fromLatin1(section);
    // The restore section is the live name with "_Default" appended, and its key list must equal
    // the live one.
    EXPECT_EQ(platform::profile::GetKeyNames(live, file), platform::profile::GetKeyNames(live + "_Default", file));
  }

  // The empty database opens and has the song table with the mark columns.
  platform::db::Connection c;
  c.OpenFile(home.file("karaoke.mdb"));
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song").toInt(), 0);
  // The test passes only if Query raises nothing for a SELECT naming both mark columns.
  EXPECT_NO_THROW(c.Query("SELECT TimeStart, TimeStop FROM song"));
}

TEST(ProgramFolderLayout, SecondRunKeepsWhatTheUserChanged) {
  tunora::test::TempHome home;
  ASSERT_TRUE(setup::LayOutProgramFolder(home.path(), false).ok);
  const QString file = home.file("config.ini");
  // These user changes are made between the two runs so that the rerun can be checked for
  // overwriting them.
  platform::profile::WritePrivateProfileString("display", "ValumeSound", "2", file);
  {
    platform::db::Connection c;
    c.OpenFile(home.file("karaoke.mdb"));
    c.Execute("INSERT INTO album (id, nameAlbum) VALUES (?, ?)", {"0001", "เพลงของฉัน"});
  }
  const setup::LayoutResult again = setup::LayOutProgramFolder(home.path(), false);
  ASSERT_TRUE(again.ok);
  // created lists the relative paths a run wrote, so it is empty only when every file was already
  // present and accepted.
  EXPECT_TRUE(again.created.isEmpty()) << again.created.join(",").toStdString();
  EXPECT_EQ(platform::profile::GetPrivateProfileString("display", "ValumeSound", "", file), "2");
  platform::db::Connection c;
  c.OpenFile(home.file("karaoke.mdb"));
  EXPECT_EQ(c.Scalar("SELECT nameAlbum FROM album WHERE id = ?", {"0001"}).toString(), QStringLiteral("เพลงของฉัน"));
}

TEST(SoundSynth, WavHeaderDescribesTheSamples) {
  const QByteArray wav = setup::MakeCheerWav(setup::Cheer::Applause);
  // 44 bytes is the canonical RIFF/WAVE header, so anything longer carries samples.
  ASSERT_GT(wav.size(), 44);
  EXPECT_EQ(wav.mid(0, 4), "RIFF");
  EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
  // In the canonical layout the data chunk's byte count is a little-endian 32-bit value at offset
  // 40, and adding the header gives the whole size only when nothing follows the samples.
  const quint32 dataBytes = qFromLittleEndian<quint32>(wav.constData() + 40);
  EXPECT_EQ(int(dataBytes) + 44, wav.size());
}

}  // namespace

namespace {

TEST(ProgramFolderLayout, WritesTheFourReportTemplatesAndReplacesUnreadableOnes) {
  tunora::test::TempHome home;
  // These bytes do not form a template, so the run has to replace the file and list it in created.
  home.write("rpt/menuMusic2.rpt", QByteArray("\xd0\xcf\x11\xe0 old report", 15));
  const setup::LayoutResult r = setup::LayOutProgramFolder(home.path(), /*withDemoAlbum=*/false);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  // sortKeys[i] is the sort order expected for names[i].
  const QStringList sortKeys[] = {{"id"}, {"name", "id"}, {"namesong", "id"}, {"id"}};
  const char* names[] = {"menuMusic.rpt", "menuMusic2.rpt", "menuMusic3.rpt", "menuMusic4.rpt"};
  for (int i = 0; i < 4; ++i) {
    const auto layout = platform::report::LoadTemplate(home.file(QStringLiteral("rpt/") + names[i]));
    EXPECT_EQ(layout.sortBy, sortKeys[i]) << names[i];
    EXPECT_EQ(layout.title, "{title}");
    QStringList fields;
    for (const auto& c : layout.columns) fields << c.field;
    EXPECT_EQ(fields, (QStringList{"id", "name", "namesong", "nameAlbum", "sizeFile"}));
    EXPECT_TRUE(r.created.contains(QStringLiteral("rpt/") + names[i]));
  }
  EXPECT_EQ(platform::report::LoadTemplate(home.file("rpt/menuMusic4.rpt")).groupBy, "nameAlbum");
  // A template of ours stays as the user left it.
  home.write("rpt/menuMusic.rpt", platform::report::TemplateJson(platform::report::LoadTemplate(home.file("rpt/menuMusic3.rpt"))));
  const QByteArray mine = home.read("rpt/menuMusic.rpt");
  ASSERT_TRUE(setup::LayOutProgramFolder(home.path(), false).ok);
  EXPECT_EQ(home.read("rpt/menuMusic.rpt"), mine);
}

}  // namespace
