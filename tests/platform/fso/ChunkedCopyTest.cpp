#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "support/OpenFileLimit.h"

using platform::BasicError;
using platform::FaultyFileSystem;
using platform::FileSystem;
using platform::fso;
namespace err = platform::err;

namespace {

class ChunkedCopyTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
  QString Write(const QString& name, const QByteArray& bytes) const {
    const QString p = Path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
  }
  QByteArray Read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Every name in a folder, hidden ones included (a left-over temporary file shows).
  QStringList Entries(const QString& folder) const {
    return QDir(Path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  template <class F>
  static long ErrorOf(F&& call) {
    try {
      call();
    } catch (const BasicError& e) {
      return e.number();
    }
    return 0;
  }
  static QByteArray Noise(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(1234);
    for (char& c : bytes) c = static_cast<char>(generator.bounded(256));
    return bytes;
  }
  QTemporaryDir dir_;
};

TEST_F(ChunkedCopyTest, CopiesEveryByteAcrossChunksAndReportsProgressToTheEnd) {
  const QByteArray bytes = Noise((9 << 20) + 12345);  // more than one chunk
  const QString source = Write(QStringLiteral("cd/AVSEQ01.DAT"), bytes);
  QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadOther);  // as on a CD
  QDir().mkpath(Path(QStringLiteral("album")));

  QVector<QPair<qint64, qint64>> reports;
  int asked = 0;
  FileSystem::CopyHooks hooks;
  hooks.cancelled = [&] { return ++asked, false; };
  hooks.progress = [&](qint64 copied, qint64 total) { reports.append({copied, total}); };
  EXPECT_EQ(fso().CopyFileChunked(source, Path(QStringLiteral("album/นักร้อง-รักเธอ.DAT")), false, hooks),
            FileSystem::CopyOutcome::Complete);

  EXPECT_EQ(Read(QStringLiteral("album/นักร้อง-รักเธอ.DAT")), bytes);
  EXPECT_EQ(Entries(QStringLiteral("album")), QStringList{QStringLiteral("นักร้อง-รักเธอ.DAT")});
  EXPECT_GE(asked, 3);  // before each chunk
  ASSERT_GE(reports.size(), 2);
  EXPECT_EQ(reports.first(), qMakePair(qint64{0}, qint64{bytes.size()}));
  EXPECT_EQ(reports.last(), qMakePair(qint64{bytes.size()}, qint64{bytes.size()}));
  // The copy of a read-only source can be replaced and renamed later.
  EXPECT_FALSE(fso().IsReadOnly(Path(QStringLiteral("album/นักร้อง-รักเธอ.DAT"))));

  fso().SyncFileSystem(Path(QStringLiteral("album")));
}

TEST_F(ChunkedCopyTest, EmptyFilesAndFilesThatReportNoSizeCopyWhole) {
  const QString empty = Write(QStringLiteral("in/empty.mp3"), {});
  fso().CopyFileChunked(empty, Path(QStringLiteral("in/copy.mp3")), false);
  EXPECT_EQ(Read(QStringLiteral("in/copy.mp3")), QByteArray());

  // procfs gives size 0 and makes copy_file_range answer 0: the reads go on.
  QFile version(QStringLiteral("/proc/version"));
  ASSERT_TRUE(version.open(QIODevice::ReadOnly));
  const QByteArray expected = version.readAll();
  fso().CopyFileChunked(QStringLiteral("/proc/version"), Path(QStringLiteral("in/version")), false);
  EXPECT_EQ(Read(QStringLiteral("in/version")), expected);
  EXPECT_FALSE(expected.isEmpty());
}

TEST_F(ChunkedCopyTest, RefusalsLeaveTheOldTargetAndNoTemporaryFile) {
  const QString source = Write(QStringLiteral("in/new.mp3"), "new");
  Write(QStringLiteral("out/song.mp3"), "old");
  const QString target = Path(QStringLiteral("out/song.mp3"));

  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(Path(QStringLiteral("in/gone.mp3")), target, true); }),
            err::FileNotFound);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, target, false); }), err::FileAlreadyExists);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, Path(QStringLiteral("none/a.mp3")), false); }),
            err::PathNotFound);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(target, Path(QStringLiteral("OUT/song.mp3")), true); }),
            err::PermissionDenied);  // the source itself, its folder named in other letters
  fso().SetReadOnly(target, true);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, target, true); }), err::PermissionDenied);
  fso().SetReadOnly(target, false);

  EXPECT_EQ(Read(QStringLiteral("out/song.mp3")), QByteArray("old"));
  EXPECT_EQ(Entries(QStringLiteral("out")), QStringList{QStringLiteral("song.mp3")});

  // On this disk, which tells letter case apart, a name in other letters is
  // another file: it is created beside the old one, which stays as it was.
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, Path(QStringLiteral("OUT/SONG.MP3")), false); }), 0);
  EXPECT_EQ(Read(QStringLiteral("out/SONG.MP3")), QByteArray("new"));
  EXPECT_EQ(Read(QStringLiteral("out/song.mp3")), QByteArray("old"));
  EXPECT_TRUE(fso().FileExistsAsNamed(Path(QStringLiteral("OUT/song.mp3"))));
  EXPECT_FALSE(fso().FileExistsAsNamed(Path(QStringLiteral("out/Song.mp3"))));
  EXPECT_TRUE(fso().FileExists(Path(QStringLiteral("out/Song.mp3"))));  // a lookup of a stored name still folds

  // Overwrite replaces the file of that very name in one rename.
  fso().CopyFileChunked(Write(QStringLiteral("in/newer.mp3"), "newer"), target, true);
  EXPECT_EQ(Read(QStringLiteral("out/song.mp3")), QByteArray("newer"));
  EXPECT_EQ(Read(QStringLiteral("out/SONG.MP3")), QByteArray("new"));
  QStringList entries = Entries(QStringLiteral("out"));
  entries.sort(Qt::CaseSensitive);
  EXPECT_EQ(entries, (QStringList{QStringLiteral("SONG.MP3"), QStringLiteral("song.mp3")}));
}

TEST_F(ChunkedCopyTest, CancelBeforeAnyChunkOrMidFileLeavesNothingNew) {
  const QByteArray bytes = Noise(9 << 20);
  const QString source = Write(QStringLiteral("in/big.dat"), bytes);
  Write(QStringLiteral("out/big.DAT"), "old");

  for (int cancelAt : {1, 2}) {
    int asked = 0;
    FileSystem::CopyHooks hooks;
    hooks.cancelled = [&] { return ++asked == cancelAt; };
    EXPECT_EQ(fso().CopyFileChunked(source, Path(QStringLiteral("out/big.DAT")), true, hooks),
              FileSystem::CopyOutcome::Cancelled);
    EXPECT_EQ(Read(QStringLiteral("out/big.DAT")), QByteArray("old"));
    EXPECT_EQ(Entries(QStringLiteral("out")), QStringList{QStringLiteral("big.DAT")});
    EXPECT_EQ(fso().CopyFileChunked(source, Path(QStringLiteral("out/fresh.DAT")), false, hooks),
              FileSystem::CopyOutcome::Complete);  // asked counts on, no cancel
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("out/fresh.DAT"))));
  }
}

TEST_F(ChunkedCopyTest, FaultAfterOneChunkAndFailedSyncsAreReported) {
  const QByteArray bytes = Noise(9 << 20);
  const QString source = Write(QStringLiteral("in/big.dat"), bytes);
  Write(QStringLiteral("full/big.DAT"), "old");
  Write(QStringLiteral("unsynced/big.DAT"), "old");
  FaultyFileSystem faulty;
  // The file's own sync fails: it must not have taken its name by then.
  faulty.Fail(QStringLiteral("SyncFile"), QStringLiteral("/unsynced/"), err::PathFileAccessError);
  faulty.Fail(QStringLiteral("CopyChunk"), QStringLiteral("/full/"), err::DiskFull);
  faulty.Fail(QStringLiteral("Sync"), QStringLiteral("/full"), err::PathFileAccessError);
  platform::SetFileSystem(&faulty);

  qint64 lastCopied = -1;
  FileSystem::CopyHooks hooks;
  hooks.progress = [&](qint64 copied, qint64) { lastCopied = copied; };
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, Path(QStringLiteral("full/big.DAT")), true, hooks); }),
            err::DiskFull);
  EXPECT_EQ(ErrorOf([&] { fso().SyncFileSystem(Path(QStringLiteral("full"))); }), err::PathFileAccessError);
  for (const bool overwrite : {true, false}) {
    const QString name = overwrite ? QStringLiteral("unsynced/big.DAT") : QStringLiteral("unsynced/new.DAT");
    EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, Path(name), overwrite); }), err::PathFileAccessError);
  }
  EXPECT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, Path(QStringLiteral("ok.DAT")), false); }), 0);
  platform::SetFileSystem(nullptr);

  EXPECT_EQ(lastCopied, 0);  // no report of a complete file
  EXPECT_EQ(Read(QStringLiteral("full/big.DAT")), QByteArray("old"));
  EXPECT_EQ(Entries(QStringLiteral("full")), QStringList{QStringLiteral("big.DAT")});
  EXPECT_EQ(Read(QStringLiteral("unsynced/big.DAT")), QByteArray("old"));
  EXPECT_EQ(Entries(QStringLiteral("unsynced")), QStringList{QStringLiteral("big.DAT")});
  EXPECT_EQ(Read(QStringLiteral("ok.DAT")), bytes);
  EXPECT_TRUE(FileSystem::IsPartialCopyName(QStringLiteral(".tunora-copy-Ab12Cd")));
}

// Copies waiting in a group keep no descriptor each: far more copies than
// the open-file limit allows wait together and all take their names.
TEST_F(ChunkedCopyTest, AGroupHoldsFarMoreCopiesThanTheOpenFileLimit) {
  const QString source = Write(QStringLiteral("in/song.dat"), "bytes of a song");
  QDir().mkpath(Path(QStringLiteral("out")));
  platform::CopyGroup group;
  FileSystem::CopyHooks hooks;
  hooks.group = &group;
  const int copies = 400;
  {
    const tunora::test::LoweredOpenFileLimit limit(tunora::test::LoweredOpenFileLimit::OpenDescriptors() + 64);
    for (int i = 0; i < copies; ++i) {
      ASSERT_EQ(ErrorOf([&] { fso().CopyFileChunked(source, Path(QStringLiteral("out/%1.dat").arg(i)), true, hooks); }), 0)
          << i;
    }
    EXPECT_EQ(group.Size(), copies);
    group.Publish();
  }
  const QStringList entries = Entries(QStringLiteral("out"));
  EXPECT_EQ(entries.size(), copies);
  EXPECT_TRUE(entries.filter(QStringLiteral(".tunora-copy-")).isEmpty());
  EXPECT_EQ(Read(QStringLiteral("out/399.dat")), QByteArray("bytes of a song"));
}

// A folder that appears under one target's name while its copy waits: that
// copy cannot take its name; the copies after it still take theirs, and the
// failure names the one left out, whose hidden file goes.
class FolderInTheWay : public FileSystem {
 public:
  FolderInTheWay(QString whenCopying, QString folder) : whenCopying_(std::move(whenCopying)), folder_(std::move(folder)) {}

 protected:
  void AfterChunk(const QString& target, qint64) override {
    if (target.endsWith(whenCopying_)) QDir().mkpath(folder_);
  }

 private:
  QString whenCopying_, folder_;
};

TEST_F(ChunkedCopyTest, ARenameFailingInAGroupLeavesTheOthersNamedAndNamesItsTarget) {
  const QString source = Write(QStringLiteral("in/song.dat"), "whole song");
  QDir().mkpath(Path(QStringLiteral("out")));
  FolderInTheWay disk(QStringLiteral("/3.dat"), Path(QStringLiteral("out/2.dat/inside")));
  platform::CopyGroup group;
  FileSystem::CopyHooks hooks;
  hooks.group = &group;
  for (int i = 1; i <= 4; ++i) disk.CopyFileChunked(source, Path(QStringLiteral("out/%1.dat").arg(i)), true, hooks);
  QString description;
  long number = 0;
  try {
    group.Publish();
  } catch (const BasicError& e) {
    number = e.number();
    description = e.description();
  }
  EXPECT_NE(number, 0);
  EXPECT_TRUE(description.endsWith(QStringLiteral(": not copied: ") + Path(QStringLiteral("out/2.dat"))))
      << description.toStdString();
  EXPECT_EQ(Entries(QStringLiteral("out")), (QStringList{QStringLiteral("1.dat"), QStringLiteral("3.dat"), QStringLiteral("4.dat")}));
  for (const char* name : {"out/1.dat", "out/3.dat", "out/4.dat"}) EXPECT_EQ(Read(QString::fromLatin1(name)), QByteArray("whole song"));
  EXPECT_EQ(group.Size(), 0);
}

// The folder's sync failing once the new names are in place is a late
// failure: the copies count as done, and the failure is reported for the log.
TEST_F(ChunkedCopyTest, AFolderSyncFailingAfterTheRenameIsReportedNotRaised) {
  const QString source = Write(QStringLiteral("in/song.dat"), "whole song");
  QDir().mkpath(Path(QStringLiteral("out")));
  QStringList reported;
  platform::SetLateFailureLog(
      [&](const QString& procedure, const BasicError& e) { reported << procedure + QLatin1Char('=') + e.text(); });
  FaultyFileSystem faulty;
  faulty.Fail(QStringLiteral("SyncFolder"), QStringLiteral("/out"), err::PathFileAccessError);
  platform::SetFileSystem(&faulty);
  const long alone = ErrorOf([&] { fso().CopyFileChunked(source, Path(QStringLiteral("out/alone.dat")), false); });
  platform::CopyGroup group;
  FileSystem::CopyHooks hooks;
  hooks.group = &group;
  const long grouped = ErrorOf([&] {
    fso().CopyFileChunked(source, Path(QStringLiteral("out/grouped.dat")), false, hooks);
    group.Publish();
  });
  platform::SetFileSystem(nullptr);
  platform::SetLateFailureLog(nullptr);
  EXPECT_EQ(alone, 0);
  EXPECT_EQ(grouped, 0);
  EXPECT_EQ(Read(QStringLiteral("out/alone.dat")), QByteArray("whole song"));
  EXPECT_EQ(Read(QStringLiteral("out/grouped.dat")), QByteArray("whole song"));
  const QString expected = QStringLiteral("SyncFolder=75 '  Path/File access error: ") + Path(QStringLiteral("out"));
  EXPECT_EQ(reported, (QStringList{expected, expected}));
}

}  // namespace
