// Benchmarks of the export window: a "contains" search of the generated
// 100,000-song library with every file laid out (warm cache), the export of
// 10,000 songs of 256 KiB each and of 10,000 songs of 4 KiB each, each beside
// `cp` and `sync` on the same files and disk, and the target name of a row
// with a very long title.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/transfer/ExportTargets.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

constexpr int kSongs = 100000;
constexpr int kAlbums = 100;
constexpr int kExported = 10000;

// The generated library with an (empty) file for every song.
struct Library {
  QTemporaryDir dir;
  Library() {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    const QString file = dir.filePath(QStringLiteral("karaoke.mdb"));
    bench::library::GenerateLibrary(file, kSongs, kAlbums, dir.filePath(QStringLiteral("song")), 9999);
    core::Conn().OpenFile(file);
    for (auto rs = core::Conn().Query(QStringLiteral(
             "SELECT Album.pathFile, Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id"));
         !rs.AtEnd(); rs.MoveNext()) {
      const QString folder = rs.Value(0).toString();
      QDir().mkpath(folder);
      QFile(folder + QLatin1Char('/') + rs.Value(1).toString()).open(QIODevice::WriteOnly);
    }
  }
};

Library& Shared() {
  static Library library;
  return library;
}

void BM_ExportContainsSearch(benchmark::State& state) {
  Shared();
  manager::frmExportMusic window;
  for (auto _ : state) {
    const bool found = window.GetGrdList(QStringLiteral("รัก"), *window.grdList, 1);
    if (!found || window.grdList->ListCount() == 0) state.SkipWithError("nothing was listed");
  }
  state.counters["rows"] = window.grdList->ListCount();
}
BENCHMARK(BM_ExportContainsSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10,000 songs of the first album with real bytes (the argument: bytes per
// song), exported by the window, against cp of the same files followed by sync.
void BM_ExportRunAgainstCopyAndSync(benchmark::State& state) {
  const int fileBytes = static_cast<int>(state.range(0));
  Library& library = Shared();
  (void)library;
  manager::frmExportMusic window;
  window.GetGrdList(QStringLiteral("1"), *window.grdList, 4);
  window.g_CancelAdd = 0;
  window.AddListLoop();
  while (window.grdMusic->ListCount() > kExported) window.grdMusic->RemoveRow(window.grdMusic->ListCount() - 1);
  const QByteArray bytes(fileBytes, 'k');
  for (int row = 0; row < window.grdMusic->ListCount(); ++row) {
    QFile f(window.grdMusic->CellText(row, 6));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  QTemporaryDir out;
  window.txtPathFile->setText(out.path());
  double exportSeconds = 0, copySeconds = 0;
  int job = 0;
  for (auto _ : state) {
    // cp + sync on the same files, then the export; each into a new folder.
    QStringList copied;
    for (int row = 0; row < window.grdMusic->ListCount(); ++row) copied << window.grdMusic->CellText(row, 6);
    const QString cpTarget = out.filePath(QStringLiteral("cp%1").arg(job));
    QDir().mkpath(cpTarget);
    QElapsedTimer timer;
    timer.start();
    // --parents keeps files of equal names from different albums apart.
    QProcess::execute(QStringLiteral("cp"), QStringList{QStringLiteral("--parents")} + copied + QStringList{cpTarget});
    QProcess::execute(QStringLiteral("sync"), {});
    copySeconds += timer.elapsed() / 1000.0;

    window.txtJob->setText(QStringLiteral("job%1").arg(job++));
    platform::ui::Script::Answer(QStringLiteral("Yes"));
    timer.restart();
    window.cmdStart_Click();
    exportSeconds += timer.elapsed() / 1000.0;
  }
  state.counters["songs"] = window.grdMusic->ListCount();
  state.counters["export_s"] = exportSeconds / state.iterations();
  state.counters["cp_sync_s"] = copySeconds / state.iterations();
  state.counters["throughput_vs_cp"] = copySeconds / exportSeconds;
}
BENCHMARK(BM_ExportRunAgainstCopyAndSync)
    ->ArgName("bytes")
    ->Arg(256 * 1024)
    ->Arg(4 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The target name of one export row whose title is 100,000 characters (Thai,
// three UTF-8 bytes each), cut to fit a file name.
void BM_ExportTargetNameOfLongTitle(benchmark::State& state) {
  const QString title(100000, QChar(0x0E01));
  for (auto _ : state) benchmark::DoNotOptimize(manager::ExportTargetName(7, title, QStringLiteral("ศิลปิน")));
}
BENCHMARK(BM_ExportTargetNameOfLongTitle)->Unit(benchmark::kMicrosecond);

}  // namespace
