// The song list kept between starts: a start on a library whose file and
// album folders have not changed takes the list the last start read, song
// for song; whatever another program, a hand or a tool changes in the
// library file or in an album folder shows at the next start, which reads
// only what the library's change log and the folders name when it can, and
// the library in full when it cannot; a snapshot cut short, garbled, or
// left half-written by a killed start, a cache that cannot be written and a
// library in write-ahead-log mode never cost the list a song.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>

#include "core/Conn.h"
#include "core/NameKeyFill.h"
#include "library/PlayCountQueue.h"
#include "platform/db/Connection.h"
#include "platform/fso/FolderStamp.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListRead.h"
#include "player/search/TvSongListSnapshot.h"
#include "player/window/PlayerFixture.h"
#include "support/OtherProgram.h"

namespace player::test {
namespace {

class SongListSnapshotTest : public PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    // The folders made here are seconds old: a list is kept only of folders
    // whose times have settled past the system's grain.
    platform::FolderStamp::SetClockAheadForTests(60);
  }
  void TearDown() override {
    platform::FolderStamp::SetClockAheadForTests(0);
    core::schema::NameKeyFill::Stop();
    PlayerFixture::TearDown();
  }

  // Two albums of songs in folders of their own (one of them named with a
  // closing "/", whose songs the list keeps as text), a song whose file is
  // missing, Thai titles; every title key in.
  void MakeLibrary() {
    folder = home->file("song/A1");
    ASSERT_TRUE(QDir().mkpath(folder));
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A1', 'อัลบั้ม หนึ่ง', ?1)", {folder});
    const char* titles[] = {"รักเธอ", "Song B", "เพลง ค", "ใจเดียว", "Zebra"};
    for (int s = 0; s < 5; ++s) {
      const QString file = QString("T%1.dat").arg(s);
      core::Conn().Execute(
          "INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote, timeStart, timeStop) "
          "VALUES (?1, 'A1', ?2, 'นักร้อง', ?3, 0, '1', '2')",
          {QString::number(1000 + s), QString::fromUtf8(titles[s]), file});
      if (s != 4) {
        ASSERT_TRUE(QFile(folder + "/" + file).open(QIODevice::WriteOnly));
      }
    }
    AddAlbum("A2", "Second");
    AddSong("2000", "A2", "เพลงที่สอง", "two.dat");
    AddSong("2001", "A2", "Another", "three.dat");
    // An album whose folder is missing, and one whose folder the disk keeps
    // in other letters than the library.
    const QString song = "INSERT INTO song (id, idAlbum, name, pathFileTo, vote) VALUES (?1, ?2, ?1, ?3, 0)";
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A3', 'Gone', ?1)", {home->file("song/Gone")});
    core::Conn().Execute(song, {"3000", "A3", "g.dat"});
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A4', 'Cased', ?1)", {home->file("song/CASED")});
    core::Conn().Execute(song, {"4000", "A4", "c.dat"});
    ASSERT_TRUE(QDir().mkpath(home->file("song/cased")));
    ASSERT_TRUE(QFile(home->file("song/cased/c.dat")).open(QIODevice::WriteOnly));
    core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
  }

  // The list as a start reads it (the snapshot taken when it holds).
  TvSongIndex StartRead() {
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    TvSongIndex list;
    list.Read(db);
    return list;
  }
  // The list read in full, every song and folder.
  TvSongIndex FullRead() {
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    TvSongIndex list;
    TvSongListRead(list, db).Run();
    return list;
  }
  // Whether the snapshot holds for the library as it is now (as kept, or
  // brought up to date), into `list`.
  bool SnapshotHolds(TvSongIndex* list = nullptr) { return HowStarted(list) != Started::ReadInFull; }
  enum class Started { ReadInFull, AsKept, BroughtUpToDate };
  Started HowStarted(TvSongIndex* list = nullptr) {
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    TvSongIndex taken;
    TvSongListSnapshot snapshot(db);
    if (!snapshot.Load(list ? *list : taken)) return Started::ReadInFull;
    return snapshot.BroughtUpToDate() ? Started::BroughtUpToDate : Started::AsKept;
  }
  // A commit by another program, as a database browser or a script makes it.
  void OtherProgramCommits(const QString& sql, const QString& journal = "") {
    tunora::test::OtherProgram other(core::Conn().FilePath(), journal);
    other.StartCommit(sql);
    for (const auto& outcome : other.Finish()) ASSERT_TRUE(outcome.committed) << outcome.said.toStdString();
  }
  // A song played: its count written by the player's count writer.
  void Played(const QString& song) {
    library::PlayCountQueue::Count(core::Conn(), song);
    ASSERT_TRUE(library::PlayCountQueue::WaitWritten(120000)) << "the count was not written";
  }
  int Votes(const QString& song) {
    return core::Conn().Scalar("SELECT vote FROM song WHERE id = ?1", {song}).toInt();
  }
  QString SnapshotFile() {
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    return TvSongListSnapshot(db).SnapshotFile();
  }

  QString folder;
};

// Every song of the list as the overlay uses it, with its search text.
std::string Songs(const TvSongIndex& list) {
  QStringList songs;
  for (int i = 0; i < list.size(); ++i) {
    const TvSong s = list.song(i);
    songs << QStringList{s.id, s.title, s.artist, s.album, s.path, s.timeStart, s.timeStop, list.searchText(i)}.join('|');
  }
  return songs.join('\n').toStdString();
}

TEST_F(SongListSnapshotTest, AStartOnAnUnchangedLibraryTakesTheListSongForSong) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const TvSongIndex first = StartRead();
  ASSERT_EQ(first.size(), 7);  // the songs without their files are not listed
  EXPECT_TRUE(QFileInfo(SnapshotFile()).isFile());
  TvSongIndex kept;
  ASSERT_TRUE(SnapshotHolds(&kept));
  const TvSongIndex full = FullRead();
  EXPECT_EQ(Songs(kept), Songs(full));
  for (const char* text : {"10", "เพลง", "second", "@", "two.dat", "นักร้อง # 100"}) {
    const QString typed = QString::fromUtf8(text);
    EXPECT_EQ(kept.FastFind(typed), full.Find(typed)) << text;
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(SongListSnapshotTest, WhateverChangesTheLibraryOrAFolderShowsAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const QString library = core::Conn().FilePath();
  const auto shell = [&](const QString& sql, const QString& journal = "") {
    tunora::test::OtherProgram other(library, journal);
    other.StartCommit(sql);
    for (const auto& outcome : other.Finish()) ASSERT_TRUE(outcome.committed) << outcome.said.toStdString();
  };
  const struct {
    const char* change;
    std::function<void()> make;
    const char* seen;  // a text the list must (or, after "!", must not) hold
  } cases[] = {
      {"a title changed by another program", [&] { shell("UPDATE song SET name = 'ชื่อใหม่' WHERE id = '1001';"); },
       "ชื่อใหม่"},
      {"an artist changed by a program keeping its journal in memory",
       [&] { shell("UPDATE song SET namesong = 'ศิลปินใหม่' WHERE id = '1003';", "memory"); }, "ศิลปินใหม่"},
      {"a song's file removed", [&] { ASSERT_TRUE(QFile::remove(folder + "/T0.dat")); }, "!1000@"},
      {"a missing file put in place", [&] { ASSERT_TRUE(QFile(folder + "/T4.dat").open(QIODevice::WriteOnly)); },
       "1004@"},
      {"a file renamed in letter case only",
       [&] { ASSERT_TRUE(QFile::rename(folder + "/T1.dat", folder + "/t1.DAT")); }, "1001@"},
      {"the album folder made anew with the same files",
       [&] {
         ASSERT_TRUE(QDir().rename(folder, folder + "-old"));
         ASSERT_TRUE(QDir().mkpath(folder));
         for (const QString& name : QDir(folder + "-old").entryList(QDir::Files))
           ASSERT_TRUE(QFile::copy(folder + "-old/" + name, folder + "/" + name));
         // One song's file left behind.
         ASSERT_TRUE(QFile::remove(folder + "/T2.dat"));
       },
       "!1002@"},
      {"the missing album folder made, in other letters",
       [&] {
         ASSERT_TRUE(QDir().mkpath(home->file("song/gone")));
         ASSERT_TRUE(QFile(home->file("song/gone/g.dat")).open(QIODevice::WriteOnly));
       },
       "3000@"},
      {"a folder in the library's own letters made beside the one in others",
       [&] { ASSERT_TRUE(QDir().mkpath(home->file("song/CASED"))); }, "!4000@"},
      {"an album moved to another folder by the manager",
       [&] {
         core::Conn().Execute("UPDATE album SET pathFile = ?1 WHERE id = 'A1'", {folder + "-old"});
       },
       "1002@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    StartRead();
    ASSERT_TRUE(SnapshotHolds()) << "kept before the change";
    ASSERT_NO_FATAL_FAILURE(c.make());
    core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name) WHERE nameSortKey IS NULL");
    EXPECT_NE(HowStarted(), Started::AsKept);
    const TvSongIndex started = StartRead();
    EXPECT_EQ(Songs(started), Songs(FullRead()));
    const bool held = QString::fromStdString(Songs(started)).contains(QString::fromUtf8(c.seen).remove(0, c.seen[0] == '!'));
    EXPECT_EQ(held, c.seen[0] != '!') << Songs(started);
  }
}

// Libraries from Windows name their album folders in other letters than the
// disk, often right under the library's own folder, whose times its lock
// and journal files move at every start and commit: what the list answers
// from there (each lookup without regard to case) is asked again at the
// next start, and only a name the lookups would now answer otherwise sends
// the start to the full read.
TEST_F(SongListSnapshotTest, AnAlbumFolderInOtherLettersBesideTheLibraryKeepsTheListThroughItsCommits) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const QString own = QFileInfo(core::Conn().FilePath()).absolutePath();
  ASSERT_TRUE(QDir().mkpath(own + "/song/Up"));
  ASSERT_FALSE(QFileInfo::exists(own + "/SONG"));
  ASSERT_TRUE(QFile(own + "/song/Up/u.dat").open(QIODevice::WriteOnly));
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A6', 'Upper', ?1)", {own + "/SONG/Up"});
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, pathFileTo, vote) VALUES ('6000', 'A6', 'Up', 'u.dat', 0)");
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
  const auto holds = [](const TvSongIndex& list, const char* text) {
    return QString::fromStdString(Songs(list)).contains(QString::fromUtf8(text));
  };
  ASSERT_TRUE(holds(StartRead(), "6000@"));
  ASSERT_EQ(HowStarted(), Started::AsKept);

  // A title changed by another program (its journal made and removed beside
  // the library), and a file made and removed there as our lock file is.
  ASSERT_NO_FATAL_FAILURE(OtherProgramCommits("UPDATE song SET name = 'ชื่อใหม่' WHERE id = '1001';"));
  ASSERT_TRUE(QFile(own + "/karaoke.mdb.lock").open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::remove(own + "/karaoke.mdb.lock"));
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name) WHERE nameSortKey IS NULL");
  EXPECT_EQ(HowStarted(), Started::BroughtUpToDate);
  const TvSongIndex after = StartRead();
  EXPECT_EQ(Songs(after), Songs(FullRead()));
  EXPECT_TRUE(holds(after, "ชื่อใหม่") && holds(after, "6000@")) << Songs(after);
  EXPECT_EQ(HowStarted(), Started::AsKept);

  // The library's own spelling made beside the other: the lookups now
  // answer otherwise, and the album's songs are missing.
  ASSERT_TRUE(QDir().mkpath(own + "/SONG"));
  EXPECT_EQ(HowStarted(), Started::ReadInFull);
  const TvSongIndex made = StartRead();
  EXPECT_EQ(Songs(made), Songs(FullRead()));
  EXPECT_FALSE(holds(made, "6000@")) << Songs(made);
  // And taken away again: found as before.
  ASSERT_TRUE(QDir().rmdir(own + "/SONG"));
  EXPECT_EQ(HowStarted(), Started::ReadInFull);
  EXPECT_TRUE(holds(StartRead(), "6000@"));
}

// A few changes by any program (songs added, retitled or removed, an album
// renamed or given a second row, files added to or taken from album
// folders) are read alone: the list the start brings up to date is the one
// a full read gives, song for song, and its search answers as the full
// read's; the next start takes it as kept. What the change log cannot
// answer for is read in full.
TEST_F(SongListSnapshotTest, AFewChangesAreReadAloneAndTheListIsTheFullReadsOwn) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  // An album id of two rows, each folder holding the song's file: listed twice.
  const QString twice1 = home->file("song/Twice1"), twice2 = home->file("song/Twice2");
  for (const QString& f : {twice1, twice2}) {
    ASSERT_TRUE(QDir().mkpath(f));
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A5', 'สองแถว', ?1)", {f});
  }
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) "
                       "VALUES ('5000', 'a5', 'Twice', 'x', 'm.dat', 0)");
  ASSERT_TRUE(QFile(twice1 + "/m.dat").open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile(twice2 + "/m.dat").open(QIODevice::WriteOnly));
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
  const QString library = core::Conn().FilePath();
  const auto shell = [&](const QString& sql) {
    tunora::test::OtherProgram other(library, "");
    other.StartCommit(sql);
    for (const auto& outcome : other.Finish()) ASSERT_TRUE(outcome.committed) << outcome.said.toStdString();
  };
  const auto touch = [](const QString& file) { ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)); };
  const struct {
    const char* change;
    std::function<void()> make;
    Started started;
    const char* seen;  // a text the list must (or, after "!", must not) hold
  } cases[] = {
      {"a song added by another program with its file, no title key",
       [&] {
         shell("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) "
               "VALUES ('1005', 'A1', 'กลางคืน', 'ใคร', 'T5.dat', 0);");
         touch(folder + "/T5.dat");
       },
       Started::BroughtUpToDate, "1005@"},
      {"a title changed by another program to one that sorts first",
       [&] { shell("UPDATE song SET name = 'AAA first' WHERE id = '1002';"); }, Started::BroughtUpToDate,
       "aaa first"},
      {"a title changed to one that sorts last, and an artist in letter case only",
       [&] { shell("UPDATE song SET name = 'ๅๅ last', namesong = 'UPPER' WHERE id = '2000';"); },
       Started::BroughtUpToDate, "ๅๅ last"},
      {"a song removed by another program", [&] { shell("DELETE FROM song WHERE id = '1003';"); },
       Started::BroughtUpToDate, "!1003@"},
      {"an album renamed in the manager",
       [&] { core::Conn().Execute("UPDATE album SET nameAlbum = 'ชื่ออัลบั้มใหม่' WHERE id = 'A1'"); },
       Started::BroughtUpToDate, "ชื่ออัลบั้มใหม่"},
      {"a song's file taken from the second folder of an album of two rows",
       [&] { ASSERT_TRUE(QFile::remove(twice2 + "/m.dat")); }, Started::BroughtUpToDate, "!twice2"},
      {"a song of the album kept as text retitled", [&] { shell("UPDATE song SET name = 'เปลี่ยน' WHERE id = '2001';"); },
       Started::BroughtUpToDate, "เปลี่ยน"},
      {"a second album row for an id, its folder holding the file",
       [&] {
         // Not among the folders where the library's spelling was looked up
         // without regard to case (a new folder there could be the one missing).
         const QString third = home->file("other/Twice3");
         ASSERT_TRUE(QDir().mkpath(third));
         touch(third + "/m.dat");
         shell(QString("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A5', 'ที่สาม', '%1');").arg(third));
       },
       Started::BroughtUpToDate, "ที่สาม"},
      {"every artist of an album changed in one statement",
       [&] { shell("UPDATE song SET namesong = 'วงใหม่' WHERE idAlbum = 'A1';"); }, Started::BroughtUpToDate,
       "วงใหม่"},
      {"play counts alone, set by another program", [&] { shell("UPDATE song SET vote = vote + 7;"); },
       Started::BroughtUpToDate, "1000@"},
      {"the rows renumbered by VACUUM", [&] { shell("DELETE FROM song WHERE id = '1000'; VACUUM;"); },
       Started::ReadInFull, "!1000@"},
      {"more changes than the log keeps",
       [&] {
         shell("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 20001) "
               "INSERT INTO song (id, idAlbum, name, pathFileTo, vote) SELECT 'x' || k, 'none', 'x', 'x', 0 FROM n; "
               "DELETE FROM song WHERE idAlbum = 'none';");
       },
       Started::ReadInFull, "1005@"},
      {"the log's trigger dropped by another program", [&] { shell("DROP TRIGGER song_change_song_update;"); },
       Started::ReadInFull, "1005@"},
      {"the missing album folder made, in other letters",
       [&] {
         ASSERT_TRUE(QDir().mkpath(home->file("song/gone")));
         touch(home->file("song/gone/g.dat"));
       },
       Started::ReadInFull, "3000@"},
  };
  const char* typed[] = {"1", "10", "เพลง", "@", "m.dat", "twice", "a1", "วง", " # 100", "*+*"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    StartRead();
    core::schema::NameKeyFill::Wait();
    ASSERT_EQ(HowStarted(), Started::AsKept) << "kept before the change";
    ASSERT_NO_FATAL_FAILURE(c.make());
    TvSongIndex started;
    const Started how = HowStarted(&started);
    EXPECT_EQ(how, c.started);
    if (how == Started::ReadInFull) started = StartRead();
    core::schema::NameKeyFill::Wait();
    const TvSongIndex full = FullRead();
    EXPECT_EQ(Songs(started), Songs(full));
    for (const char* text : typed) EXPECT_EQ(started.FastFind(QString::fromUtf8(text)), full.Find(QString::fromUtf8(text))) << text;
    const bool held = QString::fromStdString(Songs(started)).contains(QString::fromUtf8(c.seen).remove(0, c.seen[0] == '!'));
    EXPECT_EQ(held, c.seen[0] != '!') << Songs(started);
    if (c.started == Started::BroughtUpToDate) {
      // Kept anew: the next start takes it as it is (once the made keys are in).
      TvSongIndex next;
      const Started again = HowStarted(&next);
      EXPECT_NE(again, Started::ReadInFull);
      EXPECT_EQ(Songs(next), Songs(full));
    }
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

// Rounds of changes spread over a list of many songs (songs removed,
// added with their files, retitled to other places in the list, some of an
// album whose songs the list keeps as text): each start brings the kept
// list up to date as the full read has it, song for song and search for
// search, whether the list shrinks or grows before each place.
TEST_F(SongListSnapshotTest, ChangesAllOverALongListAreBroughtUpToDateAsTheFullReadHasThem) {
  const QStringList words{"รัก", "ลม", "หนาว", "เธอ", "ใจ", "love", "Night", "rain", "a", "Z", "99", "น้ำตา"};
  QRandomGenerator random(7);
  const auto title = [&] { return words[random.bounded(words.size())] + " " + words[random.bounded(words.size())]; };
  // Two albums in folders of their own, and one whose songs are kept as text.
  const QStringList albums{"P1", "P2", "P3"};
  QStringList folders;
  for (int a = 0; a < 2; ++a) {
    folders << home->file(QString("song/P%1").arg(a + 1));
    ASSERT_TRUE(QDir().mkpath(folders.back()));
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, ?2, ?3)",
                         {albums[a], QString("อัลบั้ม %1").arg(a), folders.back()});
  }
  folders << AddAlbum("P3", "Slash");
  // That album's folder holds the files of the songs it gets later (a
  // change to it is read in full).
  for (int n = 0; n < 1000; ++n)
    ASSERT_TRUE(QFile(QDir(folders[2]).filePath(QString("s%1.dat").arg(n))).open(QIODevice::WriteOnly));
  int next = 0;
  const auto add = [&](int count) {
    for (int n = 0; n < count; ++n, ++next) {
      const int a = random.bounded(3);
      const QString file = QString("s%1.dat").arg(next);
      core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote) VALUES (?1, ?2, ?3, ?4, ?5, 0)",
                           {QString::number(20000 + next), albums[a], title(), title(), file});
      if (a != 2) {
        ASSERT_TRUE(QFile(QDir(folders[a]).filePath(file)).open(QIODevice::WriteOnly));
      }
    }
  };
  ASSERT_NO_FATAL_FAILURE(add(700));
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    // The list kept, with the keys the last start made filled in.
    StartRead();
    core::schema::NameKeyFill::Wait();
    ASSERT_EQ(HowStarted(), Started::AsKept) << "kept before the change";
    for (int k = 0; k < 1 + random.bounded(12); ++k)
      core::Conn().Execute("DELETE FROM song WHERE rowid = (SELECT rowid FROM song ORDER BY rowid LIMIT 1 OFFSET ?1)",
                           {random.bounded(600)});
    for (int k = 0; k < 1 + random.bounded(12); ++k)
      core::Conn().Execute("UPDATE song SET name = ?1 WHERE rowid = (SELECT rowid FROM song ORDER BY rowid LIMIT 1 OFFSET ?2)",
                           {title(), random.bounded(600)});
    ASSERT_NO_FATAL_FAILURE(add(random.bounded(round % 2 ? 40 : 3)));
    TvSongIndex started;
    ASSERT_EQ(HowStarted(&started), Started::BroughtUpToDate);
    core::schema::NameKeyFill::Wait();
    const TvSongIndex full = FullRead();
    ASSERT_EQ(Songs(started), Songs(full));
    for (const char* text : {"2", "รัก", "ใจ", "love", "slash", "s1", ".dat", " # 2001", "*+*", "@"})
      EXPECT_EQ(started.FastFind(QString::fromUtf8(text)), full.Find(QString::fromUtf8(text))) << text;
  }
  EXPECT_EQ(LogText().toStdString(), "");
}

// A library without the change log (made before it, or by another tool)
// is given it by the first start, which keeps its list: the next start
// takes it, and one after a change reads only what changed.
TEST_F(SongListSnapshotTest, TheFirstStartGivesALibraryTheChangeLogAndKeepsItsList) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  OtherProgramCommits("DROP TABLE song_change; DROP TRIGGER song_change_song_insert; DROP TRIGGER song_change_song_delete; "
                      "DROP TRIGGER song_change_song_update; DROP TRIGGER song_change_album_insert; "
                      "DROP TRIGGER song_change_album_delete; DROP TRIGGER song_change_album_update;");
  ASSERT_EQ(core::Conn().Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'song_change%'").toInt(), 0);
  const TvSongIndex first = StartRead();
  EXPECT_EQ(core::Conn().Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'song_change%'").toInt(), 7);
  EXPECT_EQ(HowStarted(), Started::AsKept);
  OtherProgramCommits("UPDATE song SET name = 'ชื่อใหม่' WHERE id = '1001';");
  TvSongIndex started;
  EXPECT_EQ(HowStarted(&started), Started::BroughtUpToDate);
  core::schema::NameKeyFill::Wait();
  EXPECT_EQ(Songs(started), Songs(FullRead()));
  EXPECT_TRUE(QString::fromStdString(Songs(started)).contains("ชื่อใหม่"));
  EXPECT_EQ(first.size(), started.size());
}

// An evening of songs changes only their counts, which the list does not
// hold: the next start still takes the kept list. Any other commit before,
// between or after the counts, or a garbled note of them, reads in full.
TEST_F(SongListSnapshotTest, ThePlayersOwnCountsKeepTheListAndNothingElseDoes) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const auto garbleCountsFile = [&] {
    const QString file = SnapshotFile().replace(".bin", ".counted");
    QFile counted(file);
    ASSERT_TRUE(counted.open(QIODevice::ReadWrite));
    QByteArray bytes = counted.readAll();
    ASSERT_GT(bytes.size(), 100);
    bytes[40] = char(bytes[40] ^ 0x04);
    counted.seek(0);
    counted.write(bytes);
  };
  const struct {
    const char* evening;
    std::function<void()> make;
    bool kept;
  } cases[] = {
      {"three songs played", [&] { Played("1000"), Played("2000"), Played("1000"); }, true},
      {"a title changed by another program, then a song played",
       [&] { OtherProgramCommits("UPDATE song SET name = 'ชื่อใหม่' WHERE id = '1001';"), Played("1002"); },
       false},
      {"a song played, then an artist changed by a program keeping its journal in memory",
       [&] { Played("1002"), OtherProgramCommits("UPDATE song SET namesong = 'ศิลปินใหม่' WHERE id = '1003';", "memory"); },
       false},
      {"a song's count set by another program between two played",
       [&] { Played("1000"), OtherProgramCommits("UPDATE song SET vote = 40 WHERE id = '2001';"), Played("2000"); },
       false},
      {"a song played, and the note of its count garbled", [&] { Played("2001"), garbleCountsFile(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.evening);
    // The list a start kept, or took from the snapshot.
    StartRead();
    core::schema::NameKeyFill::Wait();
    StartRead();
    ASSERT_TRUE(SnapshotHolds()) << "kept before the evening";
    const int votesBefore = Votes("1000") + Votes("2000") + Votes("1002") + Votes("2001");
    ASSERT_NO_FATAL_FAILURE(c.make());
    EXPECT_GT(Votes("1000") + Votes("2000") + Votes("1002") + Votes("2001"), votesBefore);
    EXPECT_EQ(HowStarted() == Started::AsKept, c.kept);
    const TvSongIndex started = StartRead();
    core::schema::NameKeyFill::Wait();
    EXPECT_EQ(Songs(started), Songs(FullRead()));
    // A list taken from the snapshot follows the counts of its own evening too.
    if (c.kept) {
      Played("1003");
      EXPECT_EQ(HowStarted(), Started::AsKept);
    }
  }
  EXPECT_EQ(Votes("1000"), 3);
  EXPECT_EQ(Votes("2000"), 2);
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(SongListSnapshotTest, ADamagedSnapshotIsReadInFull) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  StartRead();
  const QString file = SnapshotFile();
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  const QByteArray whole = kept.readAll();
  kept.close();
  ASSERT_GT(whole.size(), 200);
  const std::string full = Songs(FullRead());
  const struct {
    const char* damage;
    std::function<QByteArray()> bytes;
  } cases[] = {
      {"empty", [] { return QByteArray(); }},
      {"cut within its heading", [&] { return whole.left(20); }},
      {"cut within the list", [&] { return whole.left(whole.size() / 2); }},
      {"cut before its end", [&] { return whole.left(whole.size() - 1); }},
      {"a byte changed in the folders", [&] { QByteArray b = whole; b[120] = char(b[120] ^ 0x20); return b; }},
      {"a byte changed in the songs' texts",
       [&] { QByteArray b = whole; b[whole.size() / 2] = char(b[whole.size() / 2] ^ 0x01); return b; }},
      {"a byte changed in its sum", [&] { QByteArray b = whole; b[whole.size() - 9] = char(b[whole.size() - 9] ^ 1); return b; }},
      {"bytes added after its end", [&] { return whole + QByteArray("more"); }},
  };
  // A single byte changed anywhere: at 64 places spread over the file.
  for (qsizetype at = 0; at < whole.size(); at += std::max<qsizetype>(1, whole.size() / 64)) {
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes = whole;
    bytes[at] = char(bytes[at] ^ 0x10);
    damaged.write(bytes);
    damaged.close();
    EXPECT_FALSE(SnapshotHolds()) << "byte " << at << " of " << whole.size();
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(c.bytes());
    damaged.close();
    TvSongIndex list;
    EXPECT_FALSE(SnapshotHolds(&list));
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(Songs(StartRead()), full);
    // The full read kept the list anew.
    EXPECT_TRUE(SnapshotHolds());
  }
}

TEST_F(SongListSnapshotTest, NothingIsKeptThatCouldMissAChange) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const QString library = core::Conn().FilePath();
  const struct {
    const char* why;
    std::function<void()> make, undo;
  } cases[] = {
      // Keys missing: the start fills them, and the title order moves.
      {"title keys missing", [&] { core::Conn().Execute("UPDATE song SET nameSortKey = NULL WHERE id = '1000'"); },
       [] {}},
      // Whether it leads to a file is the file's, not the folder's.
      {"a song file that is a link", [&] { ASSERT_TRUE(QFile::link(folder + "/T0.dat", folder + "/T4.dat")); },
       [&] { QFile::remove(folder + "/T4.dat"); }},
      // Its times within the system's grain of a change not yet made.
      {"a folder changed a moment ago", [&] { platform::FolderStamp::SetClockAheadForTests(0); },
       [&] { platform::FolderStamp::SetClockAheadForTests(60); }},
      // A commit lands beside the file, its counter still (last: the
      // library stays in that mode).
      {"the library in write-ahead-log mode",
       [&] {
         tunora::test::OtherProgram other(library, "");
         other.StartCommit("PRAGMA journal_mode=WAL; UPDATE song SET vote = 1 WHERE id = '1000';");
         for (const auto& outcome : other.Finish()) ASSERT_TRUE(outcome.committed) << outcome.said.toStdString();
       },
       [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    StartRead();
    ASSERT_TRUE(SnapshotHolds()) << "kept before";
    ASSERT_TRUE(QFile::remove(SnapshotFile()));
    ASSERT_NO_FATAL_FAILURE(c.make());
    const TvSongIndex started = StartRead();
    EXPECT_FALSE(QFileInfo::exists(SnapshotFile()));
    // The keys the start found missing filled, and the title index made.
    core::schema::NameKeyFill::Wait();
    EXPECT_EQ(Songs(started), Songs(FullRead()));
    c.undo();
  }
}

TEST_F(SongListSnapshotTest, ACacheThatCannotBeWrittenCostsNothingButTheSnapshot) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  // The cache's folder is a file: no folder can be made there.
  const QByteArray before = qgetenv("XDG_CACHE_HOME");
  const QString blocked = home->file("not-a-folder");
  ASSERT_TRUE(QFile(blocked).open(QIODevice::WriteOnly));
  qputenv("XDG_CACHE_HOME", blocked.toLocal8Bit());
  const TvSongIndex started = StartRead();
  qputenv("XDG_CACHE_HOME", before);
  EXPECT_EQ(Songs(started), Songs(FullRead()));
  EXPECT_EQ(started.size(), 7);
  EXPECT_EQ(LogText().toStdString(), "");
}

TEST_F(SongListSnapshotTest, WhatAKilledStartLeftIsClearedByTheNext) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  StartRead();
  // A snapshot half written when its start was killed: its lock went with it.
  const QString cache = QFileInfo(SnapshotFile()).path();
  const QString leftover = cache + "/.songlist-AbC123.tmp";
  QFile half(leftover);
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.write("TNSLIST1 cut short");
  half.close();
  TvSongIndex list;
  EXPECT_TRUE(SnapshotHolds(&list));
  EXPECT_FALSE(QFileInfo::exists(leftover));
  EXPECT_EQ(Songs(list), Songs(FullRead()));
}

}  // namespace
}  // namespace player::test
