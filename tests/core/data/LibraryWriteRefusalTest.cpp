// The one answer to "can the library be changed now": where the system's
// access() answers yes but SQLite's first write is refused all the same
// (rights access() does not see), the rolled-back probe write finds it,
// nothing changes and the shared connection takes no write from then on.
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DataFixture.h"
#include "core/Conn.h"
#include "core/WriteRefusalText.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/fso/Fso.h"
#include "support/AsNobody.h"

namespace tunora::test {
namespace {

using platform::WriteRefusal;

class LibraryWriteRefusal : public DataTest {};

TEST_F(LibraryWriteRefusal, AWriteTheSystemRefusesBeyondAccessIsFoundByTheProbe) {
  const QString file = MakeSongDatabase();
  const auto bytes = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  // A writable library: the probe changes nothing and finds nothing.
  core::Conn().OpenFile(file);
  const QByteArray before = bytes(file);
  EXPECT_EQ(core::LibraryWriteRefusal(file, true), WriteRefusal::None);
  EXPECT_FALSE(core::Conn().IsReadOnly());
  EXPECT_EQ(bytes(file), before);
  core::Conn().Close();

  // Only SQLite refuses: the journal's name is a link into a folder that
  // does not exist, so the journal cannot be made (SQLITE_CANTOPEN) while
  // the system's access() finds file and folder writable. Reads go on.
  core::Conn().OpenFile(file);
  const QString journal = file + "-journal";
  ASSERT_TRUE(QFile::link(home->file("gone/journal"), journal));
  EXPECT_EQ(platform::fso().WhyCannotWrite(file), WriteRefusal::None);
  EXPECT_EQ(core::LibraryWriteRefusal(file, true), WriteRefusal::Refused);
  EXPECT_TRUE(core::Conn().IsReadOnly());
  EXPECT_EQ(core::Conn().Scalar("SELECT count(*) FROM song").toInt(), 3);
  core::Conn().Close();
  ASSERT_TRUE(QFile::remove(journal));
  EXPECT_EQ(bytes(file), before);

  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";

  // As an ordinary user, in its own folder that it then closes: access()
  // is made to answer yes, SQLite cannot make its journal.
  ::chmod(QFile::encodeName(home->path()).constData(), 0777);
  const QString own = home->file("own");
  ASSERT_TRUE(QDir().mkpath(own));
  ::chown(QFile::encodeName(own).constData(), 65534, 65534);
  const QString mine = own + "/karaoke.mdb";
  ASSERT_TRUE(QFile::copy(file, mine));
  ::chown(QFile::encodeName(mine).constData(), 65534, 65534);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    platform::FaultyFileSystem saysYes;
    saysYes.Fail(platform::FaultyFileSystem::Rule{"WriteAccess", [](const QString&) { return true; }, 0});
    platform::SetFileSystem(&saysYes);
    core::Conn().OpenFile(mine);
    if (core::Conn().IsReadOnly()) ::_exit(11);
    ::chmod(QFile::encodeName(own).constData(), 0555);
    if (core::LibraryWriteRefusal(mine, true) != WriteRefusal::Refused) ::_exit(12);
    if (!core::Conn().IsReadOnly()) ::_exit(13);
    // Reads go on.
    if (core::Conn().Scalar("SELECT count(*) FROM song").toInt() != 3) ::_exit(14);
    ::_exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(bytes(mine), before);
  EXPECT_FALSE(QFile::exists(mine + "-journal"));
}

// The Thai cause of what fails, where failing raises it.
QString CauseOf(const std::function<void()>& failing, const QString& file) {
  try {
    failing();
  } catch (const platform::BasicError& e) {
    return core::FailureCause(e, file);
  }
  return QStringLiteral("no failure");
}

// SQLite's result for sql on the file through a handle of its own, raised
// as the database layer raises it.
void RunSql(const QString& file, const char* sql, int busyWaitMs = 0) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, busyWaitMs);
  const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_close_v2(db);
    return;
  }
  const QString message = QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_close_v2(db);
  platform::db::RaiseSqlite(nullptr, rc, file + ": " + message);
}

// Fills the disk under path to its last byte.
void Fill(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT, 0644);
  const QByteArray chunk(64 * 1024, 'f');
  for (qsizetype size = chunk.size(); size > 0; size /= 2)
    while (::write(fd, chunk.constData(), size_t(size)) == size) {
    }
  ::close(fd);
}

// Every cause a write of the library, a copy of it or an exported song can
// meet, each met for real, and the Thai words the user reads for it; any
// other failure has no cause (the program-fault box).
TEST_F(LibraryWriteRefusal, EachCauseAWriteMeetsIsNamedInThai) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount disks and to become another user";
  const auto encoded = [](const QString& path) { return QFile::encodeName(path); };
  ::chmod(encoded(home->path()).constData(), 0755);  // nobody passes through
  const QString library = MakeSongDatabase();
  ::chmod(encoded(library).constData(), 0666);
  const QString song = home->write("song.dat", QByteArray(64 * 1024, 's'));
  ::chmod(encoded(song).constData(), 0644);

  // Another program: the sqlite3 shell's write lock (busy), and a table in use by
  // a read of the same connection (locked).
  sqlite3* other = nullptr;
  sqlite3_open_v2(encoded(library).constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
  // A read-only disk: a bind mount remounted read-only.
  const QString cdrom = home->file("cdrom");
  QDir().mkpath(cdrom);
  ASSERT_EQ(::mount(encoded(cdrom).constData(), encoded(cdrom).constData(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(::mount(nullptr, encoded(cdrom).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
  // A full disk: a small tmpfs filled to its last byte, a library on it first.
  const QString full = home->file("full");
  QDir().mkpath(full);
  ASSERT_EQ(::mount("tmpfs", encoded(full).constData(), "tmpfs", 0, "size=2m"), 0);
  const QString fullLibrary = full + "/karaoke.mdb";
  ASSERT_TRUE(QFile::copy(library, fullLibrary));
  Fill(full);
  // A library that is a link, in a folder nobody may write, to a file nobody
  // may write in a folder nobody may not.
  const QString shared = home->file("shared"), real = home->file("real");
  QDir().mkpath(shared);
  QDir().mkpath(real);
  ::chown(encoded(shared).constData(), kNobody, kNobody);
  ASSERT_TRUE(QFile::copy(library, real + "/karaoke.mdb"));
  ::chmod(encoded(real + "/karaoke.mdb").constData(), 0666);
  const QString link = shared + "/karaoke.mdb";
  ASSERT_TRUE(QFile::link(real + "/karaoke.mdb", link));
  // An export folder all may write in (the sticky bit set) holding a
  // song's name as root's file.
  const QString job = home->file("job");
  QDir().mkpath(job);
  ::chmod(encoded(job).constData(), 01777);
  const QString taken = home->write("job/001_t_a.dat", "root's");
  ::chmod(encoded(taken).constData(), 0644);

  struct Case {
    const char* name;
    bool asNobody;
    std::function<QString()> cause;
    QString thai;
  };
  const Case cases[] = {
      {"SQLite busy: another program holds the write lock", false,
       [&] {
         sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         const QString cause = CauseOf([&] { RunSql(library, "BEGIN IMMEDIATE"); }, library);
         sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
         return cause;
       },
       "ไฟล์ " + library + " กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง"},
      {"SQLite locked: a table another statement reads", false,
       [&] {
         sqlite3_stmt* reading = nullptr;
         sqlite3_prepare_v2(other, "SELECT id FROM song", -1, &reading, nullptr);
         sqlite3_step(reading);
         const int rc = sqlite3_exec(other, "DROP TABLE song", nullptr, nullptr, nullptr);
         const QString message = QString::fromUtf8(sqlite3_errmsg(other));
         sqlite3_finalize(reading);
         return CauseOf([&] { platform::db::RaiseSqlite(nullptr, rc, library + ": " + message); }, library);
       },
       "ไฟล์ " + library + " กำลังถูกใช้งานโดยโปรแกรมอื่น กรุณาปิดโปรแกรมนั้นแล้วลองอีกครั้ง"},
      {"a read-only file system", false,
       [&] { return CauseOf([&] { platform::fso().CreateFolder(cdrom + "/karaoke_backup"); }, cdrom + "/karaoke_backup/STK.mdb"); },
       "ดิสก์ที่เก็บไฟล์ " + cdrom + "/karaoke_backup/STK.mdb เป็นแบบอ่านได้อย่างเดียว"},
      {"a full disk met inside SQLite", false,
       [&] {
         return CauseOf([&] { RunSql(fullLibrary, "CREATE TABLE filler (x); INSERT INTO filler VALUES (zeroblob(4000000))"); },
                        fullLibrary);
       },
       "ดิสก์ที่เก็บไฟล์ " + fullLibrary + " เต็ม (เนื้อที่ว่างไม่พอ)"},
      {"a full disk met by our own copy", false,
       [&] { return CauseOf([&] { platform::fso().CopyFileChunked(song, full + "/song.dat", false); }, full + "/song.dat"); },
       "ดิสก์ที่เก็บไฟล์ " + full + "/song.dat เต็ม (เนื้อที่ว่างไม่พอ)"},
      {"no write in the folder of the file a link leads to", true,
       [&] { return CauseOf([&] { RunSql(link, "VACUUM"); }, link); },
       "โฟลเดอร์ " + real + " ไม่อนุญาตให้ผู้ใช้นี้เขียน (สร้างไฟล์ชั่วคราวข้างไฟล์ไม่ได้)"},
      {"a target file another user owns", true,
       [&] { return CauseOf([&] { platform::fso().CopyFileChunked(song, taken, true); }, taken); },
       "ไฟล์ " + taken + " เป็นของผู้ใช้อื่น (root) ผู้ใช้นี้ไม่มีสิทธิ์เขียน"},
      {"a program fault has no cause", false,
       [&] { return CauseOf([&] { RunSql(library, "SELECT * FROM no_such_table"); }, library); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.asNobody ? AsNobody(c.cause) : c.cause(), c.thai);
  }
  sqlite3_close_v2(other);
  EXPECT_EQ(QFile(taken).size(), 6);  // the song's name stays root's file
  ::umount2(encoded(full).constData(), MNT_DETACH);
  ::umount2(encoded(cdrom).constData(), MNT_DETACH);
}

}  // namespace
}  // namespace tunora::test
