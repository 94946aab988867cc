// What asking "does the library take a write?" costs before a ticked delete
// or an import: the rolled-back write of the header (Connection::ProbeWrite)
// beside the reference of one committed play count, the smallest write a
// user makes, on a library in a folder of the disk.
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/Schema.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace {

QString MakeLibrary(const QTemporaryDir& dir) {
  const QString file = dir.filePath(QStringLiteral("karaoke.mdb"));
  QString why;
  if (!core::schema::CreateDatabase(file, core::schema::Format::Current, &why)) return {};
  platform::db::Connection db;
  db.OpenFile(file);
  db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, vote, name, namesong, pathFileTo) "
                            "VALUES ('10001', '0001', 0, 'song', 'artist', 'a.dat')"));
  return file;
}

void BM_ProbeWrite(benchmark::State& state) {
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/.tunora-bench-XXXXXX"));
  const QString file = MakeLibrary(dir);
  platform::db::Connection db;
  db.OpenFile(file);
  for (auto _ : state)
    if (db.ProbeWrite() != platform::WriteRefusal::None) state.SkipWithError("the library refused the probe");
}
BENCHMARK(BM_ProbeWrite)->Unit(benchmark::kMicrosecond);

// The reference: one play count, committed.
void BM_OnePlayCount(benchmark::State& state) {
  QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/.tunora-bench-XXXXXX"));
  const QString file = MakeLibrary(dir);
  platform::db::Connection db;
  db.OpenFile(file);
  for (auto _ : state) db.Execute(QStringLiteral("UPDATE song SET vote = vote + 1 WHERE id = '10001'"));
}
BENCHMARK(BM_OnePlayCount)->Unit(benchmark::kMicrosecond);

}  // namespace
