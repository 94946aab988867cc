// The overlay's song list read at the player's start, on a library large
// enough to be read in parts on several threads: every song, in Thai title
// order, whether the library has its title keys or none yet (keys made for
// the sort, then filled aside), and whether or not the system lets the read
// start its helper threads (a thread limit runs the parts on the calling
// thread instead of ending the program).
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/NameKeyFill.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "player/search/TvSongIndex.h"
#include "player/window/PlayerFixture.h"

namespace player::test {
namespace {

class SongListReadTest : public PlayerFixture {
 protected:
  void TearDown() override {
    core::schema::NameKeyFill::Stop();
    platform::threads::RefuseStarts(false);
    PlayerFixture::TearDown();
  }
};

// One album folder of songs, every file present.
void AddAlbumOfSongs(const QString& album, const QString& folder, const QVector<QPair<QString, QString>>& titlesAndArtists) {
  ASSERT_TRUE(QDir().mkpath(folder));
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, ?2, ?3)", {album, "Album " + album, folder});
  for (int s = 0; s < titlesAndArtists.size(); ++s) {
    const QString file = QString("T%1.dat").arg(s);
    core::Conn().Execute(
        "INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) VALUES (?1, ?2, ?3, ?4, ?5, 0)",
        {QString::number(50000 + s), album, titlesAndArtists[s].first, titlesAndArtists[s].second, file});
    QFile f(folder + "/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
}

TEST_F(SongListReadTest, TitlesAndArtistsOfAnyLengthComeBackWhole) {
  // Lengths around the steps of how the read stores a cell's length.
  QVector<QPair<QString, QString>> songs;
  for (const int length : {0, 1, 127, 128, 129, 16383, 16384, 20000})
    songs.append({QString("ร").repeated(length / 2) + QString("A").repeated(length - length / 2),
                  QString("b").repeated(length)});
  AddAlbumOfSongs("7000", home->file("song/7000"), songs);
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  TvSongIndex list;
  list.Read(db);
  ASSERT_EQ(list.size(), songs.size());
  for (int i = 0; i < list.size(); ++i) {
    const TvSong song = list.song(i);
    const int s = song.id.toInt() - 50000;
    ASSERT_GE(s, 0);
    ASSERT_LT(s, songs.size());
    EXPECT_EQ(song.title, songs[s].first.toLower()) << s;
    EXPECT_EQ(song.artist, songs[s].second) << s;
    EXPECT_EQ(song.path, home->file("song/7000") + QString("/T%1.dat").arg(s));
  }
}

TEST_F(SongListReadTest, TheListIsWholeWhenItsFileCannotBeOpenedASecondTime) {
  AddAlbumOfSongs("7001", home->file("song/7001"), {{"เพลงหนึ่ง", "x"}, {"เพลงสอง", "y"}, {"Another", "z"}});
  const QString file = core::Conn().FilePath();
  platform::db::Connection db;
  db.OpenFile(file);
  // The open connection reads on; no second one can be opened by the name.
  ASSERT_TRUE(QFile::rename(file, file + ".moved"));
  TvSongIndex list;
  list.Read(db);
  ASSERT_TRUE(QFile::rename(file + ".moved", file));
  QStringList byTitle;
  for (auto rs = core::Conn().Query("SELECT name FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString().toLower();
  ASSERT_EQ(list.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.song(i).title, byTitle[i]) << i;
  EXPECT_EQ(list.FastFind("เพลง").size(), 2);
}

TEST_F(SongListReadTest, EverySongInTitleOrderWithOrWithoutKeysAndHelperThreads) {
  // 100 album folders of 100 songs: more folders and songs than one thread reads.
  constexpr int kAlbums = 100, kSongsPerAlbum = 100;
  const QStringList words{"รัก", "น้ำตา", "ใจ", "เพลง", "Love", "love", "ไม้", "ก", "Zebra", "ฝน", "ดาว"};
  {
    platform::db::Transaction tx(core::Conn());
    for (int a = 0; a < kAlbums; ++a) {
      const QString album = QString::number(1000 + a);
      const QString folder = home->file("song/" + album);
      ASSERT_TRUE(QDir().mkpath(folder));
      core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, ?2, ?3)",
                           {album, "อัลบั้ม " + album, folder});
      for (int s = 0; s < kSongsPerAlbum; ++s) {
        const int n = a * kSongsPerAlbum + s;
        const QString file = QString("S%1.dat").arg(s);
        core::Conn().Execute(
            "INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) VALUES (?1, ?2, ?3, 'x', ?4, 0)",
            {QString::number(100000 + n), album, words[n % 11] + words[(n / 11) % 11] + QString::number(n % 13), file});
        QFile f(folder + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      }
    }
    tx.Commit();
  }
  QStringList byTitle;
  for (auto rs = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString();
  ASSERT_EQ(byTitle.size(), kAlbums * kSongsPerAlbum);

  const auto read = [&](bool keys, bool threadsRefused, int* refused) {
    core::schema::NameKeyFill::Stop();
    core::Conn().Execute(keys ? "UPDATE song SET nameSortKey = thai_sort_key(name)" : "UPDATE song SET nameSortKey = NULL");
    platform::threads::RefuseStarts(threadsRefused);
    TvSongIndex list;
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    list.Read(db);
    *refused = platform::threads::RefusedStarts();
    platform::threads::RefuseStarts(false);
    return list;
  };
  int refused = 0;
  const TvSongIndex reference = read(true, false, &refused);
  ASSERT_EQ(reference.size(), byTitle.size());
  for (int i = 0; i < reference.size(); ++i) ASSERT_EQ(reference.song(i).id, byTitle[i]) << i;
  for (const bool keys : {true, false}) {
    for (const bool threadsRefused : {false, true}) {
      SCOPED_TRACE(std::string(keys ? "keys" : "no keys") + (threadsRefused ? ", threads refused" : ""));
      const TvSongIndex list = read(keys, threadsRefused, &refused);
      if (threadsRefused) {
        EXPECT_GT(refused, 0);
      }
      ASSERT_EQ(list.size(), reference.size());
      for (int i = 0; i < list.size(); ++i) ASSERT_EQ(list.searchText(i), reference.searchText(i)) << i;
      EXPECT_EQ(list.FastFind("น้ำตา"), reference.Find("น้ำตา"));
      if (keys || threadsRefused) continue;
      // The keyless read left the keys to be filled aside: all of them, right.
      core::schema::NameKeyFill::Wait();
      EXPECT_EQ(core::Conn().Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
    }
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

}  // namespace
}  // namespace player::test
