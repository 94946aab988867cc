// The desktop ending the real programs: a logout sends SIGTERM, a closed
// terminal SIGHUP. TunoraPlayer and TunoraManage then end as their own exit
// ends them: with a normal exit, the library's lock file gone with them, and
// (the player) a play counted while another program held the library's
// write lock written once the lock is let go during the end's wait, or
// named in log.txt when the lock outlasts it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <string>

#include "EndToEnd.h"
#include "platform/db/DatabaseLock.h"
#include "support/ProgramEnvironment.h"
#include "support/WriteLockHolder.h"

namespace {

using namespace tunora::test;

enum class Program { Player, Manager };
// When the other program lets go of the library's write lock (the player's
// rows): right after the signal, or only once the player has ended.
enum class LockLetGo { None, AfterTheSignal, AfterTheEnd };

struct Case {
  Program program;
  int signal;
  LockLetGo letGo;
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.program == Program::Player ? "Player" : "Manager";
  name += info.param.signal == SIGTERM ? "_SIGTERM" : "_SIGHUP";
  if (info.param.letGo == LockLetGo::AfterTheSignal) name += "_LockLetGoAfterTheSignal";
  if (info.param.letGo == LockLetGo::AfterTheEnd) name += "_LockHeldPastTheEnd";
  return name;
}

// Whether a thread of the process carries this name.
bool HasThreadNamed(qint64 pid, const QByteArray& name) {
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(task + "/comm"));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) return true;
  }
  return false;
}

class EndedByTheDesktop : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override {
    holder.Release();
    if (program.state() != QProcess::NotRunning) {
      program.kill();
      program.waitForFinished(10000);
    }
  }

  QProcess program;
  WriteLockHolder holder;
};

INSTANTIATE_TEST_SUITE_P(
    SignalsAndPrograms, EndedByTheDesktop,
    ::testing::Values(Case{Program::Player, SIGTERM, LockLetGo::AfterTheSignal},
                      Case{Program::Player, SIGHUP, LockLetGo::AfterTheEnd},
                      Case{Program::Manager, SIGTERM, LockLetGo::None},
                      Case{Program::Manager, SIGHUP, LockLetGo::None}),
    CaseName);

TEST_P(EndedByTheDesktop, EndsAsItsExitDoes) {
  const Case c = GetParam();
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  ASSERT_EQ(LayOutDemoFolder(home), QString());
  const QString db = home + "/karaoke.mdb";
  const QString lockFile = platform::db::LockFilePath(db);

  if (c.program == Program::Player) {
    ASSERT_TRUE(StartPlayer(program, home));
  } else {
    program.setProcessEnvironment(ProgramEnvironment(home));
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(TUNORA_BIN_DIR) + "/TunoraManage", {});
    ASSERT_TRUE(program.waitForStarted(10000));
  }
  const qint64 pid = program.processId();
  ASSERT_TRUE(WaitFor([&] { return keys.ShowsWindowOf(pid); }, 120000)) << "the window did not come up";
  ASSERT_TRUE(QFile::exists(lockFile));

  if (c.program == Program::Player) {
    // Another program holds the library's write lock while a song starts:
    // its play is kept for the lock, by the thread that writes kept counts.
    ASSERT_TRUE(holder.StartHolding(db)) << holder.Output().toStdString();
    TypeSong(keys, "10001");
    ASSERT_TRUE(WaitFor([&] { return HasThreadNamed(pid, "tunora-counts"); }, 120000))
        << "the song's play was never kept for the lock";
  }

  ASSERT_EQ(::kill(pid_t(pid), c.signal), 0);
  if (c.letGo == LockLetGo::AfterTheSignal) holder.Release();
  ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
  EXPECT_EQ(program.exitCode(), 0);
  // Looked at before this test opens the library itself (which makes one).
  EXPECT_FALSE(QFile::exists(lockFile)) << "the lock file stayed";

  const QByteArray logged = LoggedText(home);
  if (c.program == Program::Manager) {
    EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
    return;
  }
  holder.Release();
  ASSERT_TRUE(holder.Committed(60000)) << holder.Output().toStdString();
  const bool named = logged.contains("play counts not written (songs 10001)");
  const int count = PlayCount(db, "10001");
  if (c.letGo == LockLetGo::AfterTheEnd) {
    // The end waited its bounded time and named the song, as a quit does.
    EXPECT_TRUE(named) << logged.toStdString();
    EXPECT_EQ(count, 0);
  } else {
    // Written during the end's wait, or (a machine too busy to write it
    // within the wait) named: never both, never lost.
    EXPECT_NE(count == 1, named) << "count " << count << ", log: " << logged.toStdString();
    EXPECT_LE(count, 1);
  }
}

}  // namespace
