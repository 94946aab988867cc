// The export's exact texts: size totals, export list file lines, target names,
// job names, and the album relocation rule.
#include <QDateTime>
#include <gtest/gtest.h>

#include "manager/transfer/AlbumRelocation.h"
#include "manager/transfer/ExportListFile.h"
#include "manager/transfer/ExportListRows.h"
#include "manager/transfer/ExportTargets.h"
#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"
#include "platform/profile/Profile.h"

namespace {

using manager::SumSizeFile;

QList<QStringList> Sizes(const QStringList& sizeCells) {
  QList<QStringList> rows;
  for (const QString& size : sizeCells) rows.append({"1", "10001", "t", "a", size, "/p"});
  return rows;
}

TEST(ExportTexts, SizeTotalsReadTheFirstSixCharactersOfEachSizeCell) {
  struct Case {
    QStringList cells;
    const char* total;
  };
  const Case cases[] = {
      {{}, "0 Mb."},
      {{"12.34MB.", "0.16MB."}, "12.50 Mb."},
      {{"1000MB.", "536MB."}, "1.50 Gb."},
      {{"0.5MB."}, ".50 Mb."},
      {{"1234.56MB."}, "1.21 Gb."},  // counts 1234.5
      {{"-MB.", "2MB."}, "2.00 Mb."},
      {{"1023.999MB."}, "1023.90 Mb."},  // first six characters: 1023.9
  };
  // The expected total doubles as the failure label, so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(SumSizeFile(Sizes(c.cells)), QString::fromUtf8(c.total)) << c.total;
  EXPECT_DOUBLE_EQ(manager::ExportSizeOfCell("1234.56MB."), 1234.5);
  EXPECT_EQ(manager::SizeLabelText(Sizes({"12.34MB.", "0.16MB."})), QStringLiteral("ขนาดไฟล์: 12.50 Mb."));
  EXPECT_EQ(manager::CountLabelText(0), QStringLiteral("เพลงจำนวน:    0 ไฟล์"));
}

// The written line renumbers rows from 1 whatever their first cell holds, trims each cell, and
// turns ";" into ",". Each CR or LF inside a cell becomes one space, so "Two\r\nLines" gives two
// spaces. Lines end in CRLF and are encoded as code page 874.
TEST(ExportTexts, ListFileLinesArePositionAndTrimmedCellsInThaiCodePage) {
  const QList<QStringList> rows{
      {"5", " 10001 ", "ยังรักกันอยู่ไหม ", " ต่าย อรทัย", "5MB.", "/song/0001/a.mp3"},
      {"6", "20001", "Rock; Roll", "Band", "4.5MB.", "/song/0002/r;r.mp3"},
      {"7", "30001", "-", "-", "-MB.", ""},
      {"8", "40001", "Two\r\nLines", "Duo\n", "1MB.", "/song/0004/\rx.mp3"}};
  const manager::ExportListBytes file = manager::EncodeExportList(rows);
  EXPECT_TRUE(file.lossless);
  const QString expected = QStringLiteral(
      "1;10001;ยังรักกันอยู่ไหม;ต่าย อรทัย;5MB.;/song/0001/a.mp3\r\n"
      "2;20001;Rock, Roll;Band;4.5MB.;/song/0002/r,r.mp3\r\n"
      "3;30001;-;-;-MB.;\r\n"
      "4;40001;Two  Lines;Duo;1MB.;/song/0004/ x.mp3\r\n");
  // Compared as bytes, so both the encoding and the CRLF endings are checked.
  EXPECT_EQ(file.bytes, platform::cp874::Encode(expected));
  // An empty list gives an empty file, with no line ending at all.
  EXPECT_TRUE(manager::EncodeExportList({}).bytes.isEmpty());

  // Reading the written bytes back gives the cleaned cells, with the renumbered positions.
  const QList<QStringList> back = manager::DecodeExportList(file.bytes);
  ASSERT_EQ(back.size(), 4);
  EXPECT_EQ(back[0], (QStringList{"1", "10001", "ยังรักกันอยู่ไหม", "ต่าย อรทัย", "5MB.", "/song/0001/a.mp3"}));
  EXPECT_EQ(back[1].size(), 6);  // the ";" inside a cell no longer splits it
  // A line break inside a cell no longer splits the row.
  EXPECT_EQ(back[3], (QStringList{"4", "40001", "Two  Lines", "Duo", "1MB.", "/song/0004/ x.mp3"}));
}

// The reader splits on LF, drops one CR before it, and trims each line. It keeps a blank line as a
// row of one empty cell and accepts rows of any cell count. A last line without a break is still a
// row.
TEST(ExportTexts, ListFileReaderTakesEachLineAsItStands) {
  struct Case {
    QByteArray bytes;
    QList<QStringList> rows;
  };
  const Case cases[] = {
      {"", {}},
      {"1;a;b;c;d;e\n2;f;g;h;i;j\n", {{"1", "a", "b", "c", "d", "e"}, {"2", "f", "g", "h", "i", "j"}}},  // LF only
      {"  9;x;y;z;1MB.;/p  \r\n\r\n", {{"9", "x", "y", "z", "1MB.", "/p"}, {""}}},  // trimmed; blank line kept
      {"1;a;b;c;d\r\n1;a;b;c;d;e;f\r\n", {{"1", "a", "b", "c", "d"}, {"1", "a", "b", "c", "d", "e", "f"}}},
      {"1;last line without break", {{"1", "last line without break"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(manager::DecodeExportList(c.bytes), c.rows) << c.bytes.constData();
  // A byte code page 874 leaves undefined still gives a row.
  EXPECT_EQ(manager::DecodeExportList(QByteArray("1;\xdb;x\r\n")).size(), 1);
}

// Characters with no code page 874 form are written as "?", and lossless turns false, so callers
// can tell text was lost.
TEST(ExportTexts, TextWithoutAThaiCodePageFormIsSavedAsQuestionMarksAndSaidSo) {
  const manager::ExportListBytes file =
      manager::EncodeExportList({{"1", "10001", "Café", "Zoë", "1MB.", "/media/é/a.mp3"}});
  EXPECT_FALSE(file.lossless);
  EXPECT_EQ(file.bytes, QByteArray("1;10001;Caf?;Zo?;1MB.;/media/?/a.mp3\r\n"));
}

// Names are the position padded to two digits (three digits stay as they are), a dot,
// title_artist, and ".dat". "/" and "?" become "_". Long titles are cut to whole characters so the
// UTF-8 name fits 255 bytes. In those cases the artist does not appear.
TEST(ExportTexts, TargetNamesAreNumberedAndNeverLeaveTheJobFolder) {
  struct Case {
    int position;
    QString title;
    const char* artist;
    QString name;
  };
  // Titles of 100,000 characters are cut to the 255 bytes of a file name,
  // never inside a character.
  const QString thai(1, QChar(0x0E01));
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units, four bytes
  // Byte budget: "07." and ".dat" take 7 bytes, leaving 248. A Thai character is 3 bytes, giving
  // 82 characters (246 bytes). An emoji is 4 bytes, giving 62 (exactly 248). After "a", 247 bytes
  // remain, giving 61 emoji.
  const Case cases[] = {
      {7, thai.repeated(100000), "x", "07." + thai.repeated(82) + ".dat"},
      {8, emoji.repeated(50000), "x", "08." + emoji.repeated(62) + ".dat"},
      {9, "a" + emoji.repeated(50000), "x", "09.a" + emoji.repeated(61) + ".dat"},
      {1, "ABC", "XYZ", "01.ABC_XYZ.dat"},
      {9, "ABC", "XYZ", "09.ABC_XYZ.dat"},
      {10, "ABC", "XYZ", "10.ABC_XYZ.dat"},
      {100, "ABC", "XYZ", "100.ABC_XYZ.dat"},
      {4, "ABC", "-", "04.ABC_-.dat"},
      {3, "a/../../x", "b", "03.a_._._x_b.dat"},
      {2, "..", "..", "02._.dat"},
      {5, "What?", "AC/DC", "05.What__AC_DC.dat"},
      {6, "เพลงไทย", "ศิลปิน", "06.เพลงไทย_ศิลปิน.dat"},
  };
  // Beyond the exact name, every case must stay within 255 bytes and hold neither "/" nor "..", so
  // the file lands directly in the job folder.
  for (const Case& c : cases) {
    const QString name = manager::ExportTargetName(c.position, c.title, QString::fromUtf8(c.artist));
    EXPECT_EQ(name, c.name) << c.title.left(20).toStdString();
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_FALSE(name.contains('/'));
    EXPECT_FALSE(name.contains(QStringLiteral("..")));
  }
  // 300 Thai characters are 900 bytes, which must still be cut to at most 255.
  EXPECT_LE(manager::ExportTargetName(1, QString(300, QChar(0x0E01)), "x").toUtf8().size(), 255);
}

// The job name is day, month, two-digit year, hour, minute: 7 March 2009 at 21:05 gives
// "0703092105". A folder name is refused when blank, "." or "..", or when it holds "/".
TEST(ExportTexts, JobNamesAndFolders) {
  EXPECT_EQ(manager::ExportJobName(QDateTime(QDate(2009, 3, 7), QTime(21, 5))), "0703092105");
  for (const char* bad : {"", "   ", "/", "..", ".", "a/b"}) EXPECT_FALSE(manager::IsSingleFolderName(bad)) << bad;
  for (const char* good : {"0703092105", " lead", "งาน 1"}) EXPECT_TRUE(manager::IsSingleFolderName(good)) << good;
  // The job folder always ends in "/", and a root output folder gives no doubled slash.
  EXPECT_EQ(manager::ExportJobFolder("/out", "J"), "/out/J/");
  EXPECT_EQ(manager::ExportJobFolder("/", "J"), "/J/");
}

// The drive part is removed from the front of the stored folder, backslashes become "/", and the
// rest is appended to the chosen folder, with a "/" added if it lacks one. For example,
// "C:\\Songs\\Pop" with drive "C:" under "/mnt/e/Backup" gives "/mnt/e/Backup/Songs/Pop".
TEST(AlbumRelocationRule, DropsTheDrivePartAndKeepsTheRest) {
  struct Case {
    const char* stored;
    const char* drive;
    const char* chosen;
    const char* moved;
  };
  const Case cases[] = {
      {"/media/singer/OLD/Songs/Pop", "/media/singer/OLD", "/media/singer/NEW/", "/media/singer/NEW/Songs/Pop"},
      {"C:\\Songs\\Pop", "C:", "/media/singer/NEW/", "/media/singer/NEW/Songs/Pop"},
      {"/srv/k/Pop", "/", "/media/singer/NEW/", "/media/singer/NEW/srv/k/Pop"},
      {"\\\\server\\share\\Songs", "\\\\server\\share", "/mnt/e/", "/mnt/e/Songs"},
      {"C:\\qzSong", "C:", "/mnt/e/", "/mnt/e/qzSong"},
      {"C:", "C:", "/mnt/e/", "/mnt/e/"},                       // a bare drive becomes the chosen folder
      {"/media/singer/OLD", "/media/singer/OLD", "/mnt/e/", "/mnt/e/"},
      {"Songs/Pop", "", "/mnt/e/", "/mnt/e/Songs/Pop"},         // no drive part: no character lost
      {"C:\\Songs\\Pop", "C:", "/mnt/e/Backup", "/mnt/e/Backup/Songs/Pop"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(manager::RelocatedFolder(c.stored, QString::fromUtf8(c.drive), c.chosen), QString::fromUtf8(c.moved))
        << c.stored;
}

// With the mount list replaced, GetDriveName gives "/" for "/srv/k/Pop", so the whole path moves.
// For unmounted media folders it gives the folder itself as the drive.
TEST(AlbumRelocationRule, DrivePartsComeFromTheMountTable) {
  // The new disk is mounted; the old one is gone, so its folder counts as its drive.
  platform::MountTable::Inject(QStringList{"/", "/media/singer/NEW"});
  const QString chosen = "/media/singer/NEW/";
  struct Case {
    const char* stored;
    const char* moved;
  };
  const Case cases[] = {
      {"/media/singer/OLD/Songs/Pop", "/media/singer/NEW/Songs/Pop"},
      {"/run/media/singer/OLD/Pop", "/media/singer/NEW/Pop"},
      {"/mnt/old/Pop", "/media/singer/NEW/Pop"},
      {"/media/cdrom0/Songs/Pop", "/media/singer/NEW/Songs/Pop"},  // a CD's folders all come along
      {"C:\\Songs\\Pop", "/media/singer/NEW/Songs/Pop"},
      {"/srv/k/Pop", "/media/singer/NEW/srv/k/Pop"},
  };
  for (const Case& c : cases) {
    const QString stored = QString::fromUtf8(c.stored);
    EXPECT_EQ(manager::RelocatedFolder(stored, platform::FileSystem::GetDriveName(stored), chosen),
              QString::fromUtf8(c.moved))
        << c.stored;
  }
  // Clears the injected mount list so later tests do not see it.
  platform::MountTable::Inject(std::nullopt);
}

}  // namespace
