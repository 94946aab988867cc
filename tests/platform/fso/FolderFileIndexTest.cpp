// The folder-at-once file test answers as fso().FileExists does, case by case.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/aside/AsideWork.h"
#include "platform/fso/FolderStamp.h"
#include "platform/fso/Fso.h"
#include "FuseFolder.h"

namespace {

using platform::test::FuseFolder;

TEST(FolderFileIndexTest, AnswersAsFileExistsDoes) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QDir(root).mkpath("Songs/Hits");
  QDir(root).mkpath("Songs/Hits/folder.dat");
  QDir(root).mkpath("Songs/Two");
  const auto touch = [&](const QString& relative) {
    QFile f(root + "/" + relative);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  };
  touch("Songs/Hits/A.DAT");
  touch("Songs/Hits/เพลง รัก.mp3");
  touch("Songs/Hits/.hidden.dat");
  touch("Songs/Two/Mixed.mp3");
  touch("Songs/Two/mixed.MP3");
  // A folder whose name ends in a backslash: joined with a name, the
  // backslash reads as a separator.
  QDir(root).mkpath("Songs/Odd\\");
  touch("Songs/Odd\\/A.DAT");
  QFile::link(root + "/Songs/Hits/A.DAT", root + "/Songs/Hits/link.dat");
  QFile::link(root + "/Songs/Hits/gone.dat", root + "/Songs/Hits/dangling.dat");
  QFile::link(root + "/Songs/Hits/folder.dat", root + "/Songs/Hits/dirlink.dat");

  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"Songs/Hits", "A.DAT"},         {"Songs/Hits", "a.dat"},          {"Songs/Hits", "เพลง รัก.mp3"},
      {"Songs/Hits", "เพลง รัก.MP3"},  {"Songs/Hits", ".hidden.dat"},    {"Songs/Hits", "folder.dat"},
      {"Songs/Hits", "link.dat"},      {"Songs/Hits", "dangling.dat"},   {"Songs/Hits", "dirlink.dat"},
      {"Songs/Hits", "missing.dat"},   {"songs/hits", "A.DAT"},          {"SONGS/HITS/", "a.dat"},
      {"Songs/Missing", "A.DAT"},      {"Songs/Hits/A.DAT", "x"},        {"Songs", "Hits/A.DAT"},
      {"Songs/Two", "MIXED.mp3"},      {"Songs/Two", "mixed.mp3"},       {"Songs/Hits", "."},
      {"Songs", "Hits"},               {"Songs/Hits", "\\A.DAT"},      {"Songs/Odd\\", "A.DAT"},
  };
  // The folders read when asked, and read ahead (where the links are
  // followed as the folder is read).
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read when asked");
    platform::FolderFileIndex index;
    if (ahead) {
      QStringList folders;
      for (const auto& c : cases) folders << root + "/" + QString::fromUtf8(c.folder);
      index.ReadAhead(folders);
    }
    for (const auto& c : cases) {
      const QString folder = root + "/" + QString::fromUtf8(c.folder);
      const QString name = QString::fromUtf8(c.name);
      const bool expected = platform::fso().FileExists(platform::FileSystem::BuildPath(folder, name));
      EXPECT_EQ(index.FileExists(folder, name), expected) << c.folder << " " << c.name;
      // The same name given as its stored UTF-8 bytes.
      EXPECT_EQ(index.FileExistsUtf8(index.Find(folder), QByteArray(c.name)), expected) << c.folder << " " << c.name;
    }
    // The table holds both answers.
    EXPECT_TRUE(index.FileExists(root + "/songs/hits", "a.dat"));
    EXPECT_TRUE(index.FileExists(root + "/Songs/Hits", "link.dat"));
    EXPECT_FALSE(index.FileExists(root + "/Songs/Hits", "dangling.dat"));
    EXPECT_FALSE(index.FileExists(root + "/Songs/Hits", "dirlink.dat"));
  }
}

// Names on disk that are not UTF-8 (copied from an old Thai system), and
// stored names that are not either, answer as the service does: the bytes on
// disk are what a stored name's text must encode to, whichever way the name
// is given. The folders are read ahead and by the caller alike.
TEST(FolderFileIndexTest, NamesThatAreNotUtf8AnswerAsFileExistsDoes) {
  QTemporaryDir dir;
  QStringList folders;
  const QByteArray onDisk[] = {"\xC3\xA0\xBA\xC5\xA7" ".mp3",  // TIS-620 bytes after a valid letter
                               "\xEF\xBB\xBF" "bom.mp3", "Song.mp3", "caf\xE9" ".mp3", "CAF\xC9" ".MP3"};
  for (int f = 0; f < 70; ++f) {
    const QString folder = dir.path() + QString("/Album%1").arg(f);
    QDir().mkpath(folder);
    for (const QByteArray& name : onDisk) {
      const QByteArray path = QFile::encodeName(folder) + "/" + name;
      FILE* file = std::fopen(path.constData(), "w");
      ASSERT_NE(file, nullptr) << path.constData();
      std::fclose(file);
    }
    folders << folder;
  }
  const QByteArray stored[] = {"\xC3\xA0\xBA\xC5\xA7" ".mp3", "caf\xE9" ".mp3", "caf\xEF\xBF\xBD.mp3",
                               "\xEF\xBB\xBF" "bom.mp3", "bom.mp3", "song.MP3", "Song.mp3",
                               "\xE0\xB8\x81.mp3", "\xED\xA0\x80.mp3", "\xC0\xAF.mp3", "caf\xC3\xA9.mp3"};
  for (const bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read when asked");
    platform::FolderFileIndex index;
    if (ahead) index.ReadAhead(folders);
    for (const QString& folder : folders) {
      for (const QByteArray& name : stored) {
        const QString text = QString::fromUtf8(name);
        const bool expected = platform::fso().FileExists(platform::FileSystem::BuildPath(folder, text));
        EXPECT_EQ(index.FileExistsUtf8(index.Find(folder), name), expected) << name.toHex().constData();
        EXPECT_EQ(index.FileExists(folder, text), expected) << name.toHex().constData();
      }
    }
    EXPECT_TRUE(index.FileExistsUtf8(index.Find(folders[3]), "song.MP3"));
    EXPECT_FALSE(index.FileExistsUtf8(index.Find(folders[3]), "\xE0\xB8\x81.mp3"));
  }
}

TEST(FolderFileIndexTest, FoldersReadAheadAnswerTheSame) {
  QTemporaryDir dir;
  QStringList folders;
  for (int f = 0; f < 80; ++f) {
    const QString folder = dir.path() + QString("/Album%1").arg(f);
    QDir().mkpath(folder);
    // Most hold one song; a few hold many (looked up through a hash).
    for (int k = 0; k < (f % 10 == 0 ? 40 : 1); ++k) {
      QFile file(folder + QString("/Song%1.DAT").arg(f % 10 == 0 ? k : f % 7));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Names of several bytes a letter (Thai, and one beyond 16 bits) beside the plain ones.
    for (const QString& name : {QString("เพลง รัก.mp3"), QString::fromUtf8("\xF0\x9F\x8E\xA4 %1.dat").arg(f % 4)}) {
      QFile file(folder + "/" + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    folders << (f % 3 == 0 ? folder.toLower() : folder);  // some spelt otherwise
  }
  folders << dir.path() + "/Missing";
  QStringList names{"เพลง รัก.mp3", "เพลง รัก.MP3", "เพลง รั.mp3"};
  for (int s = 0; s < 4; ++s) names << QString::fromUtf8("\xF0\x9F\x8E\xA4 %1.dat").arg(s);
  for (int s = 0; s < 7; ++s) names << QString(s % 2 ? "song%1.dat" : "Song%1.DAT").arg(s);
  // Also where the system refuses every helper thread (a thread limit): the
  // calling thread reads their folders, nothing ends the program.
  for (const bool threadsRefused : {false, true}) {
    SCOPED_TRACE(threadsRefused ? "threads refused" : "threads started");
    platform::threads::RefuseStarts(threadsRefused);
    platform::FolderFileIndex index;
    index.ReadAhead(folders);
    const int refused = platform::threads::RefusedStarts();
    platform::threads::RefuseStarts(false);
    if (threadsRefused && std::thread::hardware_concurrency() > 1) {
      EXPECT_GT(refused, 0);
    }
    for (const QString& folder : folders) {
      for (const QString& name : names) {
        EXPECT_EQ(index.FileExists(folder, name),
                  platform::fso().FileExists(platform::FileSystem::BuildPath(folder, name)))
            << folder.toStdString() << " " << name.toStdString();
      }
    }
    EXPECT_TRUE(index.FileExists(folders[1], "เพลง รัก.mp3"));
    EXPECT_TRUE(index.FileExists(folders[1], QString::fromUtf8("\xF0\x9F\x8E\xA4 1.dat")));
  }
}

TEST(FolderFileIndexTest, FoldersNamedAlikeUnderOtherParentsAnswerForTheirOwnFiles) {
  // Album folders of the same names in two library folders, read ahead
  // one from each in turn (more than one thread reads them): each answers
  // for the file it holds, not for its namesake's.
  QTemporaryDir dir;
  QStringList folders;
  for (int f = 0; f < 80; ++f)
    for (const char* parent : {"one", "two"}) {
      const QString folder = dir.path() + "/" + parent + QString("/Album%1").arg(f);
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile file(folder + "/" + parent + ".dat");
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      folders << folder;
    }
  platform::FolderFileIndex index;
  index.ReadAhead(folders);
  for (const QString& folder : folders) {
    const bool one = folder.contains("/one/");
    EXPECT_EQ(index.FileExists(folder, "one.dat"), one) << folder.toStdString();
    EXPECT_EQ(index.FileExists(folder, "two.dat"), !one) << folder.toStdString();
  }
}

TEST(FolderFileIndexTest, VisibleFilesSizeTotalsWhatTheServiceLists) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/Album";
  QDir().mkpath(folder + "/sub");
  const auto write = [&](const QString& name, int bytes) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  };
  write("a.dat", 1000);
  write("เพลง.mp3", 2000);
  write(".hidden.dat", 400);
  write("sub/inner.dat", 800);
  QFile::link(folder + "/a.dat", folder + "/link.dat");
  QFile::link(folder + "/gone.dat", folder + "/dangling.dat");
  QFile::link(folder + "/sub", folder + "/dirlink");
  auto& fs = platform::fso();
  qint64 expected = 0;
  for (const QString& name : fs.ListFiles(folder))
    if (!name.startsWith('.')) expected += fs.FileSize(platform::FileSystem::BuildPath(folder, name));
  ASSERT_EQ(expected, 4000);  // a.dat, its link and เพลง.mp3
  platform::FolderFileIndex index;
  EXPECT_EQ(index.VisibleFilesSize(index.Find(folder)), expected);
  EXPECT_TRUE(index.FileExists(folder, "A.DAT"));  // the same listing answers lookups
  EXPECT_EQ(index.VisibleFilesSize(index.Find(dir.path() + "/ALBUM")), expected);  // another letter case
  EXPECT_EQ(index.VisibleFilesSize(index.Find(dir.path() + "/missing")), -1);
  // The same measured aside, the folder read there (or, spelt otherwise, by the caller).
  const std::pair<QString, qint64> aside[] = {
      {folder, expected}, {dir.path() + "/ALBUM", expected}, {dir.path() + "/missing", -1}};
  for (const auto& [path, total] : aside) {
    platform::FolderFileIndex other;
    platform::FolderFileIndex::SizeMeasure measure(other, path);
    EXPECT_EQ(other.FileExists(path, "เพลง.mp3"), total > 0) << path.toStdString();
    EXPECT_EQ(measure.Wait(), total) << path.toStdString();
  }
}

TEST(FolderFileIndexTest, VisibleFilesSizeOfALargeFolderCountsEveryFile) {
  QTemporaryDir dir;
  qint64 expected = 0;
  for (int i = 0; i < 3000; ++i) {
    QFile f(dir.path() + QString("/%1%2.dat").arg(i % 500 == 0 ? "." : "").arg(i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(i % 7, 'x'));
    if (i % 500 != 0) expected += i % 7;
  }
  for (const bool threadsRefused : {false, true}) {
    SCOPED_TRACE(threadsRefused ? "threads refused" : "threads started");
    platform::threads::RefuseStarts(threadsRefused);
    platform::FolderFileIndex index;
    EXPECT_EQ(index.VisibleFilesSize(index.Find(dir.path())), expected);
    // Read and measured aside while the same listing answers lookups.
    platform::FolderFileIndex aside;
    platform::FolderFileIndex::SizeMeasure measure(aside, dir.path());
    EXPECT_TRUE(aside.FileExists(dir.path(), "2999.dat"));
    EXPECT_TRUE(aside.FileExists(dir.path(), ".0.dat"));
    EXPECT_FALSE(aside.FileExists(dir.path(), "3000.dat"));
    EXPECT_EQ(measure.Wait(), expected);
    const int refused = platform::threads::RefusedStarts();
    platform::threads::RefuseStarts(false);
    if (threadsRefused && std::thread::hardware_concurrency() > 1) {
      EXPECT_GT(refused, 0);
    }
  }
}

TEST(FolderFileIndexTest, FolderThereAsSpeltAnswersFromTheParentListing) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QDir(root).mkpath("Songs/0001");
  QDir(root).mkpath("Songs/อัลบั้ม 2");
  QFile file(root + "/Songs/file.dat");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QFile::link(root + "/Songs/0001", root + "/Songs/linked");
  QFile::link(root + "/Songs/file.dat", root + "/Songs/filelink");
  const struct {
    const char* path;
    bool there;
  } cases[] = {
      {"Songs/0001", true},     {"Songs/0001/", true},    {"Songs/อัลบั้ม 2", true}, {"Songs/linked", true},
      {"Songs/file.dat", false}, {"Songs/filelink", false}, {"Songs/missing", false}, {"Songs/0001/..", false},
      {"songs/0001", false},    {"Songs/ALBUM", false},
  };
  platform::FolderFileIndex index;
  for (const auto& c : cases) {
    const QString path = root + "/" + QString::fromUtf8(c.path);
    EXPECT_EQ(index.FolderThereAsSpelt(path), c.there) << c.path;
    // Never a folder the service does not find.
    if (c.there) {
      EXPECT_TRUE(platform::fso().FolderExists(path)) << c.path;
    }
  }
}

TEST(FolderFileIndexTest, FolderThereAsSpeltAmongThousandsOfSiblingsAndSeveralParents) {
  QTemporaryDir dir;
  const QString root = dir.path();
  const int albums = 3000;
  for (int n = 0; n < albums; n += 2) ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Songs/%1").arg(n, 8, 10, QLatin1Char('0'))));
  ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("Other/00000001")));
  QFile file(root + "/Songs/00000001");  // a file where an album's folder would be
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  platform::FolderFileIndex index;
  for (int n = 0; n < albums; ++n) {
    const QString name = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
    EXPECT_EQ(index.FolderThereAsSpelt(root + "/Songs/" + name), n % 2 == 0) << n;
    // Another parent between siblings is answered from its own listing.
    if (n % 500 == 1) {
      EXPECT_TRUE(index.FolderThereAsSpelt(root + "/Other/00000001"));
      EXPECT_FALSE(index.FolderThereAsSpelt(root + "/Other/" + name + "x"));
      EXPECT_FALSE(index.FolderThereAsSpelt(root + "/Missing/" + name));
    }
  }
  EXPECT_FALSE(index.FolderThereAsSpelt(root + "/Songs/0000000"));    // a prefix of a name
  EXPECT_FALSE(index.FolderThereAsSpelt(root + "/Songs/000000000"));  // a name and more
  EXPECT_TRUE(index.FolderThereAsSpelt(root + "/Songs/"));
}

// A folder whose listing fails part way (EIO from a failing stick, made by
// a FUSE folder): the names read before the failure answer, and the failure
// is logged once for the folder, however often it is asked about. Such a
// listing gives no stamp (nothing may keep what it answered, as it may of a
// whole listing beside it, its times settled).
TEST(FolderFileIndexTest, AListingCutShortByAnIoErrorKeepsWhatWasReadAndIsLoggedOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.path() + "/source", mount = dir.path() + "/stick";
  ASSERT_TRUE(QDir().mkpath(source + "/album") && QDir().mkpath(source + "/whole") && QDir().mkpath(mount));
  for (const char* name : {"album/a.mp3", "album/b.mp3", "album/c.mp3", "whole/d.mp3"}) {
    QFile file(source + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  platform::FolderStamp::SetClockAheadForTests(60);
  FuseFolder fs(source, mount, {"--fail-list", "album"});
  ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";

  QStringList logged;
  platform::SetLateFailureLog([&](const QString& procedure, const platform::BasicError& error) {
    logged << procedure + ": " + error.text();
  });
  const QString folder = mount + "/album";
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read when asked");
    logged.clear();
    platform::FolderFileIndex index;
    if (ahead) index.ReadAhead({folder});
    int found = 0;
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) found += index.FileExists(folder, name) ? 1 : 0;
    EXPECT_EQ(found, 1) << "the entry given before the failure, and only that";
    ASSERT_EQ(logged.size(), 1) << logged.join("\n").toStdString();
    EXPECT_TRUE(logged.front().contains(folder)) << logged.front().toStdString();
    EXPECT_TRUE(logged.front().contains("part way")) << logged.front().toStdString();
    EXPECT_FALSE(platform::FolderFileIndex::StampOf(index.Find(folder)).has_value());
    EXPECT_TRUE(index.FileExists(mount + "/whole", "d.mp3"));
    EXPECT_TRUE(platform::FolderFileIndex::StampOf(index.Find(mount + "/whole")).has_value());
  }
  platform::FolderStamp::SetClockAheadForTests(0);
  platform::SetLateFailureLog({});
}

// A folder whose stamp has gone unanswered for the listing's limit already
// (a share that stopped answering, asked on a thread of its own at a start)
// is not waited for again by its listing: given up at once, and logged.
TEST(FolderFileIndexTest, AFolderAnotherLookIsHeldOnIsWaitedForOnlyOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.path() + "/source", mount = dir.path() + "/share";
  ASSERT_TRUE(QDir().mkpath(source + "/album") && QDir().mkpath(mount));
  QFile song(source + "/album/a.mp3");
  ASSERT_TRUE(song.open(QIODevice::WriteOnly));
  FuseFolder fs(source, mount, {"--stall-list", "album"});
  ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";

  QStringList logged;
  platform::SetLateFailureLog([&](const QString& procedure, const platform::BasicError& error) {
    logged << procedure + ": " + error.text();
  });
  const QString folder = mount + "/album";
  const platform::AsideWork::Looking stamp(
      QFile::encodeName(folder + "/"),
      platform::AsideWork::Clock::now() - std::chrono::milliseconds(platform::FolderFileIndex::kListingLimitMs));
  platform::FolderFileIndex index;
  index.ReadAhead({folder});
  ASSERT_TRUE(fs.Await("stalled ")) << "the listing never reached the share";
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(index.FileExists(folder, "a.mp3"));
  EXPECT_LT(waited.elapsed(), platform::FolderFileIndex::kListingLimitMs / 2) << "waited for a second time";
  ASSERT_EQ(logged.size(), 1) << logged.join("\n").toStdString();
  EXPECT_TRUE(logged.front().contains("did not answer")) << logged.front().toStdString();
  platform::SetLateFailureLog({});
}

}  // namespace
