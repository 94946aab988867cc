// The song list kept between starts: a start on a library whose file and
// album folders have not changed takes the list the last start read, song
// for song; whatever another program, a hand, a copy or a tool changes in
// the library file or in an album folder shows at the next start, which
// reads the library in full; an album folder that stops answering costs
// its songs for that start alone; a snapshot cut short, garbled, or left
// half-written by a killed start, a cache that cannot be written and a
// library in write-ahead-log mode never cost the list a song.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>

#include "core/Conn.h"
#include "core/NameKeyFill.h"
#include "core/modMainConnect.h"
#include "library/PlayCountQueue.h"
#include "platform/db/Connection.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/FolderStamp.h"
#include "platform/fso/FuseFolder.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListRead.h"
#include "player/search/TvSongListSnapshot.h"
#include "player/window/PlayerFixture.h"
#include "support/OtherProgram.h"
#include "support/SameCounterCopy.h"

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
    // An album whose folder is made later, in the library's own letters.
    core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A7', 'Later', ?1)", {home->file("song/Later")});
    core::Conn().Execute(song, {"7000", "A7", "l.dat"});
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
  // Whether the snapshot holds for the library as it is now, into `list`.
  bool SnapshotHolds(TvSongIndex* list = nullptr) {
    platform::db::Connection db;
    db.OpenFile(core::Conn().FilePath());
    TvSongIndex taken;
    return TvSongListSnapshot(db).Load(list ? *list : taken);
  }
  // The library file's bytes put in place as `cp` does: the same inode,
  // written over. The player's connection is not open meanwhile (its page
  // cache would take the bytes for the ones it read).
  void CopyOverLibrary(const QString& from) {
    const QString library = core::Conn().FilePath();
    core::Conn().Close();
    QFile source(from), target(library);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(target.open(QIODevice::ReadWrite | QIODevice::ExistingOnly));
    ASSERT_TRUE(target.resize(0));
    ASSERT_EQ(target.write(source.readAll()), source.size());
    target.close();
    ASSERT_TRUE(modMain::ConnectData());
  }
  void CopyLibraryTo(const QString& to) {
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(core::Conn().FilePath(), to));
  }
  // Until the clock that stamps files has moved past the library's times:
  // a change made now stamps it anew (the keeping itself never trusts a
  // file stamped within the clock's grain; the tests' clock runs ahead).
  void UntilTheFileClockMoves() {
    struct stat library {}, probe {};
    ASSERT_EQ(::stat(QFile::encodeName(core::Conn().FilePath()).constData(), &library), 0);
    const QByteArray name = QFile::encodeName(home->file("clock-probe"));
    do {
      const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "x", 1), 1);
      ::close(fd);
      ASSERT_EQ(::stat(name.constData(), &probe), 0);
    } while (probe.st_mtim.tv_sec == library.st_ctim.tv_sec && probe.st_mtim.tv_nsec == library.st_ctim.tv_nsec);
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

// Each row changes the library file or an album folder after a start kept
// the list; the next start must show what a full read of the same file and
// folders shows. Some rows are sequences: backups and copies put back over
// the file (its inode kept, as `cp` does), with commits between, so that the
// file's change counter and size may match the kept ones again.
TEST_F(SongListSnapshotTest, WhateverChangesTheLibraryOrAFolderShowsAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const QString library = core::Conn().FilePath();
  const auto shell = [&](const QString& sql, const QString& journal = "") {
    tunora::test::OtherProgram other(library, journal);
    other.StartCommit(sql);
    for (const auto& outcome : other.Finish()) ASSERT_TRUE(outcome.committed) << outcome.said.toStdString();
  };
  const QString backup1 = home->file("backup1.mdb"), backup2 = home->file("backup2.mdb");
  const QString elsewhere = home->file("elsewhere.mdb");
  const struct {
    const char* change;
    std::function<void()> make;
    const char* seen;  // a text the list must (or, after "!", must not) hold
  } cases[] = {
      {"a title changed by another program", [&] { shell("UPDATE song SET name = 'ชื่อใหม่' WHERE id = '1001';"); },
       "ชื่อใหม่"},
      {"an artist changed by a program keeping its journal in memory",
       [&] { shell("UPDATE song SET namesong = 'ศิลปินใหม่' WHERE id = '1003';", "memory"); }, "ศิลปินใหม่"},
      {"a title changed by a program whose triggers are off",
       [&] { shell(".dbconfig enable_trigger off\nUPDATE song SET name = 'ไม่มีทริกเกอร์' WHERE id = '2001';"); },
       "ไม่มีทริกเกอร์"},
      {"backups copied back in turn, a song deleted and a start between",
       [&] {
         CopyLibraryTo(backup1);
         shell("UPDATE song SET namesong = 'สำรองสอง' WHERE id = '1003';");
         CopyLibraryTo(backup2);
         CopyOverLibrary(backup1);
         shell("DELETE FROM song WHERE id = '2000';");
         StartRead();
         ASSERT_TRUE(SnapshotHolds()) << "kept between";
         UntilTheFileClockMoves();
         CopyOverLibrary(backup2);
       },
       "เพลงที่สอง"},
      {"an older copy copied back, then as many commits as the list was ahead",
       [&] {
         CopyLibraryTo(backup1);
         shell("UPDATE song SET namesong = 'ศิลปินล่าสุด' WHERE id = '1003';");
         shell("DELETE FROM song WHERE id = '2001';");
         StartRead();
         ASSERT_TRUE(SnapshotHolds()) << "kept between";
         UntilTheFileClockMoves();
         CopyOverLibrary(backup1);
         shell("UPDATE song SET vote = vote + 1 WHERE id = '1003';");
         shell("UPDATE song SET vote = vote + 1 WHERE id = '1003';");
       },
       "!ศิลปินล่าสุด"},
      {"another library of the same shape copied over the file",
       [&] {
         CopyLibraryTo(elsewhere);
         tunora::test::OtherProgram other(elsewhere, "");
         other.StartCommit("UPDATE song SET namesong = 'ห้องอื่น';");
         for (const auto& outcome : other.Finish()) ASSERT_TRUE(outcome.committed) << outcome.said.toStdString();
         shell("UPDATE song SET vote = vote + 1 WHERE id = '1003';");
         StartRead();
         ASSERT_TRUE(SnapshotHolds()) << "kept between";
         UntilTheFileClockMoves();
         CopyOverLibrary(elsewhere);
       },
       "ห้องอื่น"},
      {"a count of a song another program removed, then that program's commit",
       [&] {
         shell("DELETE FROM song WHERE id = '1003';");
         StartRead();
         ASSERT_TRUE(SnapshotHolds()) << "kept between";
         // The other program's commit lands just after the count's.
         library::PlayCountQueue::AfterCommitForTests(
             [&] { shell("UPDATE song SET namesong = 'หลังการนับ' WHERE id = '1002';"); });
         Played("1003");
         library::PlayCountQueue::AfterCommitForTests({});
       },
       "หลังการนับ"},
      {"a song's file removed", [&] { ASSERT_TRUE(QFile::remove(folder + "/T0.dat")); }, "!1000@"},
      {"a missing file put in place", [&] { ASSERT_TRUE(QFile(folder + "/T4.dat").open(QIODevice::WriteOnly)); },
       "1004@"},
      {"a file renamed in letter case only",
       [&] { ASSERT_TRUE(QFile::rename(folder + "/T1.dat", folder + "/t1.DAT")); }, "1001@"},
      {"a file copied in as cp -a does, the folder's time set back",
       [&] {
         struct stat before {};
         ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &before), 0);
         ASSERT_TRUE(QFile(folder + "/T0.dat").open(QIODevice::WriteOnly));
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
       },
       "1000@"},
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
      {"the missing album folder made, in the library's own letters",
       [&] {
         ASSERT_TRUE(QDir().mkpath(home->file("song/Later")));
         ASSERT_TRUE(QFile(home->file("song/Later/l.dat")).open(QIODevice::WriteOnly));
       },
       "7000@"},
      {"a folder in the library's own letters made beside the one in others",
       [&] { ASSERT_TRUE(QDir().mkpath(home->file("song/CASED"))); }, "!4000@"},
      {"an album moved to another folder by the manager",
       [&] {
         core::Conn().Execute("UPDATE album SET pathFile = ?1 WHERE id = 'A1'", {folder + "-old"});
       },
       "1002@"},
      {"an album folder removed, as a disk unplugged", [&] { ASSERT_TRUE(QDir(folder + "-old").removeRecursively()); },
       "!1002@"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    StartRead();
    ASSERT_TRUE(SnapshotHolds()) << "kept before the change";
    ASSERT_NO_FATAL_FAILURE(UntilTheFileClockMoves());
    ASSERT_NO_FATAL_FAILURE(c.make());
    EXPECT_FALSE(SnapshotHolds());
    const TvSongIndex started = StartRead();
    core::schema::NameKeyFill::Wait();
    EXPECT_EQ(Songs(started), Songs(FullRead()));
    const bool held = QString::fromStdString(Songs(started)).contains(QString::fromUtf8(c.seen).remove(0, c.seen[0] == '!'));
    EXPECT_EQ(held, c.seen[0] != '!') << Songs(started);
    // The keys the other programs left out filled before the next row.
    core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name) WHERE nameSortKey IS NULL");
  }
}

// Libraries from Windows name their album folders in other letters than the
// disk, often right under the library's own folder, whose times its lock
// and journal files move at every start and commit: what the list answers
// from there (each lookup without regard to case) is asked again at the
// next start, and only a name the lookups would now answer otherwise (or
// a commit) sends the start to the full read.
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
  ASSERT_TRUE(SnapshotHolds());

  // A file made and removed beside the library as our lock file is: kept.
  ASSERT_TRUE(QFile(own + "/karaoke.mdb.lock").open(QIODevice::WriteOnly));
  ASSERT_TRUE(QFile::remove(own + "/karaoke.mdb.lock"));
  EXPECT_TRUE(SnapshotHolds());
  // A title changed by another program (its journal made and removed beside
  // the library): read in full, and kept again.
  ASSERT_NO_FATAL_FAILURE(OtherProgramCommits("UPDATE song SET name = 'ชื่อใหม่' WHERE id = '1001';"));
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name) WHERE nameSortKey IS NULL");
  EXPECT_FALSE(SnapshotHolds());
  const TvSongIndex after = StartRead();
  EXPECT_EQ(Songs(after), Songs(FullRead()));
  EXPECT_TRUE(holds(after, "ชื่อใหม่") && holds(after, "6000@")) << Songs(after);
  EXPECT_TRUE(SnapshotHolds());

  // The library's own spelling made beside the other: the lookups now
  // answer otherwise, and the album's songs are missing.
  ASSERT_TRUE(QDir().mkpath(own + "/SONG"));
  EXPECT_FALSE(SnapshotHolds());
  const TvSongIndex made = StartRead();
  EXPECT_EQ(Songs(made), Songs(FullRead()));
  EXPECT_FALSE(holds(made, "6000@")) << Songs(made);
  // And taken away again: found as before.
  ASSERT_TRUE(QDir().rmdir(own + "/SONG"));
  EXPECT_FALSE(SnapshotHolds());
  EXPECT_TRUE(holds(StartRead(), "6000@"));
}

// An evening of songs changes only their counts, which the list does not
// hold: the next start still takes the kept list. Any other commit before,
// between or after the counts, or a garbled note of them, reads in full.
TEST_F(SongListSnapshotTest, ThePlayersOwnCountsKeepTheListAndNothingElseDoes) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const QString library = core::Conn().FilePath();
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
      {"a song played, and another program's commit landing the moment the count's has",
       [&] {
         library::PlayCountQueue::AfterCommitForTests(
             [&] { OtherProgramCommits("UPDATE song SET namesong = 'หลังการนับทันที' WHERE id = '1003';"); });
         Played("1002");
         library::PlayCountQueue::AfterCommitForTests({});
       },
       false},
      {"a song played, and the note of its count garbled", [&] { Played("2001"), garbleCountsFile(); }, false},
      // Within the clock's grain of the count's commit the file's times
      // may stay as the count left them.
      {"a song played, and a library of the same size and change counter put over it just after the count",
       [&] {
         QString copied = "not copied";
         library::PlayCountQueue::AfterCommitForTests([&] {
           copied = tunora::test::PutSameCounterCopyOver(
               library, "UPDATE song SET namesong = 'นักร้อข' WHERE id = '1003';", home->file("same-counter.mdb"));
         });
         Played("1002");
         library::PlayCountQueue::AfterCommitForTests({});
         ASSERT_EQ(copied.toStdString(), "");
       },
       false},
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
    EXPECT_EQ(SnapshotHolds(), c.kept);
    const TvSongIndex started = StartRead();
    core::schema::NameKeyFill::Wait();
    EXPECT_EQ(Songs(started), Songs(FullRead()));
    // A list taken from the snapshot follows the counts of its own evening too.
    if (c.kept) {
      Played("1003");
      EXPECT_TRUE(SnapshotHolds());
    }
  }
  EXPECT_EQ(Votes("1000"), 3);
  EXPECT_EQ(Votes("2000"), 2);
  EXPECT_EQ(LogText().toStdString(), "");
}

// A kept list, then the disk under one album's folder stops answering (a
// share mounted over it whose looks at the folder never answer): the start
// gives the folder up within its limits and counts its songs as missing
// (it does not take the kept list, which has them), and keeps no list of
// that; once the folder answers again the next start finds them.
TEST_F(SongListSnapshotTest, AFolderThatStopsAnsweringCountsItsSongsMissingForThatStartOnly) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  const QString disk = home->file("disk"), share = home->file("share-source");
  ASSERT_TRUE(QDir().mkpath(disk + "/A5") && QDir().mkpath(share + "/A5"));
  core::Conn().Execute("INSERT INTO album (id, nameAlbum, pathFile) VALUES ('A5', 'Disk', ?1)", {disk + "/A5"});
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, pathFileTo, vote) VALUES ('5000', 'A5', 'บนดิสก์', 's.dat', 0)");
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
  for (const QString& folder : {disk, share}) ASSERT_TRUE(QFile(folder + "/A5/s.dat").open(QIODevice::WriteOnly));
  const auto holds = [](const TvSongIndex& list, const char* text) {
    return QString::fromStdString(Songs(list)).contains(QString::fromUtf8(text));
  };
  ASSERT_TRUE(holds(StartRead(), "5000@"));
  ASSERT_TRUE(SnapshotHolds());
  const auto keptBytes = [&] {
    QFile kept(SnapshotFile());
    return kept.open(QIODevice::ReadOnly) ? kept.readAll() : QByteArray();
  };
  const QByteArray kept = keptBytes();
  ASSERT_FALSE(kept.isEmpty());
  {
    platform::test::FuseFolder fs(share, disk, {"--stall-stat", "A5"});
    ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
    TvSongIndex started;
    // The look at the kept folders and the listing are given up within
    // their limits: the start returns on its own.
    ASSERT_TRUE(fs.ReturnsWhileHeld([&] { started = StartRead(); }, 4 * platform::FolderFileIndex::kListingLimitMs))
        << "the start waited on the folder that does not answer";
    EXPECT_TRUE(fs.Await("stalled ")) << "the folder was never looked at";
    EXPECT_FALSE(holds(started, "5000@")) << Songs(started);
    EXPECT_TRUE(holds(started, "1000@") && holds(started, "2000@")) << Songs(started);
    EXPECT_EQ(keptBytes(), kept) << "a list was kept of the start that missed a folder";
    fs.LetGo();
  }
  const TvSongIndex after = StartRead();
  EXPECT_TRUE(holds(after, "5000@")) << Songs(after);
  EXPECT_EQ(Songs(after), Songs(FullRead()));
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
  QString overlayRefused;
  const struct {
    const char* why;
    std::function<void()> make, undo;
  } cases[] = {
      // An album folder on an overlay, copied up: a song file removed from
      // the lower layer moves nothing the mount shows.
      {"an album folder on an overlay",
       [&] {
         const QString lower = home->file("lower"), upper = home->file("upper"), work = home->file("work");
         ASSERT_TRUE(QDir().mkpath(lower) && QDir().mkpath(upper) && QDir().mkpath(work));
         for (const QString& name : QDir(folder).entryList(QDir::Files)) ASSERT_TRUE(QFile::copy(folder + "/" + name, lower + "/" + name));
         const QByteArray options = QFile::encodeName("lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work);
         if (::mount("overlay", QFile::encodeName(folder).constData(), "overlay", 0, options.constData()) != 0) {
           overlayRefused = QString::fromLocal8Bit(std::strerror(errno));
           return;
         }
         ASSERT_TRUE(QFile(folder + "/copied-up").open(QIODevice::WriteOnly));
         ASSERT_TRUE(QFile::remove(lower + "/T0.dat"));
       },
       [&] {
         if (overlayRefused.isEmpty()) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
       }},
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
  if (!overlayRefused.isEmpty()) GTEST_SKIP() << "the overlay could not be mounted here: " << overlayRefused.toStdString();
}

// The library's state read within the clock's grain of a commit proves
// nothing, however late the list is kept: a start that began just after a
// commit and read for longer than the grain keeps nothing.
TEST_F(SongListSnapshotTest, AStateReadWithinTheClocksGrainIsNotKeptHoweverLongTheReadTakes) {
  ASSERT_NO_FATAL_FAILURE(MakeLibrary());
  StartRead();
  ASSERT_TRUE(QFile::remove(SnapshotFile()));
  platform::FolderStamp::SetClockAheadForTests(0);
  core::Conn().Execute("UPDATE song SET vote = 1 WHERE id = '1000'");
  platform::db::Connection db;
  db.OpenFile(core::Conn().FilePath());
  TvSongListSnapshot snapshot(db);
  // The read outlasts the grain.
  platform::FolderStamp::SetClockAheadForTests(60);
  TvSongIndex list;
  TvSongListRead read(list, db);
  read.Run();
  ASSERT_TRUE(read.ListedFolders().has_value()) << "the folders were not taken as settled";
  snapshot.Save(read.ListedFolders(), list);
  EXPECT_FALSE(QFileInfo::exists(SnapshotFile()));
  // The next start, the commit settled, keeps it.
  EXPECT_EQ(Songs(StartRead()), Songs(FullRead()));
  EXPECT_TRUE(SnapshotHolds());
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
