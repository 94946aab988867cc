#include <QFile>
#include <gtest/gtest.h>

#include "ImportFixture.h"
#include "library/clsSong.h"
#include "manager/transfer/ImportSongs.h"
#include "platform/fso/Fso.h"

namespace {

using namespace manager::transfer;
using tunora::test::ImportTest;

TEST(ImportValues, SizesMarksAndTargetNames) {
  EXPECT_EQ(WholeMegabytes(4718592), QStringLiteral("4"));
  EXPECT_EQ(WholeMegabytes(5767168), QStringLiteral("6"));  // 5.50 to even
  EXPECT_EQ(WholeMegabytes(524288), QStringLiteral("0"));   // 0.50 to even
  EXPECT_EQ(ShortMegabytes(12897485), QStringLiteral("12.3"));
  EXPECT_EQ(ShortMegabytes(524288), QStringLiteral("0.5"));
  EXPECT_EQ(ShortMegabytes(7340032), QStringLiteral("7"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("1500ms")), QStringLiteral("1500"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("abc")), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QString()), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("1e99")), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("-5")), QStringLiteral("0"));
  EXPECT_EQ(MarkMilliseconds(QStringLiteral("3000000000")), QStringLiteral("3000000000"));
  EXPECT_EQ(CopyTargetName(QStringLiteral(" นักร้อง "), QStringLiteral("รักเธอ"), QStringLiteral("/cd/AVSEQ01.dat")),
            QStringLiteral("นักร้อง-รักเธอ.DAT"));
  EXPECT_EQ(CopyTargetName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("/cd/x.rm")), QStringLiteral("a-b.RM"));
  EXPECT_EQ(CopyTargetName(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("/cd/x.mpeg")),
            QStringLiteral("a-b.MPEG"));
  // A path separator or ".." never leaves the album folder.
  for (const auto& [artist, title] : {std::pair{"a/b", "c"}, std::pair{"..", ".."}, std::pair{"../..", "x"}}) {
    const QString name = CopyTargetName(QString::fromUtf8(artist), QString::fromUtf8(title), QStringLiteral("y.mp3"));
    EXPECT_FALSE(name.contains(QLatin1Char('/'))) << name.toStdString();
    EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
  }
}

TEST_F(ImportTest, RegisterBatchWritesRowsInPlaceAndNamesTheOnesItCannot) {
  OpenLibrary();
  const QString folder = home->file(QStringLiteral("cd/"));
  AddAlbum(QStringLiteral("0007"), home->file(QStringLiteral("cd")));
  PutSource(QStringLiteral("four.mp3"), 4718592);
  PutSource(QStringLiteral("six.mp3"), 5767168);
  PutSource(QStringLiteral(" half.mp3 "), 524288);
  library::clsSong songs;
  {
    ImportBatch batch(songs);
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                  {QStringLiteral("สี่"), QStringLiteral("ศิลปิน"), QStringLiteral("four.mp3"),
                                   QStringLiteral("1500ms"), QStringLiteral("abc")}));
    EXPECT_FALSE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                   {QStringLiteral("gone"), QStringLiteral("x"), QStringLiteral("gone.mp3"), {}, {}}));
    batch.Commit();
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                  {QStringLiteral("หก"), QStringLiteral("ศิลปิน"), QStringLiteral("six.mp3"),
                                   QStringLiteral("1e99"), {}}));
    EXPECT_TRUE(batch.SaveSongAll(QStringLiteral("0007"), folder,
                                  {QStringLiteral("ครึ่ง"), QStringLiteral("ศิลปิน"), QStringLiteral(" half.mp3 "), {}, {}}));
    batch.Commit();
    EXPECT_EQ(batch.Written(), 3);
    EXPECT_EQ(batch.Failed(), QStringList{QStringLiteral("gone.mp3")});
  }
  EXPECT_EQ(SongRow(QStringLiteral("70001")), QStringLiteral("0007|สี่|ศิลปิน|4|-|four.mp3|1500|0|0"));
  // The vanished file took no run number.
  EXPECT_EQ(SongRow(QStringLiteral("70002")), QStringLiteral("0007|หก|ศิลปิน|6|-|six.mp3|0|0|0"));
  EXPECT_EQ(SongRow(QStringLiteral("70003")), QStringLiteral("0007|ครึ่ง|ศิลปิน|0|-| half.mp3 |0|0|0"));
  EXPECT_EQ(Count(QStringLiteral("SELECT idRun FROM runsong WHERE [group] = '0007'")), 3);
}

}  // namespace
