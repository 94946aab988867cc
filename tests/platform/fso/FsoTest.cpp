/*
 * Tests the file-system service reached through fso(). Its lookups ignore letter case while new
 * names keep the spelling given. Each call is checked for the error number it raises on clashes,
 * missing paths and read-only files, along with its listings, 64-bit sizes and the FileSystem name
 * helpers. The fixture writes and reads under a temporary folder with Qt directly, so every check
 * compares the service against what is really on disk. FaultyFsoTest installs a FaultyFileSystem
 * as the shared object so that chosen operations fail on chosen paths; the bool helpers NewFolder
 * and DelFile are checked beside it.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"

using platform::BasicError;
using platform::FileSystem;
using platform::fso;

namespace {

// Each test gets a fresh temporary folder; Path joins names under it in exactly the spelling
// given, so case handling is checked against real on-disk names.
class FsoTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }
  // Parent folders are made first, so nested names such as "Picture/Song.MP3" can be written in
  // one call; a failed open is a test failure, but the path is still returned.
  QString Write(const QString& name, const QByteArray& bytes) const {
    const QString p = Path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return p;
  }
  // An unreadable file yields "<missing>" rather than empty bytes, so a comparison with expected
  // content fails visibly instead of matching an empty file.
  QByteArray Read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // The error number a call raises, 0 when it raises none.
  template <class F>
  static long ErrorOf(F&& call) {
    try {
      call();
    } catch (const BasicError& e) {
      return e.number();
    }
    return 0;
  }
  QTemporaryDir dir_;
};

TEST_F(FsoTest, LookupsIgnoreLetterCaseButCreationKeepsSpelling) {
  Write(QStringLiteral("Picture/Song.MP3"), "x");
  Write(QStringLiteral("Karaoke.mdb"), "db");
  EXPECT_TRUE(fso().FileExists(Path(QStringLiteral("picture/song.mp3"))));
  EXPECT_TRUE(fso().FileExists(Path(QStringLiteral("karaoke.mdb"))));
  // Resolve maps a path written in any case to the spelling on disk; a path that matches nothing
  // comes back unchanged.
  EXPECT_EQ(fso().Resolve(Path(QStringLiteral("PICTURE/song.mp3"))), Path(QStringLiteral("Picture/Song.MP3")));
  EXPECT_TRUE(fso().FolderExists(Path(QStringLiteral("picture"))));
  EXPECT_FALSE(fso().FileExists(Path(QStringLiteral("picture"))));      // a folder is not a file
  EXPECT_FALSE(fso().FolderExists(Path(QStringLiteral("Karaoke.mdb"))));  // a file is not a folder
  EXPECT_EQ(fso().Resolve(Path(QStringLiteral("nothing/here"))), Path(QStringLiteral("nothing/here")));

  // The existing parent is found as "picture", but the new folder keeps the spelling "Slide",
  // checked under the real parent name.
  fso().CreateFolder(Path(QStringLiteral("picture/Slide")));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("Picture/Slide"))).isDir());
  EXPECT_EQ(fso().ReadFile(Path(QStringLiteral("KARAOKE.MDB"))), QByteArray("db"));
}

TEST_F(FsoTest, CreateFolderRaisesExistsAndMissingParent) {
  fso().CreateFolder(Path(QStringLiteral("song")));
  // "SONG" clashes with "song" because the existence check ignores case.
  EXPECT_EQ(ErrorOf([&] { fso().CreateFolder(Path(QStringLiteral("SONG"))); }), platform::err::FileAlreadyExists);
  // CreateFolder makes only the last folder: with its parent missing it raises and leaves no "a"
  // behind.
  EXPECT_EQ(ErrorOf([&] { fso().CreateFolder(Path(QStringLiteral("a/b"))); }), platform::err::PathNotFound);
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a"))));
}

TEST_F(FsoTest, CopyFileHonoursOverwriteReadOnlyAndFolderTargets) {
  const QString src = Write(QStringLiteral("in/เพลง.mp3"), "new");
  Write(QStringLiteral("out/เพลง.mp3"), "old");
  QDir().mkpath(Path(QStringLiteral("out2")));
  EXPECT_EQ(ErrorOf([&] { fso().CopyFile(Path(QStringLiteral("in/none.mp3")), Path(QStringLiteral("x")), true); }),
            platform::err::FileNotFound);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFile(src, Path(QStringLiteral("out/เพลง.mp3")), false); }),
            platform::err::FileAlreadyExists);
  // A refused copy leaves the existing target's content untouched.
  EXPECT_EQ(Read(QStringLiteral("out/เพลง.mp3")), QByteArray("old"));
  EXPECT_EQ(ErrorOf([&] { fso().CopyFile(src, Path(QStringLiteral("nofolder/a.mp3")), false); }),
            platform::err::PathNotFound);

  // A read-only target refuses even an overwrite; the flag is cleared afterwards so the next copy
  // can succeed.
  fso().SetReadOnly(Path(QStringLiteral("out/เพลง.mp3")), true);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFile(src, Path(QStringLiteral("out/เพลง.mp3")), true); }),
            platform::err::PermissionDenied);
  EXPECT_EQ(Read(QStringLiteral("out/เพลง.mp3")), QByteArray("old"));
  fso().SetReadOnly(Path(QStringLiteral("out/เพลง.mp3")), false);

  // "OUT" resolves to the existing "out", so the file there is replaced rather than a second
  // folder being made.
  fso().CopyFile(src, Path(QStringLiteral("OUT/เพลง.mp3")), true);
  EXPECT_EQ(Read(QStringLiteral("out/เพลง.mp3")), QByteArray("new"));
  // A trailing slash means copy into that folder under the source's name; the modification time is
  // carried over.
  fso().CopyFile(src, Path(QStringLiteral("out2/")), false);  // into a folder
  EXPECT_EQ(Read(QStringLiteral("out2/เพลง.mp3")), QByteArray("new"));
  EXPECT_EQ(QFileInfo(Path(QStringLiteral("out2/เพลง.mp3"))).lastModified(), QFileInfo(src).lastModified());
  // Hidden entries are included, so a second copy in another case or a leftover hidden file would
  // show here.
  EXPECT_EQ(QDir(Path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList{"เพลง.mp3"});
}

TEST_F(FsoTest, MoveFileRefusesClashesButRenamesLetterCase) {
  Write(QStringLiteral("a.mp3"), "A");
  Write(QStringLiteral("b.mp3"), "B");
  // "B.MP3" names the existing b.mp3, so the move is refused and b.mp3 keeps its bytes.
  EXPECT_EQ(ErrorOf([&] { fso().MoveFile(Path(QStringLiteral("a.mp3")), Path(QStringLiteral("B.MP3"))); }),
            platform::err::FileAlreadyExists);
  EXPECT_EQ(Read(QStringLiteral("b.mp3")), QByteArray("B"));
  EXPECT_EQ(ErrorOf([&] { fso().MoveFile(Path(QStringLiteral("gone.mp3")), Path(QStringLiteral("c.mp3"))); }),
            platform::err::FileNotFound);
  // Renaming a file to its own name in another case is not a clash and succeeds.
  fso().MoveFile(Path(QStringLiteral("a.mp3")), Path(QStringLiteral("A.mp3")));
  EXPECT_EQ(Read(QStringLiteral("A.mp3")), QByteArray("A"));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a.mp3"))));
  QDir().mkpath(Path(QStringLiteral("sub")));
  fso().MoveFile(Path(QStringLiteral("A.mp3")), Path(QStringLiteral("sub/")));
  EXPECT_EQ(Read(QStringLiteral("sub/A.mp3")), QByteArray("A"));
}

TEST_F(FsoTest, DeleteRespectsReadOnlyUnlessForced) {
  const QString file = Write(QStringLiteral("ro.mp3"), "x");
  fso().SetReadOnly(file, true);
  EXPECT_TRUE(fso().IsReadOnly(file));
  EXPECT_EQ(ErrorOf([&] { fso().DeleteFile(file); }), platform::err::PermissionDenied);
  EXPECT_TRUE(QFileInfo::exists(file));
  // Forced deletion removes a read-only file, even when named in another case.
  fso().DeleteFile(Path(QStringLiteral("RO.MP3")), true);
  EXPECT_FALSE(QFileInfo::exists(file));
  EXPECT_EQ(ErrorOf([&] { fso().DeleteFile(file); }), platform::err::FileNotFound);

  Write(QStringLiteral("album/1.mp3"), "1");
  const QString ro = Write(QStringLiteral("album/z/2.mp3"), "2");
  fso().SetReadOnly(ro, true);
  // A read-only file deep inside makes the whole folder deletion fail before anything is removed.
  EXPECT_EQ(ErrorOf([&] { fso().DeleteFolder(Path(QStringLiteral("album"))); }), platform::err::PermissionDenied);
  EXPECT_EQ(Read(QStringLiteral("album/1.mp3")), QByteArray("1"));  // nothing removed half way
  fso().DeleteFolder(Path(QStringLiteral("Album")), true);
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("album"))));
  EXPECT_EQ(ErrorOf([&] { fso().DeleteFolder(Path(QStringLiteral("album"))); }), platform::err::PathNotFound);
}

TEST_F(FsoTest, MoveFolderKeepsContentAndRefusesExistingTarget) {
  Write(QStringLiteral("old/1.mp3"), "1");
  QDir().mkpath(Path(QStringLiteral("taken")));
  // "Taken" clashes with the existing "taken".
  EXPECT_EQ(ErrorOf([&] { fso().MoveFolder(Path(QStringLiteral("old")), Path(QStringLiteral("Taken"))); }),
            platform::err::FileAlreadyExists);
  fso().MoveFolder(Path(QStringLiteral("OLD")), Path(QStringLiteral("new")));
  EXPECT_EQ(Read(QStringLiteral("new/1.mp3")), QByteArray("1"));
  EXPECT_EQ(ErrorOf([&] { fso().MoveFolder(Path(QStringLiteral("old")), Path(QStringLiteral("x"))); }),
            platform::err::PathNotFound);
}

TEST_F(FsoTest, ListingsAreSortedFilteredWithoutCaseAndSkipHidden) {
  for (const char* name : {"b.MP3", "a.mp3", "c.wav", ".hidden.mp3", "sub/d.mp3"}) Write(QString::fromUtf8(name), "");
  QDir().mkpath(Path(QStringLiteral("Another")));
  // The pattern matches "b.MP3" too, so filters ignore case; hidden files, folders and files in
  // subfolders are not listed.
  EXPECT_EQ(fso().ListFiles(dir_.path(), {QStringLiteral("*.mp3")}), (QStringList{"a.mp3", "b.MP3"}));
  EXPECT_EQ(fso().ListFiles(dir_.path()), (QStringList{"a.mp3", "b.MP3", "c.wav"}));
  EXPECT_EQ(fso().ListFolders(dir_.path()), (QStringList{"Another", "sub"}));
  EXPECT_EQ(ErrorOf([&] { fso().ListFiles(Path(QStringLiteral("missing"))); }), platform::err::PathNotFound);
}

TEST_F(FsoTest, SizesAreSixtyFourBitAndDatesLocal) {
  const QString big = Write(QStringLiteral("big.vob"), "");
  QFile f(big);
  // 5 GiB is 5 * 1024^3 = 5368709120 bytes, past the 32-bit range, so a size truncated to 32 bits
  // would fail the next check.
  ASSERT_TRUE(f.resize(Q_INT64_C(5) * 1024 * 1024 * 1024));  // sparse: no disk space used
  EXPECT_EQ(fso().FileSize(big), Q_INT64_C(5368709120));
  EXPECT_EQ(fso().DateLastModified(big).timeSpec(), Qt::LocalTime);
  EXPECT_EQ(ErrorOf([&] { fso().FileSize(Path(QStringLiteral("none"))); }), platform::err::FileNotFound);
}

TEST_F(FsoTest, WriteFileReplacesWholeOrNothing) {
  fso().WriteFile(Path(QStringLiteral("list.txt")), "one");
  // Writing through "LIST.txt" replaces the existing list.txt rather than creating a second file.
  fso().WriteFile(Path(QStringLiteral("LIST.txt")), "two");
  EXPECT_EQ(Read(QStringLiteral("list.txt")), QByteArray("two"));
  fso().SetReadOnly(Path(QStringLiteral("list.txt")), true);
  EXPECT_EQ(ErrorOf([&] { fso().WriteFile(Path(QStringLiteral("list.txt")), "three"); }),
            platform::err::PermissionDenied);
  // A refused write leaves the old content whole.
  EXPECT_EQ(Read(QStringLiteral("list.txt")), QByteArray("two"));
  EXPECT_EQ(ErrorOf([&] { fso().WriteFile(Path(QStringLiteral("no/list.txt")), "x"); }), platform::err::PathNotFound);
}

// Trailing slashes are dropped before splitting ("/song/" gives "song" under "/"); backslashes
// also separate; a dot in a folder name is no extension; a bare name has an empty parent.
TEST(FsoNames, NameHelpers) {
  struct Case {
    const char* path;
    const char* file;
    const char* base;
    const char* ext;
    const char* parent;
  } cases[] = {
      {"a/b/c.mp3", "c.mp3", "c", "mp3", "a/b"},
      {"/song/0001.mpeg", "0001.mpeg", "0001", "mpeg", "/song"},
      {"/song/", "song", "song", "", "/"},
      {"D:\\Karaoke\\x.dat", "x.dat", "x", "dat", "D:\\Karaoke"},
      {"noext", "noext", "noext", "", ""},
      {"/a.b/c", "c", "c", "", "/a.b"},
  };
  for (const Case& c : cases) {
    const QString p = QString::fromUtf8(c.path);
    EXPECT_EQ(FileSystem::GetFileName(p), QString::fromUtf8(c.file)) << c.path;
    EXPECT_EQ(FileSystem::GetBaseName(p), QString::fromUtf8(c.base)) << c.path;
    EXPECT_EQ(FileSystem::GetExtensionName(p), QString::fromUtf8(c.ext)) << c.path;
    EXPECT_EQ(FileSystem::GetParentFolderName(p), QString::fromUtf8(c.parent)) << c.path;
  }
  EXPECT_EQ(FileSystem::BuildPath(QStringLiteral("/a"), QStringLiteral("b")), QStringLiteral("/a/b"));
  // A separator is added only when the folder lacks one; an empty folder gives the name alone.
  EXPECT_EQ(FileSystem::BuildPath(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a/b"));
  EXPECT_EQ(FileSystem::BuildPath(QString(), QStringLiteral("b")), QStringLiteral("b"));
}

class FaultyFsoTest : public FsoTest {
 protected:
  // Every fso() call in these tests goes to faulty_, and TearDown passes nullptr to put the
  // default service back.
  void SetUp() override { platform::SetFileSystem(&faulty_); }
  void TearDown() override { platform::SetFileSystem(nullptr); }
  platform::FaultyFileSystem faulty_;
};

TEST_F(FaultyFsoTest, ChosenOperationsFailOnChosenPathsThroughSharedObject) {
  const QString file = Write(QStringLiteral("song/locked.mp3"), "x");
  // Each fault names an operation, a text found in the paths it applies to, and the error number
  // raised.
  faulty_.Fail(QStringLiteral("DeleteFile"), QStringLiteral("locked"), platform::err::PermissionDenied);
  faulty_.Fail(QStringLiteral("Read"), QStringLiteral("locked"), platform::err::PathFileAccessError);
  EXPECT_EQ(&fso(), &faulty_);
  EXPECT_EQ(ErrorOf([&] { fso().DeleteFile(file, true); }), platform::err::PermissionDenied);
  EXPECT_EQ(ErrorOf([&] { fso().ReadFile(file); }), platform::err::PathFileAccessError);
  // DelFile reports the failure as false instead of raising, and the file stays.
  EXPECT_FALSE(platform::DelFile(file));
  EXPECT_TRUE(QFileInfo::exists(file));
  // "*" applies to every operation: the copy and the folder creation below both fail on paths
  // containing "song".
  faulty_.Fail(QStringLiteral("*"), QStringLiteral("song"), platform::err::DiskFull);
  EXPECT_EQ(ErrorOf([&] { fso().CopyFile(file, Path(QStringLiteral("x.mp3")), false); }), platform::err::DiskFull);
  EXPECT_FALSE(platform::NewFolder(Path(QStringLiteral("song/new"))));
  // With the faults cleared, the same file deletes normally.
  faulty_.Clear();
  EXPECT_TRUE(platform::DelFile(file));
  platform::SetFileSystem(nullptr);
  // After nullptr, fso() no longer returns faulty_, so the default service is back.
  EXPECT_NE(&fso(), &faulty_);
}

TEST_F(FsoTest, NewFolderAndDelFile) {
  // Unlike CreateFolder, NewFolder makes every missing parent and answers with a bool.
  EXPECT_TRUE(platform::NewFolder(Path(QStringLiteral("a/b/c"))));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("a/b/c"))).isDir());
  // A folder already there in another case counts as success and no second folder is created.
  EXPECT_TRUE(platform::NewFolder(Path(QStringLiteral("A/B/c"))));  // exists already, other case
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"a"});
  Write(QStringLiteral("file"), "x");
  // A file standing where a parent folder should be gives false, as does an empty path.
  EXPECT_FALSE(platform::NewFolder(Path(QStringLiteral("file/sub"))));
  EXPECT_FALSE(platform::NewFolder(QString()));

  const QString ro = Write(QStringLiteral("ro.mp3"), "x");
  fso().SetReadOnly(ro, true);
  // DelFile removes a read-only file without being forced, and answers true for a file already
  // gone.
  EXPECT_TRUE(platform::DelFile(Path(QStringLiteral("RO.mp3"))));
  EXPECT_FALSE(QFileInfo::exists(ro));
  EXPECT_TRUE(platform::DelFile(ro));  // already gone
}

}  // namespace
