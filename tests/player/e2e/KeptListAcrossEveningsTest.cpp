// Two evenings on one library with the real TunoraPlayer: the first start
// reads the whole library and keeps its song list in the user's cache; the
// songs sung that evening are counted in the library; the next evening's
// start takes the kept list all the same (the kept file is the same file,
// not written anew) and plays a song found in it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "EndToEnd.h"
#include "platform/db/Connection.h"
#include "platform/fso/FolderStamp.h"

namespace {

using namespace tunora::test;

// The album folders of the library, as it names them, every title key in
// (as a start that found them missing leaves it).
QStringList AlbumFoldersKeyed(const QString& db) {
  platform::db::Connection library;
  library.OpenFile(db);
  library.Execute("UPDATE song SET nameSortKey = thai_sort_key(name) WHERE nameSortKey IS NULL");
  QStringList folders;
  for (auto rows = library.Query("SELECT pathFile FROM album"); !rows.AtEnd(); rows.MoveNext())
    folders << rows.Value(0).toString();
  return folders;
}

// The kept list's file in the program folder's cache, empty while there is none.
QString KeptListFile(const QString& home) {
  const QFileInfoList files = QDir(home + "/cache/tunora").entryInfoList({"songlist-*.bin"}, QDir::Files);
  return files.size() == 1 ? files.front().filePath() : QString();
}

QByteArray Contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The note of the evening's counts beside the kept list, empty while there is none.
QByteArray CountsNoted(const QString& home) {
  const QString kept = KeptListFile(home);
  return kept.isEmpty() ? QByteArray() : Contents(QString(kept).replace(".bin", ".counted"));
}

// One evening: the player started, a song typed and sung (counted), the
// count noted beside the kept list (once the clock's grain of its commit has
// passed with nothing else writing the library), the exit menu.
void Evening(XDisplay& keys, const QString& home, const char* song) {
  const QByteArray notedBefore = CountsNoted(home);
  QProcess player;
  ASSERT_TRUE(StartPlayer(player, home));
  ASSERT_TRUE(WaitFor([&] { return keys.ShowsWindowOf(player.processId()); }, 120000))
      << "the player window did not come up";
  ASSERT_NO_FATAL_FAILURE(TypeSong(keys, song));
  const QString db = home + "/karaoke.mdb";
  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, song) == 1; }, 120000)) << song << " was not counted";
  EXPECT_TRUE(WaitFor([&] { const QByteArray noted = CountsNoted(home); return !noted.isEmpty() && noted != notedBefore; },
                      120000))
      << "the count of " << song << " was not noted beside the kept list";
  EXPECT_TRUE(QuitThroughExitMenu(keys, player, kPlayerTitle)) << "the exit menu did not end the program";
  EXPECT_EQ(player.exitCode(), 0);
}

TEST(KeptListAcrossEvenings, SongsSungKeepTheListForTheNextStart) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home), QString());
  const QString db = home + "/karaoke.mdb";
  // A list is kept only of album folders and a library file whose times have
  // settled: the ones just laid out have not yet.
  const QStringList albums = AlbumFoldersKeyed(db);
  ASSERT_FALSE(albums.isEmpty());
  for (const QString& album : albums)
    ASSERT_TRUE(WaitFor(
        [&] {
          const auto stamp = platform::FolderStamp::OfPath(QFile::encodeName(album).constData());
          return stamp && stamp->Settled();
        },
        60000))
        << album.toStdString() << " did not settle";
  // Nor of a library file written within the clock's grain of its reading.
  ASSERT_TRUE(WaitFor(
      [&] {
        struct stat file;
        return ::stat(QFile::encodeName(db).constData(), &file) == 0 &&
               platform::FolderStamp::SettledTime(file.st_mtime) && platform::FolderStamp::SettledTime(file.st_ctime);
      },
      60000))
      << "the library file did not settle";

  ASSERT_NO_FATAL_FAILURE(Evening(keys, home, "10001"));
  const QString kept = KeptListFile(home);
  ASSERT_FALSE(kept.isEmpty()) << "the first start kept no list";
  const QString counted = QString(kept).replace(".bin", ".counted");
  EXPECT_TRUE(QFileInfo::exists(counted)) << "the evening's count was not noted beside the list";
  struct stat before;
  ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &before), 0);
  const QByteArray countedBefore = Contents(counted);

  ASSERT_NO_FATAL_FAILURE(Evening(keys, home, "10002"));
  // Taken, not read in full: a full read keeps the list anew in a new file.
  struct stat after;
  ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the second start read the library in full";
  EXPECT_EQ(Contents(kept).size(), qint64(before.st_size));
  // The second evening's count moved the note on from where the first left it.
  const QByteArray countedAfter = Contents(counted);
  EXPECT_FALSE(countedAfter.isEmpty());
  EXPECT_NE(countedAfter, countedBefore);
  EXPECT_EQ(PlayCount(db, "10001"), 1);
  const QByteArray logged = LoggedText(home);
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
}

}  // namespace
