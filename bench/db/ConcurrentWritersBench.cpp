// Play counts per second while another program writes the same library: the
// measured process counts plays of one song while a second process (forked
// before any database is open) counts plays of another as fast as it can.
// "failed" is the number of counts that were refused ("database is locked").
//
// BM_PlayCountBesideLockHolder: the player window's call for one play (the
// call the playback loop makes at each song start), 500 plays 20 ms apart,
// while another process holds the library's write lock 1 s in every 3 s
// (lock:1), beside the same plays with no other process (lock:0). Counters:
// the call's median, p99 and worst in milliseconds, and "written", the
// counts in the library once every play is written (must be 500).
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <vector>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "library/PlayCountQueue.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"

namespace {

// A library with two songs in a folder of the disk (not a memory file system,
// where a commit costs nothing and no writer ever waits long).
QString MakeLibrary(const QTemporaryDir& dir) {
  const QString file = dir.filePath(QStringLiteral("karaoke.mdb"));
  QString why;
  if (!core::schema::CreateDatabase(file, core::schema::Format::Current, &why)) return {};
  platform::db::Connection db;
  db.OpenFile(file);
  for (const char* id : {"10001", "10002"})
    db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, vote, name, namesong, pathFileTo) "
                              "VALUES (?1, '0001', 0, 'song', 'artist', 'a.dat')"),
               {QString::fromLatin1(id)});
  return file;
}

void BM_PlayCountWithSecondWriter(benchmark::State& state) {
  core::SetFlavour(core::Flavour::Player);
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/.tunora-bench-XXXXXX"));
  const QString file = MakeLibrary(dir);
  if (file.isEmpty()) {
    state.SkipWithError("cannot create the library");
    return;
  }
  const bool second = state.range(0) != 0;
  pid_t other = -1;
  if (second) {
    other = ::fork();
    if (other == 0) {
      core::Conn().OpenFile(file);
      library::clsSong song;
      for (;;) song.saveDataVote(QStringLiteral("10002"));
    }
  }
  core::Conn().OpenFile(file);
  library::clsSong song;
  int failed = 0;
  for (auto _ : state)
    if (!song.saveDataVote(QStringLiteral("10001"))) ++failed;
  if (other > 0) {
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
  }
  core::Conn().Close();
  state.counters["plays_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["failed"] = failed;
}
BENCHMARK(BM_PlayCountWithSecondWriter)->Arg(0)->Arg(1)->Iterations(1500)->UseRealTime()->Unit(benchmark::kMillisecond);

// Another program that takes the write lock for 1 s in every 3 s, a write
// of its own in each hold, until it is killed.
[[noreturn]] void HoldTheLockOneSecondInThree(const QString& file) {
  platform::db::Connection db;
  db.OpenFile(file);
  for (;;) {
    db.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.Execute(QStringLiteral("UPDATE song SET vote = vote + 1 WHERE id = '10002'"));
    QThread::msleep(1000);
    db.Execute(QStringLiteral("COMMIT"));
    QThread::msleep(2000);
  }
}

void BM_PlayCountBesideLockHolder(benchmark::State& state) {
  constexpr int kPlays = 500;
  core::SetFlavour(core::Flavour::Player);
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/.tunora-bench-XXXXXX"));
  const QString file = MakeLibrary(dir);
  if (file.isEmpty()) {
    state.SkipWithError("cannot create the library");
    return;
  }
  pid_t holder = -1;
  if (state.range(0) != 0) {
    holder = ::fork();
    if (holder == 0) {
      try {
        HoldTheLockOneSecondInThree(file);
      } catch (...) {
        ::_exit(1);
      }
    }
    QThread::msleep(200);  // the first hold has begun
  }
  core::Conn().OpenFile(file);
  library::clsSong song;
  std::vector<double> ms;
  ms.reserve(kPlays);
  bool written = true;
  for (auto _ : state) {
    for (int play = 0; play < kPlays; ++play) {
      QElapsedTimer call;
      call.start();
      song.saveDataVote(QStringLiteral("10001"));
      ms.push_back(double(call.nsecsElapsed()) / 1e6);
      QThread::msleep(20);
    }
    state.PauseTiming();
    written = library::PlayCountQueue::WaitWritten(120000) && written;
    state.ResumeTiming();
  }
  if (holder > 0) {
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
  }
  const int counted = core::Conn().Scalar(QStringLiteral("SELECT vote FROM song WHERE id = '10001'")).toInt();
  core::Conn().Close();
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms.empty() ? 0 : ms[std::min(ms.size() - 1, std::size_t(q * double(ms.size())))]; };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["worst_ms"] = ms.empty() ? 0 : ms.back();
  state.counters["written"] = counted;
  if (!written || counted != kPlays * int(state.iterations()))
    state.SkipWithError("not every play count was written");
}
BENCHMARK(BM_PlayCountBesideLockHolder)->ArgName("lock")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
