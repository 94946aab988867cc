/*
 * Unit tests of the helpers behind the import listing: name splitting through SplitFileName and
 * simBlo, size text, folder reading, row cells and the test for already registered paths. The
 * split and size tests need no fixture; the folder tests write files under the ManagerTest home's
 * "cd" folder, and the registered-path test also builds a small library there.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "manager/transfer/ImportListing.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"

namespace {

using namespace manager::transfer;
using tunora::test::ManagerTest;

// One split case: the file name, the separator label as shown in the separator box, the order (1
// puts the artist first) and the expected parts.
struct SplitCase {
  const char* file;
  const char* label;
  int order;
  const char* title;
  const char* artist;
};

// The name split: first separator from its own length on, case ignored,
// nothing trimmed; further separators stay in the second part.
TEST(ImportSplit, NamesSplitAsTheTableSays) {
  // Worked cases: "AB - C" with " - " finds the match at position 3, the search start, and gives
  // "AB" and "C" with the separator dropped; with no match or an empty label both parts are the
  // name without its extension, and only the last dot counts as the extension, so "a.b.mp3" stays
  // "a.b".
  const SplitCase cases[] = {
      {"Love - Band.mp3", "ขีด (-)", 0, "Love ", " Band"},
      {"Love - Band.mp3", "ขีด (-)", 1, " Band", "Love "},
      {"A-B-C.dat", "ขีด (-)", 0, "A", "B-C"},
      {"NoSeparator.mp3", "ขีด (-)", 0, "NoSeparator", "NoSeparator"},
      {"song.name.mp3", "จุด(.)", 0, "song", "name"},
      {"A - B.mp3", " - ", 0, "A - B", "A - B"},  // the match at 2 lies before the search start 3
      {"AB - C.mp3", " - ", 0, "AB", "C"},
      {"LovexBand.mp3", "x", 0, "Love", "Band"},
      {"LoveXBand.mp3", "x", 0, "Love", "Band"},
      {"Love_Band.mp3", "", 0, "Love_Band", "Love_Band"},
      {"-Band.mp3", "ขีด (-)", 0, "", "Band"},
      {"รักเธอ_นักร้อง.mp3", "ขีดล่าง (_)", 1, "นักร้อง", "รักเธอ"},
      {"a;b.mp3", "อัฒภาค (;)", 0, "a", "b"},
      {"a,b.mp3", "จุลภาค (,)", 0, "a", "b"},
      {"a b.mp3", "ช่องว่าง", 0, "a", "b"},
      {"a.b.mp3", "ขีด (-)", 0, "a.b", "a.b"},
  };
  for (const auto& c : cases) {
    // simBlo turns the label into the separator text used for the split.
    const SplitName split = SplitFileName(QString::fromUtf8(c.file), simBlo(QString::fromUtf8(c.label)), c.order);
    EXPECT_EQ(split.title, QString::fromUtf8(c.title)) << c.file << " / " << c.label;
    EXPECT_EQ(split.artist, QString::fromUtf8(c.artist)) << c.file << " / " << c.label;
  }
  EXPECT_EQ(simBlo(QStringLiteral(" x ")), QStringLiteral(" x "));  // a typed separator stays untrimmed
}

TEST(ImportSplit, SizeTextRoundsDown) {
  // 1048575 is one byte short of 1 MiB, so it shows 0 MB.
  EXPECT_EQ(ImportSizeText(1048575), QStringLiteral("0 MB"));
  EXPECT_EQ(ImportSizeText(1048576), QStringLiteral("1 MB"));
  EXPECT_EQ(ImportSizeText(4718592), QStringLiteral("4 MB"));
  // 5 << 40 bytes is beyond 32 bits and gives 5242880 MiB.
  EXPECT_EQ(ImportSizeText(qint64{5} << 40), QStringLiteral("5242880 MB"));
}

class ImportListingTest : public ManagerTest {
 protected:
  QString folder() const { return home->file(QStringLiteral("cd")); }
  // Writes a file of size bytes under "cd", creating subfolders such as "sub" as needed.
  void Put(const QString& name, qint64 size) const { home->write(QStringLiteral("cd/") + name, QByteArray(size, 'x')); }
};

TEST_F(ImportListingTest, FolderListsMatchingFilesOnly) {
  Put(QStringLiteral("AVSEQ01.DAT"), 1048576);
  Put(QStringLiteral("b.Mp3"), 1048575);
  Put(QStringLiteral("c.3pg"), 1);
  Put(QStringLiteral("d.wmp"), 1);
  Put(QStringLiteral("e.3gp"), 1);       // not in the list
  Put(QStringLiteral("f.txt"), 1);
  Put(QStringLiteral(".hidden.mp3"), 1);  // a dot-file
  QDir().mkpath(folder() + QStringLiteral("/x.avi"));
  QDir().mkpath(folder() + QStringLiteral("/sub"));
  Put(QStringLiteral("sub/deep.mp3"), 1);
  // A name in code page 874 bytes, as copied from an old disc.
  const QByteArray cp874Name = QFile::encodeName(folder()) + "/\xC3\xD1\xA1.mp3";
  {
    FILE* f = std::fopen(cp874Name.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }

  // Only DAT, mp3, 3pg and wmp files are kept, with case ignored, in sorted order; e.3gp, f.txt,
  // the dot-file, the x.avi folder and the file inside "sub" are left out.
  const FolderNames listed = ReadImportFolder(folder());
  EXPECT_EQ(listed.names, (QStringList{QStringLiteral("AVSEQ01.DAT"), QStringLiteral("b.Mp3"),
                                       QStringLiteral("c.3pg"), QStringLiteral("d.wmp")}));
  // The raw-byte name is reported as skipped, not listed.
  ASSERT_EQ(listed.skipped.size(), 1);

  // Seven cells: two empty, title, artist, file name, size text and full path; 1048575 bytes shows
  // 0 MB.
  const QStringList cells = ImportRowCells(folder() + QLatin1Char('/'), QStringLiteral("b.Mp3"),
                                           {QStringLiteral("b"), QStringLiteral("b")});
  EXPECT_EQ(cells, (QStringList{QString(), QString(), QStringLiteral("b"), QStringLiteral("b"),
                                QStringLiteral("b.Mp3"), QStringLiteral("0 MB"), folder() + QStringLiteral("/b.Mp3")}));
  EXPECT_EQ(ImportRowCells(folder() + QLatin1Char('/'), QStringLiteral("AVSEQ01.DAT"), {})[5], QStringLiteral("1 MB"));
  // A missing file gets empty size text rather than an error.
  EXPECT_EQ(ImportRowCells(folder() + QLatin1Char('/'), QStringLiteral("gone.mp3"), {})[5], QString());

  // A folder that is missing or is a file cannot be listed.
  for (const QString& bad : {home->file(QStringLiteral("none")), folder() + QStringLiteral("/b.Mp3")}) {
    try {
      ReadImportFolder(bad);
      ADD_FAILURE() << bad.toStdString();
    } catch (const platform::BasicError& e) {
      EXPECT_EQ(e.number(), platform::err::PathNotFound);
    }
  }
}

TEST_F(ImportListingTest, RegisteredTestMatchesStoredPathsIgnoringCaseAndKeepingApostrophes) {
  MakeEmptyLibrary();
  core::Conn().OpenFile(home->file(QStringLiteral("karaoke.mdb")));
  library::clsAlbum album;
  album.id = QStringLiteral("0001");
  album.nameAlbum = QStringLiteral("cd");
  album.pathFile = folder();
  ASSERT_TRUE(album.saveData(album.id));
  library::clsSong song;
  ASSERT_TRUE(song.saveDataAll(QStringLiteral("10001"), QStringLiteral("0001"), QStringLiteral("t"),
                               QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("-"),
                               QStringLiteral("Rock'n Roll.MP3")));
  ASSERT_TRUE(song.saveDataAll(QStringLiteral("10002"), QStringLiteral("0001"), QStringLiteral("t"),
                               QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("-"),
                               QStringLiteral("เพลง.mp3")));

  RegisteredPaths saved;
  // Loaded for the folder with a trailing slash; both stored songs are found.
  saved.Load(folder() + QLatin1Char('/'));
  EXPECT_EQ(saved.Count(), 2);
  EXPECT_TRUE(saved.IsRegistered(folder() + QStringLiteral("/rock'n roll.mp3")));
  EXPECT_TRUE(saved.IsRegistered(folder() + QStringLiteral("/เพลง.mp3")));
  // Case is ignored but the apostrophe is part of the name, and a path in another folder never
  // matches.
  EXPECT_FALSE(saved.IsRegistered(folder() + QStringLiteral("/Rockn Roll.MP3")));
  EXPECT_FALSE(saved.IsRegistered(home->file(QStringLiteral("other/เพลง.mp3"))));
}

}  // namespace
