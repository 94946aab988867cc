// Play counts per second while another program writes the same library: the
// measured process counts plays of one song while a second process (forked
// before any database is open) counts plays of another as fast as it can.
// "failed" is the number of counts that were refused ("database is locked").
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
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

}  // namespace
