// Benchmarks of the song library on a generated library of 100,000 songs in
// 100 albums (Thai and Latin titles), the first album holding 9,999 songs,
// every song file laid out.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/SizeText.h"
#include "library/cScanPath.h"
#include "library/clsSong.h"
#include "library/generator/LibraryGenerator.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

// Every row check below compares against these sizes, so changing them changes what each benchmark
// expects.
constexpr int kSongs = 100000;
constexpr int kAlbums = 100;

// One generated library per run of the program, opened as the shared connection.
struct Library {
  // The temporary folder lives as long as the static Library, so the generated library stays on
  // disk until the program ends.
  QTemporaryDir dir;
  bench::library::GeneratedLibrary made;
  // Generates 100,000 songs over 100 albums, 9,999 of them in album 0001. It then creates every
  // song file and opens the file as the shared connection core::Conn(), which the clsSong objects
  // below use.
  Library() {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    const QString file = dir.filePath(QStringLiteral("karaoke.mdb"));
    made = bench::library::GenerateLibrary(file, kSongs, kAlbums, dir.filePath(QStringLiteral("song")), 9999);
    // Every song file is there, as in a library in use.
    bench::library::LayOutSongFiles(file);
    core::Conn().OpenFile(file);
  }
};

// A function-local static: the first benchmark to call Shared() pays for the generation before its
// timing loop, and every later benchmark reuses the same library.
Library& Shared() {
  static Library library;
  return library;
}

void BM_FillSongListOfWholeLibrary(benchmark::State& state) {
  Shared();
  library::clsSong song;
  platform::widgets::ListGrid grid;
  for (auto _ : state) {
    // An empty Id prefix matched with StartsWith takes in every song, so the grid must end with
    // all 100,000 rows.
    const QString summary = song.FindDataGrd(library::SongField::Id, QString(), library::MatchMode::StartsWith, grid);
    benchmark::DoNotOptimize(summary);
    if (grid.ListCount() != kSongs) state.SkipWithError("not every song was listed");
  }
  state.counters["rows"] = kSongs;
}
BENCHMARK(BM_FillSongListOfWholeLibrary)->Unit(benchmark::kMillisecond);

void BM_FillSongListOfFullAlbum(benchmark::State& state) {
  Shared();
  library::clsSong song;
  platform::widgets::ListGrid grid;
  for (auto _ : state) {
    song.GetDataGrd(QStringLiteral("0001"), grid);
    // 9,999 rows is album 0001 full. The picture value 4 in column 1 of the last row (index 9998)
    // confirms that the fill reached the end.
    if (grid.ListCount() != 9999 || grid.CellPicture(9998, 1) != 4) state.SkipWithError("not every song was listed");
  }
  state.counters["rows"] = 9999;
}
BENCHMARK(BM_FillSongListOfFullAlbum)->Unit(benchmark::kMillisecond);

void BM_MissingFileList(benchmark::State& state) {
  Shared();
  library::clsSong song;
  platform::widgets::ListGrid grid;
  for (auto _ : state) {
    song.FindDataBadFile(grid);
    // Every file is there: all are tested, none is listed.
    if (grid.ListCount() != 0) state.SkipWithError("a laid-out file was reported missing");
  }
}
BENCHMARK(BM_MissingFileList)->Unit(benchmark::kMillisecond);

void BM_PlayCountIncrease(benchmark::State& state) {
  Shared();
  library::clsSong song;
  QRandomGenerator random(3);
  for (auto _ : state) {
    // bounded(99) gives 0..98, so album runs 2..100. Album 37 gives id "370001", the first song of
    // an album that always has songs, since the 90,001 songs after album 1 are spread over albums
    // 2..100. Seed 3 repeats the same sequence on each run.
    const int album = 2 + random.bounded(kAlbums - 1);
    const QString id = QString::number(album) + QStringLiteral("0001");
    if (!song.saveDataVote(id)) state.SkipWithError("the count was not stored");
  }
}
BENCHMARK(BM_PlayCountIncrease)->Unit(benchmark::kMicrosecond);

void BM_LibrarySizeTotal(benchmark::State& state) {
  Shared();
  library::clsSong song;
  for (auto _ : state) {
    const QString total = song.GetDataSizeAll();
    if (!total.endsWith(QStringLiteral(" Gb."))) state.SkipWithError("no total");
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_LibrarySizeTotal)->Unit(benchmark::kMillisecond);

void BM_SongCount(benchmark::State& state) {
  Shared();
  library::clsSong song;
  for (auto _ : state) {
    // The count comes back as text and is compared with "100000".
    if (song.GetDataCount() != QString::number(kSongs)) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_SongCount)->Unit(benchmark::kMillisecond);

// 100 folders of 100 files each.
struct Tree {
  // Holds 100 folders, album000..album099, each with 100 one-byte files,
  // track000.mp3..track099.mp3.
  QTemporaryDir dir;
  Tree() {
    for (int d = 0; d < 100; ++d) {
      const QString folder = dir.filePath(QStringLiteral("album%1").arg(d, 3, 10, QLatin1Char('0')));
      QDir().mkpath(folder);
      for (int f = 0; f < 100; ++f) {
        QFile file(folder + QStringLiteral("/track%1.mp3").arg(f, 3, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly)) file.write("x");
      }
    }
  }
};

void BM_WalkFolderTree(benchmark::State& state) {
  // Static, so the tree is written once, on the first of the two runs, and both runs walk the same
  // folders.
  static Tree tree;
  library::cScanPath scan;
  scan.setFilter(QStringLiteral("mp3;dat"));
  for (auto _ : state) {
    QString path = tree.dir.path();
    // The third argument comes from the benchmark argument, labelled below as sorted (1) or
    // unsorted (0). Both runs must report all 10,000 files of the 100 folders.
    scan.StartScan(path, true, state.range(0) != 0);
    if (scan.FileCount() != 10000) state.SkipWithError("not every file was reported");
  }
  state.SetLabel(state.range(0) ? "sorted" : "unsorted");
}
BENCHMARK(BM_WalkFolderTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
