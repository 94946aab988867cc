// Which file a queue row plays, the count text and the picture rule.
#include <gtest/gtest.h>

#include "player/queue/QueueEntry.h"
#include "player/window/PlayerFixture.h"

namespace player::test {
namespace {

class QueueEntryTest : public PlayerFixture {};

TEST_F(QueueEntryTest, SongIdDecidesWhichAlbumsFileOfTheSameNamePlays) {
  const QString first = AddAlbum("0001", "VCD1");
  const QString second = AddAlbum("0002", "VCD2");
  AddSong("00010001", "0001", "เพลงแรก", "AVSEQ01.DAT");
  const QString wanted = AddSong("00020001", "0002", "เพลงสอง", "AVSEQ01.DAT");

  // The row of the second album's song plays the second album's file, even
  // though the name lookup alone finds the first album's song.
  EXPECT_EQ(QueueFilePath(QueueEntry({"1", "เพลงสอง", "AVSEQ01.DAT", "00020001"})), wanted);
  EXPECT_EQ(QueueFilePath(QueueEntry({"1", "เพลงแรก", "AVSEQ01.DAT", " 00010001 "})), first + "AVSEQ01.DAT");
  // Without a known id the file key is looked up by name.
  EXPECT_EQ(QueueFilePath(QueueEntry({"1", "x", "AVSEQ01.DAT", ""})), first + "AVSEQ01.DAT");
}

TEST_F(QueueEntryTest, OpenRowsAndFullPathsAndEmptyKeys) {
  EXPECT_EQ(QueueFilePath(QueueEntry({"1", "a", "open", "/tmp/x y/a.mp3", "0", "0"})), "/tmp/x y/a.mp3");
  EXPECT_EQ(QueueFilePath(QueueEntry({"1", "a", "/media/Songs/A.dat", "99999999"})), "/media/Songs/A.dat");
  EXPECT_EQ(QueueFilePath(QueueEntry({"1", "a", "", "00010001"})), "");
  EXPECT_EQ(QueueFilePath(QueueEntry()), "");
}

TEST(QueueEntryCells, MissingCellsReadEmptyAndOpenedFileRow) {
  const QueueEntry four({"1", "title", "a.dat", "0001"});
  EXPECT_EQ(four.cell(5), "");
  EXPECT_EQ(four.cell(0), "");
  EXPECT_EQ(QueueEntry::OpenedFile(3, "/music/ร้อง เพลง.mp3").cells,
            QStringList({"3", "ร้อง เพลง", "open", "/music/ร้อง เพลง.mp3", "0", "0"}));
}

TEST(QueueCount, TextForEmptyAndFullQueues) {
  EXPECT_EQ(QueueCountText(0), ": :  0  : :");
  EXPECT_EQ(QueueCountText(1), ": :  1 : :");
  EXPECT_EQ(QueueCountText(12), ": :  12 : :");
}

TEST(QueueEntryPictures, PictureEndingsCountNoPlay) {
  for (const char* name : {"a.jpg", "a.JPG", "a.gif", "a.GIF", "a.bmp", "a.BMP"}) EXPECT_TRUE(IsPictureFile(name)) << name;
  for (const char* name : {"a.dat", "a.mp3", "a.Jpg", "jpg.avi"}) EXPECT_FALSE(IsPictureFile(name)) << name;
}

}  // namespace
}  // namespace player::test
