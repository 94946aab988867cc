// The lock file beside a database goes with its last holder, so none stays
// beside a library (or a copy of one) that nobody has open, and a program
// that opened the file just before it went still locks what others lock.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "DbFixture.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "support/TempHome.h"

using platform::db::Connection;
using platform::db::DatabaseLock;
using tunora::test::TempHome;

namespace {

// How many descriptors of this process are open on the file at path.
int DescriptorsOn(const QString& path) {
  const QString wanted = QFileInfo(path).absoluteFilePath();
  int count = 0;
  for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    char target[4096];
    const ssize_t size = ::readlink(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target, sizeof target);
    if (size > 0 && QFile::decodeName(QByteArray(target, int(size))) == wanted) ++count;
  }
  return count;
}

TEST(LockFile, GoesWithItsLastHolder) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 3));
  {
    Connection first;
    Connection second;
    first.OpenFile(file);
    second.OpenFile(file);
    first.Close();
    // The other holder still has it: the file stays and keeps a replacement away.
    EXPECT_TRUE(QFile::exists(file + ".lock"));
    DatabaseLock replacement;
    EXPECT_FALSE(replacement.LockExclusive(file));
  }
  EXPECT_FALSE(QFile::exists(file + ".lock"));
  {
    DatabaseLock replacement;
    ASSERT_TRUE(replacement.LockExclusive(file));
    EXPECT_TRUE(QFile::exists(file + ".lock"));
  }
  EXPECT_FALSE(QFile::exists(file + ".lock"));
}

// A program opens the lock file while a replacement holds it and waits for
// its lock; the replacement ends and takes the file with it. The waiting
// program must not keep a lock on a file without a name: it locks the file
// that bears the name, so a replacement after it is still refused.
TEST(LockFile, ALockFileRemovedUnderAWaitingProgramIsTakenAgain) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 3));
  DatabaseLock holder;
  ASSERT_TRUE(holder.LockExclusive(file));
  DatabaseLock waiting;
  std::atomic<bool> shared{false};
  std::thread program([&] { shared = waiting.LockShared(file, 60000); });
  // Until the waiting program has the lock file open too.
  while (DescriptorsOn(file + ".lock") < 2) QThread::msleep(5);
  holder.Release();
  program.join();
  ASSERT_TRUE(shared);
  EXPECT_TRUE(QFile::exists(file + ".lock"));
  DatabaseLock replacement;
  EXPECT_FALSE(replacement.LockExclusive(file));
  waiting.Release();
  EXPECT_TRUE(replacement.LockExclusive(file));
}

// A program that ends without waiting for a thread the kernel holds keeps
// its descriptors open until that thread comes back: at its end it lets go
// of every lock it holds, and the last holder's lock file goes, while the
// process still lives.
TEST(LockFile, GoesWithAProgramThatEndsWithoutWaitingForItsThreads) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(file, 3));
  int toParent[2], toChild[2];
  ASSERT_EQ(::pipe(toParent), 0);
  ASSERT_EQ(::pipe(toChild), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(toParent[0]);
    ::close(toChild[1]);
    char ended = 1;
    try {
      // Two connections of one program: each holds the lock file on a
      // descriptor of its own.
      Connection first;
      Connection second;
      first.OpenFile(file);
      second.OpenFile(file);
      DatabaseLock::LetGoOfAllAtEnd();
      (void)::write(toParent[1], &ended, 1);
      // Held, as by a thread the kernel keeps, until the test lets it end.
      (void)::read(toChild[0], &ended, 1);
    } catch (...) {
    }
    ::_exit(0);
  }
  ::close(toParent[1]);
  ::close(toChild[0]);
  char ended = 0;
  // Once the program has ended, or died before.
  EXPECT_EQ(::read(toParent[0], &ended, 1), 1);
  EXPECT_FALSE(QFile::exists(file + ".lock"));
  DatabaseLock replacement;
  EXPECT_TRUE(replacement.LockExclusive(file));
  replacement.Release();
  ::close(toChild[1]);  // lets the program's process go
  int status = 0;
  EXPECT_EQ(::waitpid(program, &status, 0), program);
  ::close(toParent[0]);
}

}  // namespace
