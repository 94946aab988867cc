// A whole new file taking its name, on disks that cannot rename without
// replacing (exFAT, FAT32 and NTFS through FUSE answer renameat2's
// RENAME_NOREPLACE with EINVAL) and have no hard links (EPERM): a free name
// is taken, an existing file is never replaced unless asked, and nothing
// hidden stays behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/fso/SystemError.h"
#include "platform/fso/TemporaryFile.h"

using platform::FaultyFileSystem;

namespace {

struct Disk {
  const char* name;
  int renameNoReplace;  // what renameat2(RENAME_NOREPLACE) answers; 0 where it works
};

const Disk kDisks[] = {{"a disk that renames without replacing", 0},
                       {"exFAT or FAT32 through FUSE (EINVAL)", EINVAL},
                       {"a kernel without renameat2 (ENOSYS)", ENOSYS}};

class Placement : public ::testing::TestWithParam<Disk> {
 protected:
  void SetUp() override {
    if (GetParam().renameNoReplace)
      disk.Fail({QStringLiteral("RenameNoReplace"), [](const QString&) { return true; }, GetParam().renameNoReplace});
    // No second name for a file, as on exFAT and FAT32.
    disk.Fail(QStringLiteral("LinkFile"), QString(), platform::err::PermissionDenied);
    platform::SetFileSystem(&disk);
  }
  void TearDown() override { platform::SetFileSystem(nullptr); }

  QString Write(const QString& name, const QByteArray& bytes) const {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  QByteArray Read(const QString& name) const {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Publishes a new file holding bytes as name; the error number, 0 when placed.
  long Publish(const QString& name, const QByteArray& bytes, bool overwrite) const {
    platform::TemporaryFile temp(dir.path(), QStringLiteral(".new."));
    QFile f(temp.path());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    try {
      temp.Publish(dir.filePath(name), overwrite);
      return 0;
    } catch (const platform::BasicError& e) {
      return e.number();
    }
  }
  QStringList Entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir dir;
  FaultyFileSystem disk;
};

TEST_P(Placement, ANewFileTakesAFreeNameAndNeverAnExistingOne) {
  EXPECT_EQ(Publish(QStringLiteral("kept.mdb"), "new", false), 0);
  EXPECT_EQ(Read(QStringLiteral("kept.mdb")), "new");

  Write(QStringLiteral("old.mdb"), "old");
  EXPECT_EQ(Publish(QStringLiteral("old.mdb"), "second", false), platform::err::FileAlreadyExists);
  EXPECT_EQ(Read(QStringLiteral("old.mdb")), "old");
  EXPECT_EQ(Publish(QStringLiteral("old.mdb"), "replacing", true), 0);
  EXPECT_EQ(Read(QStringLiteral("old.mdb")), "replacing");
  EXPECT_EQ(Entries(), (QStringList{"kept.mdb", "old.mdb"}));
}

// The chunked copy (an import, an export, a kept copy of a damaged library)
// takes its name the same way.
TEST_P(Placement, AChunkedCopyTakesAFreeNameAndLeavesAnExistingFile) {
  const QString source = Write(QStringLiteral("song.dat"), QByteArray(3 << 20, 's'));
  auto& fs = platform::fso();
  EXPECT_EQ(fs.CopyFileChunked(source, dir.filePath(QStringLiteral("copy.dat")), false),
            platform::FileSystem::CopyOutcome::Complete);
  EXPECT_EQ(Read(QStringLiteral("copy.dat")), QByteArray(3 << 20, 's'));
  Write(QStringLiteral("taken.dat"), "mine");
  try {
    fs.CopyFileChunked(source, dir.filePath(QStringLiteral("taken.dat")), false);
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const platform::BasicError& e) {
    EXPECT_EQ(e.number(), platform::err::FileAlreadyExists);
  }
  EXPECT_EQ(Read(QStringLiteral("taken.dat")), "mine");
  EXPECT_EQ(Entries(), (QStringList{"copy.dat", "song.dat", "taken.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Disks, Placement, ::testing::ValuesIn(kDisks),
                         [](const ::testing::TestParamInfo<Disk>& info) {
                           return std::string(info.param.renameNoReplace == 0        ? "RenamesWithoutReplacing"
                                              : info.param.renameNoReplace == EINVAL ? "RefusesWithEinval"
                                                                                     : "RefusesWithEnosys");
                         });

}  // namespace
