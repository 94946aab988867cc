// The overlay's song list read at the player's start, on a library large
// enough to be read in parts on several threads: every song, in Thai title
// order, whether the library has its title keys or none yet (keys made for
// the sort, then filled aside), and whether or not the system lets the read
// start its helper threads (a thread limit runs the parts on the calling
// thread instead of ending the program); cut into more batches than cores;
// joined to its album whatever the letter case of the album id; read a
// short transaction at a time, so that another program's write goes
// through while the list is read; the list's room made once, as large as
// its songs' texts and no larger; read a step below the priority of the
// program that starts it, whatever that is.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "core/Conn.h"
#include "core/NameKeyFill.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/search/TvSongListRead.h"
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

TEST_F(SongListReadTest, TheListTakesTheRoomItsSongsNeedAndNoMore) {
  // Thai and Latin texts, file names in Thai, a song in the two albums of
  // one album id (listed twice), a file missing, a song without marks and
  // one with them, upper-case names lower-cased for the search.
  AddAlbumOfSongs("7100", home->file("song/ALBUM 7100"),
                  {{"เพลงรัก", "นักร้อง"}, {"Love Song", "The Band"}, {"", ""}, {"ก", "ข"}});
  const QString second = home->file("song/อัลบั้มสอง");
  ASSERT_TRUE(QDir().mkpath(second));
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('7100', 'อัลบั้ม Two', ?1)", {second});
  ASSERT_TRUE(QFile(second + "/T1.dat").open(QIODevice::WriteOnly));
  core::Conn().Execute("UPDATE song SET pathFileTo = 'เพลงไทย.dat', TimeStart = '00:01', TimeStop = '03:30' "
                       "WHERE id = '50003'");
  ASSERT_TRUE(QFile::rename(home->file("song/ALBUM 7100/T3.dat"), home->file("song/ALBUM 7100/เพลงไทย.dat")));
  ASSERT_TRUE(QFile::remove(home->file("song/ALBUM 7100/T2.dat")));
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  TvSongIndex list;
  list.Read(db);
  ASSERT_EQ(list.size(), 4);
  const TvSongIndex::Room room = list.room();
  EXPECT_EQ(room.textRoom, room.text);
  EXPECT_EQ(room.pathRoom, room.paths);
  EXPECT_EQ(list.FastFind("อัลบั้ม two$").size(), 1);
  EXPECT_EQ(list.FastFind("00:01*!*03:30*+*ก #% ข # 50003").size(), 1);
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
    // A song without a title, and one whose title is a number.
    core::Conn().Execute("UPDATE song SET name = NULL WHERE id = '100005'");
    core::Conn().Execute("UPDATE song SET name = 4321 WHERE id = '100006'");
    tx.Commit();
  }
  QStringList byTitle;
  for (auto rs = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString();
  ASSERT_EQ(byTitle.size(), kAlbums * kSongsPerAlbum);

  // Every key there, none, or those of every other song.
  enum Keys { kAll, kNone, kSome };
  const auto read = [&](Keys keys, bool threadsRefused, int* refused) {
    core::schema::NameKeyFill::Stop();
    core::Conn().Execute(keys == kNone ? "UPDATE song SET nameSortKey = NULL"
                                       : "UPDATE song SET nameSortKey = thai_sort_key(name)");
    if (keys == kSome) core::Conn().Execute("UPDATE song SET nameSortKey = NULL WHERE rowid % 2 = 0");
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
  const TvSongIndex reference = read(kAll, false, &refused);
  ASSERT_EQ(reference.size(), byTitle.size());
  for (int i = 0; i < reference.size(); ++i) ASSERT_EQ(reference.song(i).id, byTitle[i]) << i;
  for (const Keys keys : {kAll, kNone, kSome}) {
    for (const bool threadsRefused : {false, true}) {
      SCOPED_TRACE(std::string(keys == kAll ? "keys" : keys == kNone ? "no keys" : "some keys") +
                   (threadsRefused ? ", threads refused" : ""));
      const TvSongIndex list = read(keys, threadsRefused, &refused);
      if (threadsRefused) {
        EXPECT_GT(refused, 0);
      }
      ASSERT_EQ(list.size(), reference.size());
      for (int i = 0; i < list.size(); ++i) ASSERT_EQ(list.searchText(i), reference.searchText(i)) << i;
      EXPECT_EQ(list.FastFind("น้ำตา"), reference.Find("น้ำตา"));
      if (keys == kAll || threadsRefused) continue;
      // The keyless read left the keys to be filled aside: all of them, right.
      core::schema::NameKeyFill::Wait();
      EXPECT_EQ(core::Conn().Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
    }
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

// The songs as the read listed them, "id@album" each, one a line.
std::string Listed(const TvSongIndex& list, bool sorted = false) {
  QStringList listed;
  for (int i = 0; i < list.size(); ++i) listed << list.song(i).id + "@" + list.song(i).album;
  if (sorted) listed.sort();
  return listed.join('\n').toStdString();
}

TEST_F(SongListReadTest, EverySongListedWhenTheBatchesOutnumberTheCores) {
  // 40 albums of 9 songs: 360 rows, cut into batches of a few rows each, so
  // that the last round of batches finds fewer batches than cores.
  {
    platform::db::Transaction tx(core::Conn());
    for (int a = 0; a < 40; ++a) {
      QVector<QPair<QString, QString>> songs;
      for (int s = 0; s < 9; ++s) songs.append({QString("เพลง %1").arg((a * 9 + s) * 7919 % 1000), "x"});
      const QString album = QString::number(2000 + a);
      ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs(album, home->file("song/" + album), songs));
    }
    // AddAlbumOfSongs numbers the songs of every album alike: codes apart.
    core::Conn().Execute("UPDATE song SET id = id || '-' || idAlbum");
    tx.Commit();
  }
  QStringList byTitle;
  for (auto rs = core::Conn().Query(
           "SELECT s.id, a.nameAlbum FROM song s JOIN album a ON a.id = s.idAlbum ORDER BY s.name COLLATE THAI, s.id");
       !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString() + "@" + rs.Value(1).toString().toLower();
  ASSERT_EQ(byTitle.size(), 360);
  struct Cut {
    std::size_t batchRows;
    unsigned lookCores, packCores;
  };
  // 52 batches on 3 cores, 73 on 4 and 2, 360 on 8 and 7, 1 on 8.
  for (const Cut cut : {Cut{7, 3, 3}, Cut{5, 4, 2}, Cut{1, 8, 7}, Cut{2048, 8, 8}}) {
    SCOPED_TRACE(::testing::Message() << cut.batchRows << " rows a batch, " << cut.lookCores << "/"
                                      << cut.packCores << " cores");
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    TvSongIndex list;
    TvSongListRead(list, db, {cut.batchRows, cut.lookCores, cut.packCores}).Run();
    EXPECT_EQ(Listed(list), byTitle.join('\n').toStdString());
    EXPECT_EQ(list.FastFind("เพลง 1"), list.Find("เพลง 1"));
  }
}

TEST_F(SongListReadTest, SongsJoinTheirAlbumWhateverTheLetterCaseOfItsId) {
  // Album rows and song rows written by different tools: "AbC" and "abc" are
  // one album id, as the database compares it (NOCASE). An id held by two
  // album rows lists the song in each folder that holds its file.
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("AbC", home->file("song/abc"), {{"หนึ่ง", "x"}, {"สอง", "y"}, {"สาม", "z"}}));
  core::Conn().Execute("UPDATE song SET idAlbum = 'abc' WHERE id = '50000'");
  core::Conn().Execute("UPDATE song SET idAlbum = 'ABC' WHERE id = '50001'");
  core::Conn().Execute("UPDATE song SET id = 'c' || id");
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("Dx", home->file("song/dx1"), {{"Dance", "x"}}));
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("dX", home->file("song/dx2"), {}));
  ASSERT_TRUE(QFile(home->file("song/dx2/T0.dat")).open(QIODevice::WriteOnly));
  core::Conn().Execute("UPDATE song SET idAlbum = 'DX' WHERE idAlbum = 'Dx'");
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  for (const std::size_t batchRows : {std::size_t(1), std::size_t(2048)}) {
    TvSongIndex list;
    TvSongListRead(list, db, {batchRows, 2, 2}).Run();
    EXPECT_EQ(Listed(list, true), "50000@album dx\n50000@album dx\nc50000@album abc\nc50001@album abc\nc50002@album abc")
        << batchRows;
  }
}

// Another program's write: the stock sqlite3 shell, waiting up to 3 s for
// the lock as a program with a busy timeout does. "" when it went through.
QString ShellWrite(const QString& file, const QString& sql) {
  const QString shell = QStandardPaths::findExecutable("sqlite3");
  if (shell.isEmpty()) return "no sqlite3 shell installed";
  QProcess p;
  p.start(shell, {"-bail", "-cmd", ".timeout 3000", file, sql});
  if (!p.waitForFinished(60000)) return "sqlite3 did not finish";
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  if (p.exitCode() != 0 || !err.isEmpty()) return "failed: " + err;
  return "";
}

TEST_F(SongListReadTest, AnotherProgramWritesWhileTheListIsRead) {
  // 40 songs, a dozen of them titled alike: more than one read transaction
  // copies out, whose last key the next one goes on from.
  QVector<QPair<QString, QString>> songs;
  for (int s = 0; s < 40; ++s) songs.append({s % 3 == 0 ? QString("ซ้ำกัน") : QString("เพลง %1").arg(s * 7 % 40), "x"});
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("8000", home->file("song/8000"), songs));
  QStringList byTitle;
  for (auto rs = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString() + "@album 8000";
  const QString file = core::Conn().FilePath();
  for (const bool keys : {true, false}) {
    SCOPED_TRACE(keys ? "keys" : "no keys");
    core::schema::NameKeyFill::Stop();
    core::Conn().Execute(keys ? "UPDATE song SET nameSortKey = thai_sort_key(name)" : "UPDATE song SET nameSortKey = NULL");
    core::Conn().Execute("UPDATE song SET vote = 0");
    int chunks = 0, writes = 0;
    QStringList failed;
    // After every other transaction of the read, a write, waited for.
    const auto write = [&] {
      if (chunks++ % 2 != 0) return;
      const QString why = ShellWrite(file, "UPDATE song SET vote = vote + 1 WHERE id = '50001';");
      if (why.isEmpty())
        ++writes;
      else
        failed << why;
    };
    platform::db::Connection db;
    db.OpenFile(file);
    TvSongIndex list;
    TvSongListRead(list, db, {4, 2, 2, 5, write}).Run();
    EXPECT_EQ(failed.join("; ").toStdString(), "");
    EXPECT_GE(writes, 4);
    EXPECT_EQ(core::Conn().Scalar("SELECT vote FROM song WHERE id = '50001'").toInt(), writes);
    EXPECT_EQ(Listed(list), byTitle.join('\n').toStdString());
  }
}

TEST_F(SongListReadTest, AReadOnlyLibraryWithoutTitleKeysIsListedInTitleOrder) {
  // A library another tool left without the trigger that keeps the keys
  // true, on a file the player may not write: every key is made for the
  // sort, a few rows a transaction.
  QVector<QPair<QString, QString>> songs;
  for (int s = 0; s < 23; ++s) songs.append({s % 4 == 0 ? QString("ซ้ำกัน") : QString("Song %1").arg(s * 5 % 23), "x"});
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("8100", home->file("song/8100"), songs));
  core::Conn().Execute("DROP TRIGGER song_name_sort_key_stale");
  core::Conn().Execute("UPDATE song SET nameSortKey = x'00'");  // untrusted without the trigger
  QStringList byTitle;
  for (auto rs = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString() + "@album 8100";
  const QString file = core::Conn().FilePath();
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  platform::db::Connection db;
  db.OpenFile(file);
  ASSERT_TRUE(db.IsReadOnly());
  TvSongIndex list;
  int chunks = 0;
  TvSongListRead(list, db, {4, 2, 2, 5, [&] { ++chunks; }}).Run();
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_GE(chunks, 5);  // 23 rows, 5 a transaction
  EXPECT_EQ(Listed(list), byTitle.join('\n').toStdString());
}

TEST_F(SongListReadTest, KeysOfEveryTypeOrMissingListInTheOrderOfTheKeyColumn) {
  // Keys another tool wrote: numbers, text, blobs right and wrong, some
  // missing, many alike, codes alike but for their letter case. The stored
  // keys order the list as SQLite orders the column, the missing ones made
  // from the titles; ties go by code without regard to case, then as added.
  QVector<QPair<QString, QString>> songs;
  for (int s = 0; s < 48; ++s) songs.append({QString("เพลง %1").arg(s % 7), "x"});
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("8200", home->file("song/8200"), songs));
  core::Conn().Execute("UPDATE song SET id = CASE rowid % 3 WHEN 0 THEN 'K' || (rowid % 5) WHEN 1 THEN 'k' || (rowid % 5) "
                       "ELSE id END");
  core::Conn().Execute("UPDATE song SET name = NULL WHERE rowid % 16 = 0");  // a missing title: an empty key
  const auto writeKeys = [] {
    // Every read fills the keys it found missing aside: stopped, written again.
    core::schema::NameKeyFill::Stop();
    core::Conn().Execute(
        "UPDATE song SET nameSortKey = CASE rowid % 8 WHEN 0 THEN NULL WHEN 1 THEN rowid % 3 WHEN 2 THEN 2.5 "
        "WHEN 3 THEN 'text ' || (rowid % 2) WHEN 4 THEN x'00' WHEN 5 THEN x'' ELSE thai_sort_key(name) END");
  };
  writeKeys();
  QStringList byKey;
  for (auto rs = core::Conn().Query(
           "SELECT id FROM song ORDER BY coalesce(nameSortKey, thai_sort_key(name), x''), id, rowid");
       !rs.AtEnd(); rs.MoveNext())
    byKey << rs.Value(0).toString() + "@album 8200";
  ASSERT_EQ(byKey.size(), songs.size());
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  for (const std::size_t batchRows : {std::size_t(1), std::size_t(5), std::size_t(2048)}) {
    writeKeys();
    TvSongIndex list;
    TvSongListRead(list, db, {batchRows, 2, 3, 7}).Run();
    EXPECT_EQ(Listed(list), byKey.join('\n').toStdString()) << batchRows << " rows a batch";
  }
}

TEST_F(SongListReadTest, TitleOrderHoldsWhenTheKeylessWorkIsCutIntoPartsOfAFewSongs) {
  // The keys a library lacks are made a part at a time and the title order
  // sorted in parts merged afterwards: parts of a few songs, so that every
  // part after the first is made and merged, whatever the machine's cores.
  QVector<QPair<QString, QString>> songs;
  const QStringList words{"รัก", "น้ำตา", "ใจ", "เพลง", "Love", "love", "ไม้", "ก", "Zebra", "ฝน", "ดาว"};
  for (int s = 0; s < 97; ++s) songs.append({words[s * 7 % 11] + words[s * 3 % 11] + QString::number(s % 5), "x"});
  ASSERT_NO_FATAL_FAILURE(AddAlbumOfSongs("8300", home->file("song/8300"), songs));
  QStringList byTitle;
  for (auto rs = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd(); rs.MoveNext())
    byTitle << rs.Value(0).toString() + "@album 8300";
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  const struct {
    const char* keys;  // the songs whose stored keys are taken away
    std::size_t keyPartRows, sortPartRows;
    unsigned packCores;
  } cuts[] = {
      {"rowid > 0", 3, 4, 3},      {"rowid > 0", 1, 2, 8},  {"rowid % 2 = 0", 5, 7, 2},
      {"rowid % 3 <> 0", 7, 1, 5}, {"rowid > 0", 96, 48, 2}, {"rowid > 0", 32768, 8192, 8},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(::testing::Message() << cut.keys << " missing, keys " << cut.keyPartRows << " at once, sorted "
                                      << cut.sortPartRows << " a part on " << cut.packCores << " cores");
    core::schema::NameKeyFill::Stop();
    core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
    core::Conn().Execute(QStringLiteral("UPDATE song SET nameSortKey = NULL WHERE ") + cut.keys);
    TvSongIndex list;
    TvSongListRead(list, db, {4, 2, cut.packCores, 9, {}, cut.keyPartRows, cut.sortPartRows}).Run();
    EXPECT_EQ(Listed(list), byTitle.join('\n').toStdString());
  }
}

TEST_F(SongListReadTest, ASongIsListedWhenItsStoredFileNameFindsAFile) {
  // The file cell as tools and hands leave it: spaces around the name, the
  // name in another letter case, a path below the album folder, Thai, a
  // letter the Thai code page lacks. A song is listed exactly when its
  // trimmed name finds a file, as a lookup of the whole path finds it, and
  // then plays from its album folder and that trimmed name.
  const QString folder = home->file("song/cells");
  ASSERT_TRUE(QDir().mkpath(folder + "/sub"));
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('c1', 'Cells', ?1)", {folder});
  for (const char* made : {"T0.dat", "T1.dat", "T2.dat", "sub/T3.dat", "เพลง 4.dat", "T5.dat", "café.dat"})
    ASSERT_TRUE(QFile(folder + "/" + QString::fromUtf8(made)).open(QIODevice::WriteOnly));
  ASSERT_TRUE(QDir().mkpath(folder + "/T6.dat"));
  const struct {
    const char* id;
    const char* cell;
    bool listed;
  } cases[] = {
      {"s0", "T0.dat", true},       {"s1", " T1.dat\t", true},   {"s2", "t2.DAT", true},
      {"s3", "sub/T3.dat", true},   {"s4", "  เพลง 4.dat ", true}, {"s5", "T5.dat.", false},
      {"s6", "T6.dat", false},      {"s7", "gone.dat", false},    {"s8", " \t ", false},
      {"s9", "..", false},          {"sa", "เพลง 4.DAT", true},    {"sb", "sub\\T3.dat", false},
      {"sc", " café.dat", true},
  };
  for (const auto& c : cases)
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, pathFileTo, vote) VALUES (?1, 'c1', ?1, ?2, 0)",
                         {QString(c.id), QString::fromUtf8(c.cell)});
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  TvSongIndex list;
  TvSongListRead(list, db, {2, 2, 2}).Run();
  QHash<QString, QString> listed;  // id -> path
  for (int i = 0; i < list.size(); ++i)
    if (list.song(i).path.startsWith(folder + "/")) listed.insert(list.song(i).id, list.song(i).path);
  for (const auto& c : cases) {
    EXPECT_EQ(listed.contains(c.id), c.listed) << c.id << " \"" << c.cell << "\"";
    if (c.listed) {
      EXPECT_EQ(listed.value(c.id), folder + "/" + QString::fromUtf8(c.cell).trimmed()) << c.id;
    }
  }
}

TEST_F(SongListReadTest, TheReadUsesTheCoresTheProgramMayRunOn) {
  // Pinned to 2 CPUs (taskset, a container's CPU set), as on a 2-core
  // machine: the read cuts its work for 2 cores, not for the machine's.
  cpu_set_t before, two;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  if (CPU_COUNT(&before) < 3) GTEST_SKIP() << "fewer than 3 CPUs to choose from";
  CPU_ZERO(&two);
  for (int c = 0, taken = 0; taken < 2; ++c)
    if (CPU_ISSET(c, &before)) {
      CPU_SET(c, &two);
      ++taken;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
  const TvSongListRead::Shape shape = TvSongListRead::DefaultShape();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(shape.lookCores, 2u);
  EXPECT_EQ(shape.packCores, 2u);
  EXPECT_EQ(TvSongListRead::DefaultShape().packCores, std::min(unsigned(CPU_COUNT(&before)), 8u));
}

// The niceness of each thread of this process named `name` (the 19th field
// of its stat line, after the name in brackets).
QList<int> NicenessOfThreadsNamed(const QByteArray& name) {
  QList<int> found;
  for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm("/proc/self/task/" + task + "/comm"), stat("/proc/self/task/" + task + "/stat");
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name || !stat.open(QIODevice::ReadOnly))
      continue;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 16) found << fields[16].toInt();
  }
  return found;
}

// The niceness of the threads of the song list's read, once they are as
// wanted (polled for up to a minute).
template <typename Wanted>
QList<int> WaitForThreads(Wanted wanted) {
  QList<int> threads = NicenessOfThreadsNamed("song list");
  for (int polls = 0; !wanted(threads) && polls < 60000; ++polls) {
    QThread::msleep(1);
    threads = NicenessOfThreadsNamed("song list");
  }
  return threads;
}

TEST_F(SongListReadTest, TheReadRunsAStepBelowThePriorityOfTheProgramThatStartsIt) {
  // A player started at a raised priority (nice -10, as root), at its
  // usual one, lowered, and at the lowest: the read's thread (and every
  // thread it starts) runs one step below it, and never under the lowest.
  AddAlbumOfSongs("7300", home->file("song/7300"), {{"เพลงหนึ่ง", "นักร้อง"}});
  struct Case {
    int program, read;
  };
  QList<Case> cases{{0, 1}, {6, 7}, {19, 19}};
  if (geteuid() == 0) cases.prepend({-10, -9});
  for (const Case& c : cases) {
    ASSERT_TRUE(WaitForThreads([](const QList<int>& t) { return t.isEmpty(); }).isEmpty()) << "a read still runs";
    TvSongIndexLoad::HoldReads(true);
    // The program's thread that starts the read, at the program's priority.
    std::thread program([&] {
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), c.program);
      TvSongIndexLoad::Start(core::Conn().FilePath());
    });
    program.join();
    const QList<int> read = WaitForThreads([](const QList<int>& t) { return !t.isEmpty(); });
    TvSongIndexLoad::HoldReads(false);
    TvSongIndex list;
    ASSERT_TRUE(TvSongIndexLoad::Take(core::Conn().FilePath(), list));
    EXPECT_EQ(list.size(), 1);
    ASSERT_FALSE(read.isEmpty()) << "program at " << c.program;
    for (const int nice : read) EXPECT_EQ(nice, c.read) << "program at " << c.program;
  }
}

}  // namespace
}  // namespace player::test
