// A register run killed at chosen moments, in a child process: while a row
// is written, while the album counter is stored before the commit, or at a
// write into the library file during the commit. Afterwards the library holds
// whole commits only, the counter agrees with the songs it numbered, and a
// rerun over the files not yet registered numbers them on without a gap.

#include "ImportFixture.h"
#include "library/clsSong.h"
#include "manager/transfer/ImportSongs.h"
#include "support/KillPoints.h"

namespace {

using manager::transfer::ImportBatch;
using manager::transfer::ImportSong;
using tunora::test::ImportTest;

constexpr int kFiles = 6;

QString FileName(int i) { return QStringLiteral("เพลง%1.mp3").arg(i); }

// Where a child run dies.
struct KillPoint {
  const char* where;
  int commitEveryMs;
  const char* trigger;  // a trigger of the child's own connection calling kill_now(), or nullptr
  int libraryWrite;     // else: the n-th write into the library file
};

class RegisterKill : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    OpenLibrary();
    AddAlbum(QStringLiteral("0007"), home->file(QStringLiteral("cd")));
    for (int i = 1; i <= kFiles; ++i) PutSource(FileName(i), 1000 + i);
  }

  // Registers, in order, every file of the folder that the album does not hold yet.
  void Register(int commitEveryMs) const {
    library::clsSong songs;
    ImportBatch batch(songs, commitEveryMs);
    for (int i = 1; i <= kFiles; ++i) {
      if (core::Conn().Scalar(QStringLiteral("SELECT count(*) FROM song WHERE pathFileTo = ?1"), {FileName(i)}).toInt() > 0)
        continue;
      batch.SaveSongAll(QStringLiteral("0007"), home->file(QStringLiteral("cd/")),
                        ImportSong{QStringLiteral("t%1").arg(i), QStringLiteral("a"), FileName(i), {}, {}});
      batch.CommitWhenDue();
    }
  }

  // Runs a register run in a child killed at the point; true when it was killed.
  bool RunKilled(const KillPoint& kill) {
    const QString database = core::Conn().FilePath();
    core::Conn().Close();
    const bool killed = tunora::test::KilledInChild([&] {
      if (kill.libraryWrite > 0) tunora::test::KillAtSqliteWrite(QStringLiteral("/Karaoke\\.mdb$"), kill.libraryWrite);
      core::Conn().OpenFile(database);
      tunora::test::AddKillNowFunction(core::Conn().Handle());
      if (kill.trigger) core::Conn().Execute(QString::fromUtf8(kill.trigger));
      Register(kill.commitEveryMs);
    });
    core::Conn().OpenFile(database);
    return killed;
  }

  // The album's songs are runs 1 to n of files 1 to n, its counter at n.
  void ExpectNumberedUpTo(int n) const {
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")), n);
    for (int i = 1; i <= n; ++i)
      EXPECT_EQ(SongRow(QStringLiteral("7%1").arg(i, 4, 10, QLatin1Char('0'))).section(QLatin1Char('|'), 5, 5),
                FileName(i));
    const QString counter =
        core::Conn().Scalar(QStringLiteral("SELECT group_concat(idRun) FROM runsong WHERE [group] = '0007'")).toString();
    EXPECT_EQ(counter, n == 0 ? QString() : QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(core::Conn().Scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  }
};

TEST_F(RegisterKill, AKilledRunLeavesWholeCommitsAndARerunNumbersOn) {
  const KillPoint points[] = {
      {"a row written, one transaction", 60000,
       "CREATE TEMP TRIGGER k AFTER INSERT ON song WHEN NEW.pathFileTo = 'เพลง4.mp3' BEGIN SELECT kill_now(); END", 0},
      {"a row written, each row committed", 0,
       "CREATE TEMP TRIGGER k AFTER INSERT ON song WHEN NEW.pathFileTo = 'เพลง4.mp3' BEGIN SELECT kill_now(); END", 0},
      {"the first counter stored", 60000,
       "CREATE TEMP TRIGGER k AFTER INSERT ON runsong BEGIN SELECT kill_now(); END", 0},
      {"the counter moved on", 0, "CREATE TEMP TRIGGER k AFTER UPDATE ON runsong BEGIN SELECT kill_now(); END", 0},
      {"the commit's first write into the library", 60000, nullptr, 1},
      {"the commit's third write into the library", 60000, nullptr, 3},
  };
  for (const KillPoint& kill : points) {
    SCOPED_TRACE(kill.where);
    TearDown();
    SetUp();
    ASSERT_TRUE(RunKilled(kill));
    // Whole commits only: none, or the rows committed before the kill.
    const int left = static_cast<int>(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0007'")));
    EXPECT_TRUE(kill.commitEveryMs == 0 ? left < 4 : left == 0) << left;
    ExpectNumberedUpTo(left);
    Register(250);
    ExpectNumberedUpTo(kFiles);
  }
}

}  // namespace
