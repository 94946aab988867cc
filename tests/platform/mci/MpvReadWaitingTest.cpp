// Whether a thread of the program waits in a read of a file, asked of
// /proc alone: a read held by a file that does not answer yet (a FIFO with
// nothing written stands in for a share gone quiet), not one that answered,
// nor a descriptor merely open, nor a read of another file.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/mci/MpvLoad.h"

namespace {

using platform::mci::MpvReadWaiting;

// Asks until `done` holds; the bound is only the failure's.
template <class Done>
bool Eventually(Done done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 10000) return false;
    QThread::msleep(10);
  }
  return true;
}

TEST(MpvReadWaitingTest, SeesOnlyAReadThatWaitsOnTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString held = dir.path() + "/held.wav", other = dir.path() + "/other.wav";
  ASSERT_EQ(::mkfifo(QFile::encodeName(held).constData(), 0600), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
  const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CLOEXEC);
  const int otherFd = ::open(QFile::encodeName(other).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_GE(otherFd, 0);
  EXPECT_FALSE(MpvReadWaiting(held)) << "open, nothing read";

  std::thread otherReader([otherFd] {
    char byte = 0;
    (void)!::read(otherFd, &byte, 1);
  });
  std::thread reader([fd] {
    char byte = 0;
    (void)!::read(fd, &byte, 1);
  });
  EXPECT_TRUE(Eventually([&] { return MpvReadWaiting(held); })) << "the read waiting on the file was not seen";
  // The read of the other file answers; the held one still waits.
  ASSERT_EQ(::write(otherFd, "x", 1), 1);
  otherReader.join();
  EXPECT_TRUE(MpvReadWaiting(held));
  EXPECT_FALSE(MpvReadWaiting(other));
  ASSERT_EQ(::write(fd, "x", 1), 1);
  reader.join();
  EXPECT_FALSE(MpvReadWaiting(held)) << "the read answered";
  ::close(fd);
  ::close(otherFd);
}

}  // namespace
