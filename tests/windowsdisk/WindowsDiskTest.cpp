// A library kept on a USB disk formatted for Windows, as many hosts keep it:
// exFAT and FAT32 (no hard links, no rename without replace, names found in
// any letters) and NTFS, each through the FUSE driver Debian ships, on an
// image file made and mounted here. Each of the programs' runs that write the
// library or files beside it goes through on such a disk: the library whole
// after it in the stock sqlite3 shell's eyes, under its own name and letters,
// and nothing of the run left beside it (no lock file, no hidden file).
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <linux/loop.h>
#include <map>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FolderCatcher.h"
#include "ImportFixture.h"
#include "support/SameCounterCopy.h"
#include "LibraryFixture.h"
#include "core/Conn.h"
#include "core/modODBC.h"
#include "core/NameKeyFill.h"
#include "platform/fso/FolderStamp.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListSnapshot.h"
#include "library/SongFileRenamer.h"
#include "library/clsSong.h"
#include "manager/library/LibraryBackup.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "manager/transfer/frmExportMusic.h"
#include "manager/transfer/frmFileCopy.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "setup/ProgramFolderLayout.h"
#include "upgrade/UpgradeRun.h"
#include "upgrade/modODBC.h"

namespace tunora::test {
namespace {

using platform::ui::Script;

enum class DiskFormat { ExFat, Fat32, Ntfs };

std::string FormatName(DiskFormat format) {
  switch (format) {
    case DiskFormat::ExFat: return "exFAT";
    case DiskFormat::Fat32: return "FAT32";
    case DiskFormat::Ntfs: return "NTFS";
  }
  return "?";
}

// Runs a program to its end; "" when it succeeded, else what went wrong.
QString RunToEnd(const QString& program, const QStringList& arguments) {
  const QString found = QStandardPaths::findExecutable(program, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
  if (found.isEmpty()) return program + " is not installed";
  QProcess p;
  p.start(found, arguments);
  if (!p.waitForFinished(120000)) return program + " did not finish";
  if (p.exitCode() != 0) return program + " failed: " + QString::fromUtf8(p.readAllStandardError()).trimmed();
  return {};
}

// A loop device over the image that goes by itself once its last user (the
// FUSE driver) closes it, so that no run leaves one behind.
QString AttachLoop(const QString& image, int* held, QString* why) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    *why = "no /dev/loop-control: " + QString::fromLocal8Bit(strerror(errno));
    return {};
  }
  const int backing = ::open(QFile::encodeName(image).constData(), O_RDWR | O_CLOEXEC);
  QString device;
  for (int attempt = 0; attempt < 20 && device.isEmpty(); ++attempt) {
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) break;
    const QString candidate = QStringLiteral("/dev/loop%1").arg(number);
    const int loop = ::open(QFile::encodeName(candidate).constData(), O_RDWR | O_CLOEXEC);
    if (loop < 0) break;
    loop_config config {};
    config.fd = unsigned(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (::ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
      device = candidate;
      *held = loop;
    } else {
      *why = "no loop device: " + QString::fromLocal8Bit(strerror(errno));
      ::close(loop);
      if (errno != EBUSY) break;  // another run took that one meanwhile: the next
    }
  }
  ::close(backing);
  ::close(control);
  return device;
}

bool IsMountPoint(const QString& path) {
  struct stat here {}, parent {};
  return ::stat(QFile::encodeName(path).constData(), &here) == 0 &&
         ::stat(QFile::encodeName(path + "/..").constData(), &parent) == 0 && here.st_dev != parent.st_dev;
}

// One file system on an image file, mounted by its FUSE driver running in
// the foreground as a child of the test, which ends with the test even when
// the test is killed (PR_SET_PDEATHSIG): the driver then unmounts it.
class MountedDisk {
 public:
  static std::unique_ptr<MountedDisk> Mount(DiskFormat format, QString* why) {
    if (::geteuid() != 0) {
      *why = "mounting a disk image needs root";
      return nullptr;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      *why = "no /dev/fuse here: FUSE file systems cannot be mounted";
      return nullptr;
    }
    auto disk = std::unique_ptr<MountedDisk>(new MountedDisk);
    if (!disk->work_.isValid()) {
      *why = "no temporary folder";
      return nullptr;
    }
    const QString image = disk->work_.filePath("disk.img");
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(96) << 20)) {
      *why = "cannot make the image file";
      return nullptr;
    }
    file.close();
    QDir().mkpath(disk->path());
    QString device = image;
    QStringList driver;
    switch (format) {
      case DiskFormat::ExFat:
        *why = RunToEnd("mkfs.exfat", {image});
        if (why->isEmpty()) device = AttachLoop(image, &disk->loop_, why);
        if (device.isEmpty()) return nullptr;
        driver = {"mount.exfat-fuse", "-d", device, disk->path()};
        break;
      case DiskFormat::Fat32:
        *why = RunToEnd("mkfs.vfat", {"-F", "32", image});
        driver = {"fusefat", "-f", "-o", "rw+", image, disk->path()};
        break;
      case DiskFormat::Ntfs:
        *why = RunToEnd("mkntfs", {"-F", "-f", "-q", image});
        driver = {"ntfs-3g", "-o", "no_detach", image, disk->path()};
        break;
    }
    if (!why->isEmpty()) return nullptr;
    if (!disk->StartDriver(driver, why)) return nullptr;
    return disk;
  }

  ~MountedDisk() {
    if (driver_ > 0) {
      // Unmounted, the driver ends by itself; one that does not is told to.
      bool unmounted = false;
      for (int attempt = 0; attempt < 50 && !unmounted; ++attempt) {
        unmounted = ::umount2(QFile::encodeName(path()).constData(), 0) == 0 || errno == EINVAL;
        if (!unmounted) QThread::msleep(100);
      }
      if (!unmounted) ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
      int status = 0;
      for (int waited = 0; ::waitpid(driver_, &status, WNOHANG) == 0; waited += 20) {
        if (waited == 10000) ::kill(driver_, SIGTERM);
        if (waited == 20000) ::kill(driver_, SIGKILL);
        QThread::msleep(20);
      }
    }
    if (loop_ >= 0) ::close(loop_);
  }

  QString path() const { return work_.filePath("mnt"); }

 private:
  MountedDisk() = default;

  bool StartDriver(const QStringList& command, QString* why) {
    const QString program = QStandardPaths::findExecutable(command[0], {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (program.isEmpty()) {
      *why = command[0] + " is not installed";
      return false;
    }
    std::vector<QByteArray> args;
    for (const QString& a : command) args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray binary = QFile::encodeName(program);
    const pid_t parent = ::getpid();
    driver_ = ::fork();
    if (driver_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(1);
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execv(binary.constData(), argv.data());
      ::_exit(127);
    }
    if (driver_ < 0) {
      *why = "cannot start " + command[0];
      return false;
    }
    // Waits for the mount (or the driver's end); the limit only ends a wait
    // on a driver that hangs.
    for (int waited = 0; waited < 60000; waited += 20) {
      if (IsMountPoint(path())) {
        if (loop_ >= 0) {
          ::close(loop_);  // the driver holds the device now
          loop_ = -1;
        }
        return true;
      }
      int status = 0;
      if (::waitpid(driver_, &status, WNOHANG) == driver_) {
        driver_ = -1;
        *why = command[0] + " ended without mounting the disk";
        return false;
      }
      QThread::msleep(20);
    }
    *why = command[0] + " did not mount the disk";
    return false;
  }

  QTemporaryDir work_{QDir::tempPath() + "/tunora-disk-XXXXXX"};
  pid_t driver_ = -1;
  int loop_ = -1;
};

// The stock sqlite3 shell's answer to the statements on the file.
QString StockShell(const QString& file, const QString& sql) {
  const QString shell = QStandardPaths::findExecutable("sqlite3");
  if (shell.isEmpty()) return "no sqlite3 shell installed";
  QProcess p;
  p.start(shell, {"-bail", file, sql});
  if (!p.waitForFinished(60000)) return "sqlite3 did not finish";
  const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
  if (p.exitCode() != 0 || !err.isEmpty()) return "failed: " + err;
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What a run may have left below folder: lock files, journals, hidden files
// (a temporary copy, a file FUSE hid while it was open). The settings store
// of the test's program folder is the one hidden file of its own.
QStringList Leftovers(const QString& folder) {
  QStringList left;
  QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString name = it.fileName();
    if (name == ".registry.ini") continue;
    if (name.startsWith('.') || name.endsWith(".lock") || name.endsWith("-journal") || name.endsWith("-wal") ||
        name.endsWith("-shm"))
      left << QDir(folder).relativeFilePath(path);
  }
  return left;
}

// Whether the disk keeps the bytes of a file that is reopened and written
// beyond its end, as SQLite does to a database that grows: fusefat loses
// them (the file comes back shorter, its new pages gone) when the file
// already ends on a 16 KiB page at 160 KiB.
bool KeepsAGrowingFile(const QString& folder) {
  const QString path = folder + "/.growing";
  QByteArray expected(262144, '\0');
  for (int i = 0; i < expected.size(); ++i) expected[i] = char(i * 7 + i / 4096);
  {
    QFile first(path);
    if (!first.open(QIODevice::WriteOnly)) return false;
    first.write(expected.left(163840));
  }
  {
    QFile again(path);
    if (!again.open(QIODevice::ReadWrite)) return false;
    again.seek(163840);
    again.write(expected.mid(163840));
  }
  QFile back(path);
  const bool kept = back.open(QIODevice::ReadOnly) && back.readAll() == expected;
  QFile::remove(path);
  return kept;
}

class WindowsDisk : public ImportTest, public ::testing::WithParamInterface<DiskFormat> {
 public:
  static void TearDownTestSuite() { Disks().clear(); }

 protected:
  void SetUp() override {
    auto& disks = Disks();
    if (!disks.count(GetParam())) {
      QString why;
      disks[GetParam()] = MountedDisk::Mount(GetParam(), &why);
      if (!disks[GetParam()]) Reasons()[GetParam()] = why;
    }
    if (!disks[GetParam()]) GTEST_SKIP() << FormatName(GetParam()) << " not mounted: " << Reasons()[GetParam()].toStdString();
    // The program folder made on the disk.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disks[GetParam()]->path()));
    ImportTest::SetUp();
    qputenv("TMPDIR", oldTemp);
    if (oldTemp.isEmpty()) qunsetenv("TMPDIR");
    ASSERT_TRUE(home->path().startsWith(disks[GetParam()]->path()));
    // On the disk in small letters, named "Karaoke.mdb" by the programs.
    MakeLibrary(QStringLiteral("karaoke.mdb"));
    if (!ThaiNames()) {
      // Files named after the songs need names this driver can store.
      core::Conn().OpenFile(Library());
      core::Conn().Execute("UPDATE song SET name = 'Song ' || id, namesong = 'Singer ' || idAlbum");
      core::Conn().Close();
    }
  }
  // fusefat stores names of ASCII letters only (the system's own vfat driver
  // stores any): songs named in Thai are named in Latin letters there.
  bool ThaiNames() const { return GetParam() != DiskFormat::Fat32; }
  QString Name(const QString& thai, const QString& latin) const { return ThaiNames() ? thai : latin; }
  void TearDown() override {
    if (!home) return;
    upgrade::modODBC::Conn().Close();
    ImportTest::TearDown();
  }

  QString Library() const { return home->file("karaoke.mdb"); }
  // The library as the disk names it: one file, in its own letters.
  QStringList LibraryNames() const {
    return QDir(home->path()).entryList({"karaoke.mdb"}, QDir::Files | QDir::Hidden);
  }
  void ExpectWhole(const QString& file) const {
    EXPECT_EQ(StockShell(file, "PRAGMA integrity_check"), "ok") << file.toStdString();
  }
  // The library whole, under its name, alone: to be asked with no
  // connection of ours open.
  void ExpectLibraryWholeAndAlone() const {
    EXPECT_EQ(LibraryNames(), QStringList{"karaoke.mdb"});
    ExpectWhole(Library());
    EXPECT_EQ(Leftovers(home->path()), QStringList());
  }
  qint64 SongsIn(const QString& file) const { return StockShell(file, "SELECT count(*) FROM song").toLongLong(); }

 private:
  static std::map<DiskFormat, std::unique_ptr<MountedDisk>>& Disks() {
    static std::map<DiskFormat, std::unique_ptr<MountedDisk>> disks;
    return disks;
  }
  static std::map<DiskFormat, QString>& Reasons() {
    static std::map<DiskFormat, QString> reasons;
    return reasons;
  }
};

TEST_P(WindowsDisk, TheLayoutMakesAProgramFolderWithItsLibrary) {
  const QString folder = home->file("Tunora");
  QDir().mkpath(folder);
  const setup::LayoutResult r = setup::LayOutProgramFolder(folder, /*withDemoAlbum=*/false);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_TRUE(r.created.contains("karaoke.mdb"));
  ExpectWhole(folder + "/karaoke.mdb");
  EXPECT_EQ(Leftovers(folder), QStringList());
}

// A compaction, a backup, then a play counted by another program in the
// stock shell, with the manager still connected: the library stays whole,
// and each program sees what the other wrote.
TEST_P(WindowsDisk, CompactionAndBackupLeaveTheLibraryWholeForTheNextWriter) {
  QDir().mkpath(home->file("Save"));
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  ASSERT_EQ(modODBC::CompactDB(), -1) << Log().toStdString();
  EXPECT_EQ(LibraryNames(), QStringList{"karaoke.mdb"});
  ExpectWhole(Library());
  const QString backup = manager::LibraryBackup::MakeBackup(home->file("Save"), QDate(2009, 3, 7));
  EXPECT_EQ(backup, home->file("Save/karaoke_backup/STK_03_07_2009.mdb"));
  ExpectWhole(backup);
  EXPECT_EQ(SongsIn(backup), 4);
  EXPECT_EQ(StockShell(Library(), "UPDATE song SET vote = vote + 1 WHERE id = '10001'; SELECT vote FROM song WHERE "
                                  "id = '10001'"),
            "1");
  ExpectWhole(Library());
  EXPECT_EQ(core::Conn().Scalar("SELECT vote FROM song WHERE id = '10001'").toInt(), 1);
  core::Conn().Execute("UPDATE song SET vote = vote + 1 WHERE id = '10001'");
  EXPECT_EQ(StockShell(Library(), "SELECT vote FROM song WHERE id = '10001'"), "2");
  core::Conn().Close();
  ExpectLibraryWholeAndAlone();
  EXPECT_EQ(SongsIn(Library()), 4);
}

// Two programs name the library in other letters (one as the settings spell
// it, one as typed): through FUSE each spelling is a file of its own to the
// system's locks, so each would hold the library alone unless both lock the
// file the disk names. The second sees the first's lock, whichever comes first.
TEST_P(WindowsDisk, ProgramsNamingTheLibraryInOtherLettersShareOneLock) {
  const QStringList spellings = {home->file("Karaoke.mdb"), home->file("KARAOKE.MDB")};
  for (int first = 0; first < 2; ++first) {
    SCOPED_TRACE(spellings[first].toStdString());
    const QString& mine = spellings[first];
    const QString& theirs = spellings[1 - first];
    platform::db::Connection connected;
    connected.OpenFile(mine);
    platform::db::DatabaseLock other;
    EXPECT_FALSE(other.LockExclusive(theirs));
    connected.Close();
    EXPECT_TRUE(other.LockExclusive(theirs));
    other.Release();
  }
  ExpectLibraryWholeAndAlone();
}

TEST_P(WindowsDisk, ARestoreKeepsTheOldLibraryAndBringsBackTheBackup) {
  QDir().mkpath(home->file("Save"));
  core::Conn().OpenFile(Library());
  const QString backup = manager::LibraryBackup::MakeBackup(home->file("Save"), QDate(2009, 3, 7));
  core::Conn().Execute("DELETE FROM song WHERE idAlbum = '0001'");
  const auto restored = manager::LibraryBackup::RestoreFrom(backup, QDateTime(QDate(2009, 3, 7), QTime(10, 15)));
  ASSERT_TRUE(restored.ok) << restored.message.toStdString();
  EXPECT_EQ(restored.keptCopy, home->file("karaoke_backup/before-restore-20090307-101500.mdb"));
  core::Conn().Close();
  ExpectLibraryWholeAndAlone();
  EXPECT_EQ(SongsIn(Library()), 4);
  ExpectWhole(restored.keptCopy);
  EXPECT_EQ(SongsIn(restored.keptCopy), 2);
}

TEST_P(WindowsDisk, AnUpgradeKeepsTheOldLibraryAndItsName) {
  // The upgrade writes a copy of the library and then grows it.
  if (!KeepsAGrowingFile(home->path()))
    GTEST_SKIP() << FormatName(GetParam()) << ": this FUSE driver loses the bytes written beyond the end of a file "
                 << "once it was reopened (a plain write shows it), so no database can grow there";
  const QString source = upgrade::test::MakeOldLibrary(home->file("old/karaoke.mdb"));
  Script::Answer("Yes");
  upgrade::UpgradeRun run;
  ASSERT_EQ(run.cmdT_Click(source, home->file("Karaoke.mdb")), upgrade::UpgradeRun::Outcome::Done)
      << run.status().toStdString();
  upgrade::modODBC::Conn().Close();
  ExpectLibraryWholeAndAlone();
  EXPECT_EQ(SongsIn(Library()), 4);
  EXPECT_EQ(StockShell(Library(), "SELECT name FROM song WHERE id = '20002'"), "Let's go");
  ASSERT_FALSE(run.backupPath().isEmpty());
  ExpectWhole(run.backupPath());
}

TEST_P(WindowsDisk, AnImportCopiesItsSongsIntoAnAlbumFolder) {
  core::Conn().OpenFile(Library());
  const QString album = home->file("song/0007");
  QDir().mkpath(album);
  AddAlbum("0007", album);
  PutSource("AVSEQ01.DAT", (3 << 20) + 5);
  PutSource("track02.mp3", 1000, 9);
  QPointer<manager::transfer::frmFileCopy> copier = new manager::transfer::frmFileCopy;
  copier->grdMusic->AddRow(Row(Name("รักเธอ", "Rain"), Name("นักร้อง", "Bee"), "AVSEQ01.DAT"));
  copier->grdMusic->AddRow(Row("Love", "Ann", "track02.mp3"));
  copier->IdAlbum = "0007";
  copier->CopyFileSong();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const QString first = Name("นักร้อง-รักเธอ.DAT", "Bee-Rain.DAT");
  EXPECT_EQ(QDir(album).entryList(QDir::Files), (QStringList{"Ann-Love.MP3", first}));
  EXPECT_EQ(QFileInfo(album + "/" + first).size(), (3 << 20) + 5);
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE idAlbum = '0007'"), 2);
  core::Conn().Close();
  ExpectLibraryWholeAndAlone();
}

TEST_P(WindowsDisk, AnExportCopiesEachSongIntoItsJobFolder) {
  StartManager();
  manager::frmExportMusic window;
  window.Form_Load();
  window.optFind2_Click(3);
  window.txtFind->setText("0");
  window.cmdFind_Click();
  window.cmdAddAll_Click();
  QDir().mkpath(home->file("out"));
  window.txtPathFile->setText(home->file("out"));
  window.txtJob->setText("J");
  FolderCatcher catcher;
  QDesktopServices::setUrlHandler("file", &catcher, "Open");
  Script::Answer("Yes");
  window.cmdStart_Click();
  QDesktopServices::unsetUrlHandler("file");
  EXPECT_EQ(QDir(home->file("out/J")).entryList(QDir::Files).size(), 3) << AskedPrompts().join(" | ").toStdString();
  EXPECT_EQ(catcher.folders, QStringList{home->file("out/J")});
  EXPECT_EQ(Leftovers(home->file("out")), QStringList());
  ExpectWhole(Library());
}

// Every song file takes its artist-title name; one whose new name differs
// from its own only in letter case is renamed too, on a disk that finds
// either name.
TEST_P(WindowsDisk, ABulkRenameGivesEachFileItsNewName) {
  core::Conn().OpenFile(Library());
  const QString folder = AlbumFolder("0002");
  QFile twin(folder + "/EAGLES-DESPERADO.dat");
  ASSERT_TRUE(twin.open(QIODevice::WriteOnly));
  twin.write("desperado");
  twin.close();
  core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                       "VALUES ('20002', '0002', 'Desperado', 'Eagles', '1', 'EAGLES-DESPERADO.dat', 0)");
  library::clsSong song;
  const library::RenameOutcome out = library::RenameSongFiles(song, nullptr);
  EXPECT_FALSE(out.stopped) << Log().toStdString();
  EXPECT_EQ(out.clashes, QStringList());
  const QString onDisk = core::Conn().Scalar("SELECT pathFileTo FROM song WHERE id = '20002'").toString();
  EXPECT_EQ(onDisk, "Eagles-Desperado.dat");
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Eagles-Desperado.dat"});
  for (const char* id : {"10001", "10002"}) {
    const QString file = core::Conn().Scalar("SELECT pathFileTo FROM song WHERE id = ?1", {id}).toString();
    EXPECT_TRUE(QFileInfo(AlbumFolder("0001") + "/" + file).isFile()) << file.toStdString();
  }
  core::Conn().Close();
  ExpectLibraryWholeAndAlone();
}

// The player's song list kept from the start before, on a stick: a song
// file added to or removed from its album folder there shows at the next
// start, whatever the stick's file system does with the folder's times.
TEST_P(WindowsDisk, TheSongListKeptFromTheStartBeforeSeesTheAlbumFolderChange) {
  core::Conn().OpenFile(Library());
  const QString album = home->file("song/0009");
  QDir().mkpath(album);
  AddAlbum("0009", album);
  for (const char* id : {"90001", "90002"})
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, pathFileTo, vote) VALUES (?1, '0009', ?1, ?1 || '.dat', 0)",
                         {QString(id)});
  core::Conn().Execute("UPDATE song SET nameSortKey = thai_sort_key(name)");
  ASSERT_TRUE(QFile(album + "/90001.dat").open(QIODevice::WriteOnly));
  // Time passing after each change: the folder's times set an hour and more
  // back (each time to another second), read by a clock that takes them as
  // settled. (FAT keeps them to 2 s: a change within the same 2 s as the
  // last keeps them, which is why a recent stamp is never kept.)
  int aged = 0;
  const auto age = [&] {
    const timespec back{time(nullptr) - 3600 - 10 * ++aged, 0};
    const timespec times[2] = {back, back};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(album).constData(), times, 0), 0);
  };
  age();
  platform::FolderStamp::SetClockAheadForTests(60);
  const auto listed = [&] {
    platform::db::Connection db;
    db.OpenFile(Library());
    player::TvSongIndex list;
    list.Read(db);
    QStringList ids;
    for (int i = 0; i < list.size(); ++i)
      if (list.song(i).id.startsWith("9000")) ids << list.song(i).id;
    ids.sort();
    return ids;
  };
  const auto kept = [&] {
    platform::db::Connection db;
    db.OpenFile(Library());
    player::TvSongIndex list;
    return player::TvSongListSnapshot(db).Load(list);
  };
  // Never kept from a stick other computers write: its FUSE driver here may
  // keep a folder's times when a file goes (the FAT one does), and the
  // system's own drivers for it are no better witnesses.
  EXPECT_EQ(listed(), QStringList{"90001"});
  core::schema::NameKeyFill::Wait();  // the title index, if the library lacked it
  EXPECT_EQ(listed(), QStringList{"90001"});
  EXPECT_FALSE(kept());
  ASSERT_TRUE(QFile(album + "/90002.dat").open(QIODevice::WriteOnly));
  EXPECT_FALSE(kept());
  age();
  EXPECT_EQ(listed(), (QStringList{"90001", "90002"}));
  EXPECT_FALSE(kept());
  ASSERT_TRUE(QFile::remove(album + "/90001.dat"));
  EXPECT_FALSE(kept());
  EXPECT_EQ(listed(), QStringList{"90002"});

  // The album on this computer's own disk, the library still on the stick:
  // the library file's own times are no better witnesses (exFAT's change
  // time is its modification time, which any copy sets back), so a copy of
  // the same size and change counter, its time set back, shows at once.
  QTemporaryDir computer;
  ASSERT_TRUE(computer.isValid());
  ASSERT_FALSE(computer.path().startsWith(home->path()));
  const QString local = computer.path() + "/0009";
  ASSERT_TRUE(QDir().mkpath(local));
  ASSERT_TRUE(QFile(local + "/90002.dat").open(QIODevice::WriteOnly));
  core::Conn().Execute("UPDATE album SET pathFile = ?1 WHERE id = '0009'", {local});
  // Every other album on the stick goes: none is kept from there.
  core::Conn().Execute("DELETE FROM song WHERE idAlbum <> '0009'");
  core::Conn().Execute("DELETE FROM album WHERE id <> '0009'");
  const auto artist = [&] {
    platform::db::Connection db;
    db.OpenFile(Library());
    player::TvSongIndex list;
    list.Read(db);
    for (int i = 0; i < list.size(); ++i)
      if (list.song(i).id == "90002") return list.song(i).artist;
    return QString("(not listed)");
  };
  core::Conn().Execute("UPDATE song SET namesong = 'artist_a' WHERE id = '90002'");
  core::Conn().Close();
  EXPECT_EQ(artist().toStdString(), "artist_a");
  EXPECT_FALSE(kept());
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(Library()).constData(), &before), 0);
  ASSERT_EQ(PutSameCounterCopyOver(Library(), "UPDATE song SET namesong = 'artist_b' WHERE id = '90002';",
                                   computer.path() + "/copy.mdb")
                .toStdString(),
            "");
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Library()).constData(), times, 0), 0);
  EXPECT_EQ(artist().toStdString(), "artist_b");
  platform::FolderStamp::SetClockAheadForTests(0);
  ExpectLibraryWholeAndAlone();
}

INSTANTIATE_TEST_SUITE_P(Disks, WindowsDisk, ::testing::Values(DiskFormat::ExFat, DiskFormat::Fat32, DiskFormat::Ntfs),
                         [](const ::testing::TestParamInfo<DiskFormat>& info) { return FormatName(info.param); });

}  // namespace
}  // namespace tunora::test
