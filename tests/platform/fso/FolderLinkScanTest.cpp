// The scan of many folders for their symbolic links: each folder's links
// (dangling ones too) and identity, in the order asked, with threads or
// without them; a folder asked in other letters is found, a missing one
// reads as unread.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include "platform/basic/Threads.h"
#include "platform/fso/FolderLinkScan.h"

namespace {

TEST(FolderLinkScanTest, ListsEachFoldersLinksInTheOrderAsked) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // 100 folders: enough to be read several at a time.
  QStringList folders;
  for (int n = 0; n < 100; ++n) {
    const QString folder = root + QString("/Album %1").arg(n);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile song(folder + "/song.mp3");
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    if (n % 10 == 0) {
      ASSERT_TRUE(QFile::link("song.mp3", folder + QString("/ลิงก์ %1.mp3").arg(n)));
    }
    folders << folder;
  }
  ASSERT_TRUE(QFile::link("gone.mp3", folders[3] + "/dangling.mp3"));
  ASSERT_TRUE(QDir().mkpath(folders[3] + "/sub"));
  folders << root + "/ALBUM 7" << root + "/missing";

  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "threads refused" : "threads started");
    platform::threads::RefuseStarts(refused);
    const auto scanned = platform::FolderLinkScan::Scan(folders);
    platform::threads::RefuseStarts(false);
    ASSERT_EQ(scanned.size(), std::size_t(folders.size()));
    for (int n = 0; n < 100; ++n) {
      QStringList expected;
      if (n % 10 == 0) expected << QString("ลิงก์ %1.mp3").arg(n);
      if (n == 3) expected << "dangling.mp3";
      EXPECT_EQ(scanned[std::size_t(n)].links, expected) << n;
      EXPECT_EQ(scanned[std::size_t(n)].path, folders[n]);
    }
    // The folder in other letters is Album 7, the same folder on the disk.
    struct stat album7 {};
    ASSERT_EQ(::stat(QFile::encodeName(folders[7]).constData(), &album7), 0);
    EXPECT_EQ(scanned[100].path, folders[7]);
    EXPECT_EQ(scanned[100].device, album7.st_dev);
    EXPECT_EQ(scanned[100].inode, album7.st_ino);
    EXPECT_TRUE(scanned[101].path.isEmpty());
    EXPECT_TRUE(scanned[101].links.isEmpty());
  }
}

TEST(FolderLinkScanTest, StartsNoMoreThreadsThanTheCoresItMayRunOn) {
  // Pinned to one CPU (taskset, a container's CPU set): the folders are
  // read on the calling thread, however many cores the machine has.
  cpu_set_t before, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &one);
      break;
    }
  QTemporaryDir dir;
  QStringList folders;
  for (int n = 0; n < 100; ++n) folders << dir.path() + QString("/Album %1").arg(n);
  for (const QString& folder : folders) ASSERT_TRUE(QDir().mkpath(folder));

  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  platform::threads::RefuseStarts(true);  // counts the starts asked for
  const auto scanned = platform::FolderLinkScan::Scan(folders);
  const int asked = platform::threads::RefusedStarts();
  platform::threads::RefuseStarts(false);
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(asked, 0);
  ASSERT_EQ(scanned.size(), std::size_t(folders.size()));
  EXPECT_EQ(scanned[99].path, folders[99]);
}

}  // namespace
