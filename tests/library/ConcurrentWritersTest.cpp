// Several programs writing one library at once: two players counting plays
// while the manager renames and deletes albums, and another program holding
// the write lock for seconds. Each writer is a process of its own with its
// own connection, as in a karaoke room.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <QFile>

#include "LibraryFixture.h"
#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/PlayCountQueue.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"
#include "support/WriteLockHolder.h"

namespace tunora::test {
namespace {

using library::clsAlbum;

constexpr int kPlays = 500;
constexpr int kAlbums = 100;

// Runs body in a child process on a connection of its own, as a program of
// the given flavour; the child's exit status is the number of failed writes
// (at most 255).
pid_t StartWriter(const QString& database, core::Flavour flavour, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  int failures = 255;
  try {
    core::SetFlavour(flavour);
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

// However busy the machine, no play is lost: a count the library cannot take
// at once is kept and written once the lock is free. The manager's edits
// either land or are refused and said; the albums are what it was told.
TEST_F(ConcurrentWritersTest, TwoPlayersCountingAndTheManagerRenamingLoseNoWrite) {
  InsertSong("10001", "0001", "song", "artist", "1", "a.dat");
  InsertSong("10002", "0001", "song", "artist", "1", "b.dat");
  core::Conn().Execute(QStringLiteral("BEGIN"));
  for (int n = 1; n <= kAlbums; ++n) InsertAlbum(QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')), "old", "/x");
  core::Conn().Execute(QStringLiteral("COMMIT"));
  const QString database = core::Conn().FilePath();
  const QString outcomes = home->file("manager-outcomes.txt");
  core::Conn().Close();  // the children start without any open database

  auto player = [](const QString& songId) {
    return [songId] {
      int failures = 0;
      library::clsSong song;
      for (int i = 0; i < kPlays; ++i)
        if (!song.saveDataVote(songId)) ++failures;
      // The program's end comes once every kept count is written.
      while (!library::PlayCountQueue::WaitWritten(1000)) {
      }
      return failures + library::PlayCountQueue::Finish(0);
    };
  };
  const pid_t first = StartWriter(database, core::Flavour::Player, player("10001"));
  const pid_t second = StartWriter(database, core::Flavour::Player, player("10002"));
  const pid_t manager = StartWriter(database, core::Flavour::Manager, [outcomes] {
    QFile told(outcomes);
    if (!told.open(QIODevice::WriteOnly)) return 255;
    int failures = 0;
    for (int n = 1; n <= kAlbums; ++n) {
      const QString id = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
      clsAlbum album;
      if (!album.GetData(id)) {
        ++failures;
        continue;
      }
      album.nameAlbum = QStringLiteral("renamed");
      const bool renamed = album.save(id) == clsAlbum::SaveOutcome::Updated;
      const bool deleted = n % 2 == 0 && album.DelData(id);
      failures += (renamed ? 0 : 1) + (n % 2 == 0 && !deleted ? 1 : 0);
      told.write(QStringLiteral("%1 %2 %3\n").arg(id).arg(renamed).arg(deleted).toUtf8());
    }
    told.flush();
    return failures;
  });
  EXPECT_EQ(FailedWrites(first), 0);
  EXPECT_EQ(FailedWrites(second), 0);
  const int refusedEdits = FailedWrites(manager);
  ASSERT_GE(refusedEdits, 0);
  RecordProperty("refused_edits", refusedEdits);

  core::Conn().OpenFile(database);
  EXPECT_EQ(Scalar("SELECT vote FROM song WHERE id = '10001'").toInt(), kPlays);
  EXPECT_EQ(Scalar("SELECT vote FROM song WHERE id = '10002'").toInt(), kPlays);
  // Each album as the manager was told: renamed, deleted, or (refused) as it was.
  QFile told(outcomes);
  ASSERT_TRUE(told.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = told.readAll().split('\n');
  int albumsSaid = 0;
  for (const QByteArray& line : lines) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() != 3) continue;
    ++albumsSaid;
    const QString id = QString::fromUtf8(fields[0]);
    const QVariant name = Scalar("SELECT nameAlbum FROM album WHERE id = ?", {id});
    if (fields[2] == "1") {
      EXPECT_TRUE(name.isNull()) << id.toStdString();
    } else {
      EXPECT_EQ(name.toString(), fields[1] == "1" ? "renamed" : "old") << id.toStdString();
    }
  }
  EXPECT_EQ(albumsSaid, kAlbums);
  EXPECT_EQ(Scalar("PRAGMA integrity_check").toString(), "ok");
  // The players log nothing; the manager logged each refusal it said.
  EXPECT_EQ(Log().count(QStringLiteral("database is locked")), refusedEdits) << Log().toStdString();
}

// The host's edit in the manager waits out another program's lock held for
// longer than a player's statement waits (5 s).
TEST_F(ConcurrentWritersTest, AnEditWaitsOutALockHeldLongerThanAPlayersStatementWaits) {
  InsertAlbum("0001", "old", "/x");
  WriteLockHolder holder;
  ASSERT_TRUE(holder.Start(core::Conn().FilePath(), 7)) << holder.Output().toStdString();
  clsAlbum album;
  ASSERT_TRUE(album.GetData("0001"));
  album.nameAlbum = QStringLiteral("renamed");
  EXPECT_EQ(album.save("0001"), clsAlbum::SaveOutcome::Updated);
  EXPECT_TRUE(holder.Committed(60000)) << holder.Output().toStdString();
  EXPECT_EQ(Scalar("SELECT nameAlbum FROM album WHERE id = '0001'").toString(), "renamed");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
  EXPECT_TRUE(AskedPrompts().isEmpty());
}

}  // namespace
}  // namespace tunora::test
