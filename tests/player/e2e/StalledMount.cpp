/*
 * Runs the tunora-stallfs helper as a FUSE mount for the end-to-end tests, and adds albums to a
 * program folder's library. The constructor starts the helper with the source, the mount point and
 * the stall options. It then reads the helper's output until it prints "ready" or stops running,
 * and ready_ is true only if it is still running. said_ keeps all output read so far, so Stalled()
 * also sees a "stalled " line printed earlier. The destructor lets stalled calls go with SIGUSR1,
 * unmounts lazily, then waits for the helper and kills it if needed.
 */
#include "StalledMount.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/types.h>

#include "core/Conn.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "platform/app/ProgramFolder.h"
#include "support/XDisplay.h"

namespace tunora::test {

StalledMount::StalledMount(const QString& source, const QString& mount, const QStringList& stalls) : mount_(mount) {
  QDir().mkpath(mount);
  fs_.setProcessChannelMode(QProcess::SeparateChannels);
  fs_.start(QStringLiteral(TUNORA_TEST_BIN_DIR) + "/tunora-stallfs", QStringList{source, mount} + stalls);
  // If the helper never starts, ready_ stays false and no output is read.
  if (!fs_.waitForStarted(10000)) return;
  ready_ = WaitFor(
               [&] {
                 said_ += fs_.readAllStandardOutput();
                 return said_.contains("ready") || fs_.state() != QProcess::Running;
               },
               30000) &&
           fs_.state() == QProcess::Running;
}

StalledMount::~StalledMount() {
  LetGo();
  QProcess::execute(QStringLiteral("fusermount3"), {"-u", "-z", mount_});
  if (!fs_.waitForFinished(10000)) {
    fs_.kill();
    fs_.waitForFinished(5000);
  }
}

void StalledMount::LetGo() {
  if (fs_.state() == QProcess::Running) ::kill(pid_t(fs_.processId()), SIGUSR1);
}

bool StalledMount::Stalled() {
  // A zero timeout only takes output that is already waiting, so a poll never blocks the test.
  fs_.waitForReadyRead(0);
  said_ += fs_.readAllStandardOutput();
  return said_.contains("stalled ");
}

void AddAlbum(const QString& home, const QString& albumId, const QString& folder, const QString& songId,
              const QString& file) {
  platform::SetProgramFolderOverride(home);
  core::Conn().OpenFile(home + "/karaoke.mdb");
  library::clsAlbum album;
  album.id = albumId;
  album.nameAlbum = "Share " + albumId;
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = "pop";
  album.groupSong = "-";
  album.Memmo = "-";
  album.pathFile = folder + "/";
  EXPECT_TRUE(album.saveData(albumId));
  library::clsSong song;
  EXPECT_TRUE(song.saveDataAll(songId, albumId, "Share song " + songId, "artist", "1", "-", file));
  core::Conn().Close();
  platform::SetProgramFolderOverride({});
  QFile::remove(home + "/log.txt");
}

}  // namespace tunora::test
