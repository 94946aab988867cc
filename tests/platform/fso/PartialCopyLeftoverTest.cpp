// The hidden partial files of chunked copies: one that a killed copy left is
// removed by the clean-up of the next run; one that a copy in another process
// is still writing stays, and that copy then finishes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"
#include "support/KillPoints.h"

using platform::FileSystem;

namespace {

// A disk that sends the copying process a signal once the first chunk is
// written: SIGKILL ends the copy there, SIGSTOP holds it there.
class SignallingDisk : public FileSystem {
 public:
  explicit SignallingDisk(int signal) : signal_(signal) {}

 protected:
  void AfterChunk(const QString&, qint64) override {
    if (!sent_) {
      sent_ = true;
      ::raise(signal_);
    }
  }

 private:
  int signal_;
  bool sent_ = false;
};

QStringList Hidden(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(PartialCopyLeftovers, AKilledCopysFileGoesAndOneStillBeingWrittenStays) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/album");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString source = dir.path() + QStringLiteral("/song.dat");
  const QByteArray bytes(3 << 20, 'k');
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Names a clean-up of partial copies must never take.
  const QStringList others = {QStringLiteral(".notes"), QStringLiteral(".tunora-settings.ini")};
  for (const QString& name : others) {
    QFile f(folder + QLatin1Char('/') + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  ASSERT_TRUE(tunora::test::KilledInChild([&] {
    SignallingDisk disk(SIGKILL);
    disk.CopyFileChunked(source, folder + QStringLiteral("/killed.dat"), false);
  }));
  QStringList killed = Hidden(folder);
  for (const QString& name : others) killed.removeOne(name);
  ASSERT_EQ(killed.size(), 1);
  ASSERT_TRUE(FileSystem::IsPartialCopyName(killed[0])) << killed[0].toStdString();

  tunora::test::PausedChild running([&] {
    SignallingDisk disk(SIGSTOP);
    disk.CopyFileChunked(source, folder + QStringLiteral("/running.dat"), false);
  });
  ASSERT_TRUE(running.paused());
  QStringList partials = Hidden(folder);
  for (const QString& name : others + killed) partials.removeOne(name);
  ASSERT_EQ(partials.size(), 1);
  const QString stillWritten = partials[0];

  FileSystem::RemovePartialCopies(folder);
  EXPECT_EQ(Hidden(folder), (QStringList{others[0], stillWritten, others[1]}));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/killed.dat")));

  ASSERT_TRUE(running.Resume());
  EXPECT_EQ(Read(folder + QStringLiteral("/running.dat")), bytes);
  EXPECT_EQ(Hidden(folder), others);
}

// Copies waiting in a group for their names hold no lock of their own: the
// group holds their folder, and a clean-up in another process then removes
// nothing there, not even a killed run's leftover, until the group is done.
TEST(PartialCopyLeftovers, CopiesWaitingInAGroupOfAnotherProcessStay) {
  QTemporaryDir dir;
  const QString folder = dir.path() + QStringLiteral("/job");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString source = dir.path() + QStringLiteral("/song.dat");
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a whole song");
  }
  ASSERT_TRUE(tunora::test::KilledInChild([&] {
    SignallingDisk disk(SIGKILL);
    disk.CopyFileChunked(source, folder + QStringLiteral("/killed.dat"), false);
  }));
  const QStringList killed = Hidden(folder);
  ASSERT_EQ(killed.size(), 1);

  tunora::test::PausedChild exporting([&] {
    platform::CopyGroup group;
    FileSystem::CopyHooks hooks;
    hooks.group = &group;
    for (int i = 1; i <= 3; ++i)
      platform::fso().CopyFileChunked(source, folder + QStringLiteral("/%1.dat").arg(i), true, hooks);
    ::raise(SIGSTOP);
    group.Publish();
  });
  ASSERT_TRUE(exporting.paused());
  const QStringList waiting = Hidden(folder);
  ASSERT_EQ(waiting.size(), 4);

  FileSystem::RemovePartialCopies(folder);
  EXPECT_EQ(Hidden(folder), waiting);

  ASSERT_TRUE(exporting.Resume());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Read(folder + QStringLiteral("/%1.dat").arg(i)), QByteArray("a whole song"));
  EXPECT_EQ(Hidden(folder), killed);
  // Once the group is done, the next clean-up takes the killed run's file.
  FileSystem::RemovePartialCopies(folder);
  EXPECT_TRUE(Hidden(folder).isEmpty());
}

// A file made by TemporaryFile keeps its lock until it goes: the clean-up
// spares it, and it is gone once the object is, journal included.
TEST(PartialCopyLeftovers, ATemporaryFileIsSparedWhileItLivesAndRemovedWithItsJournal) {
  QTemporaryDir dir;
  const auto ours = [](const QString& name) { return name.startsWith(QLatin1String(".copy.")); };
  QString path;
  {
    platform::TemporaryFile temp(dir.path(), QStringLiteral(".copy."), QStringLiteral(".tmp"));
    path = temp.path();
    QFile journal(path + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    // A journal whose file a killed run removed already.
    QFile orphan(dir.path() + QStringLiteral("/.copy.Zz9Zz9.tmp-journal"));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    EXPECT_EQ(platform::TemporaryFile::RemoveLeftovers(dir.path(), ours), 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(orphan.fileName()));
  }
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
}

}  // namespace
