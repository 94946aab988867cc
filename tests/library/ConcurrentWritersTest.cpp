// Several programs writing one library at once: two players counting plays
// while the manager renames and deletes albums. Each writer is a process of
// its own with its own connection, as in a karaoke room.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "LibraryFixture.h"
#include "core/Conn.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"

namespace tunora::test {
namespace {

using library::clsAlbum;

constexpr int kPlays = 500;
constexpr int kAlbums = 100;

// Runs body in a child process on a connection of its own; the child's exit
// status is the number of failed writes (at most 255).
pid_t StartWriter(const QString& database, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  int failures = 255;
  try {
    core::Conn().OpenFile(database);
    failures = body();
  } catch (...) {
  }
  ::_exit(failures > 255 ? 255 : failures);
}

int FailedWrites(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class ConcurrentWritersTest : public LibraryTest {};

TEST_F(ConcurrentWritersTest, TwoPlayersCountingAndTheManagerRenamingLoseNoWrite) {
  InsertSong("10001", "0001", "song", "artist", "1", "a.dat");
  InsertSong("10002", "0001", "song", "artist", "1", "b.dat");
  core::Conn().Execute(QStringLiteral("BEGIN"));
  for (int n = 1; n <= kAlbums; ++n) InsertAlbum(QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')), "old", "/x");
  core::Conn().Execute(QStringLiteral("COMMIT"));
  const QString database = core::Conn().FilePath();
  core::Conn().Close();  // the children start without any open database

  auto player = [](const QString& songId) {
    return [songId] {
      int failures = 0;
      library::clsSong song;
      for (int i = 0; i < kPlays; ++i)
        if (!song.saveDataVote(songId)) ++failures;
      return failures;
    };
  };
  const pid_t first = StartWriter(database, player("10001"));
  const pid_t second = StartWriter(database, player("10002"));
  const pid_t manager = StartWriter(database, [] {
    int failures = 0;
    for (int n = 1; n <= kAlbums; ++n) {
      const QString id = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
      clsAlbum album;
      if (!album.GetData(id)) {
        ++failures;
        continue;
      }
      album.nameAlbum = QStringLiteral("renamed");
      if (album.save(id) != clsAlbum::SaveOutcome::Updated) ++failures;
      if (n % 2 == 0 && !album.DelData(id)) ++failures;
    }
    return failures;
  });
  EXPECT_EQ(FailedWrites(first), 0);
  EXPECT_EQ(FailedWrites(second), 0);
  EXPECT_EQ(FailedWrites(manager), 0);

  core::Conn().OpenFile(database);
  EXPECT_EQ(Scalar("SELECT vote FROM song WHERE id = '10001'").toInt(), kPlays);
  EXPECT_EQ(Scalar("SELECT vote FROM song WHERE id = '10002'").toInt(), kPlays);
  EXPECT_EQ(Scalar("SELECT count(*) FROM album").toInt(), kAlbums / 2);
  EXPECT_EQ(Scalar("SELECT count(*) FROM album WHERE nameAlbum = 'renamed'").toInt(), kAlbums / 2);
  EXPECT_EQ(Scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

}  // namespace
}  // namespace tunora::test
