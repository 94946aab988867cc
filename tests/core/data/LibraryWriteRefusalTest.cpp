// The one answer to "can the library be changed now": where the system's
// access() answers yes but SQLite's first write is refused all the same
// (rights access() does not see), the rolled-back probe write finds it,
// nothing changes and the shared connection takes no write from then on.
#include <QDir>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DataFixture.h"
#include "core/Conn.h"
#include "core/WriteRefusalText.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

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

}  // namespace
}  // namespace tunora::test
