// The song searches on the generated library of 200,000 songs in 16,666
// albums, its files laid out empty (tunora-genlib ... <song-folder>), with a
// warm cache (every benchmark reads the library once before it measures):
//   - the player's start to the interactive window with the songs loaded
//     (target under 1 s) and its resident memory afterwards (under 150 MB);
//   - an overlay keystroke, search and shown match, over typed and erased
//     texts (median under 1 ms, worst under 5 ms);
//   - each list-search statement to its first rows, a prefix in each mode
//     and the all-songs list at opening (under 50 ms).
// TUNORA_BENCH_LIBRARY names a library made beforehand; otherwise one is
// generated into the benchmark's own folder first (about a minute).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "library/generator/LibraryGenerator.h"
#include "platform/app/ProgramFolder.h"
#include "platform/widgets/ListGrid.h"
#include "player/search/SongPrefixSearch.h"
#include "player/search/TvSongIndex.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"

namespace {

double ResidentMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The library, connected as the player connects at start.
bool Library() {
  static int ready = -1;
  if (ready >= 0) return ready == 1;
  ready = 0;
  core::SetFlavour(core::Flavour::Player);
  const QString home = platform::ProgramFolder();
  for (const char* folder : {"song", "Picture", "soundFX"}) QDir(home).mkpath(QString::fromLatin1(folder));
  QString file = qEnvironmentVariable("TUNORA_BENCH_LIBRARY");
  if (file.isEmpty()) {
    file = home + QStringLiteral("/big/karaoke.mdb");
    QDir().mkpath(home + QStringLiteral("/big"));
    bench::library::GenerateLibrary(file, 200000, 16666, home + QStringLiteral("/big/song"));
    bench::library::LayOutSongFiles(file);
  }
  if (!QFile::exists(file)) return false;
  mConfig::write_ini(QStringLiteral("DataBase"), QStringLiteral("DataBasePath"), file);
  modODBC::Set_ODBC();
  modMain::ConnectData();
  if (!core::Conn().IsOpen()) return false;
  // Warm: the library read once.
  player::TvSongIndex warm;
  warm.Load();
  ready = warm.size() > 0 ? 1 : 0;
  return ready == 1;
}

// Start: the player window with its panels, bar and overlay, as modMain::Main
// shows them, until the events of the start are handled.
void BM_PlayerStartWithSongsLoaded(benchmark::State& state) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  double songs = 0;
  for (auto _ : state) {
    player::MenuActive = 0;
    player::ShowPlayerWindows();
    QApplication::processEvents();
    state.PauseTiming();
    if (auto* overlay = core::Forms::IfLoaded<player::frmFindMusicTV>()) songs = overlay->index().size();
    state.counters["resident_MB"] = ResidentMegabytes();
    player::UnloadPlayerWindows();
    for (int i = 0; i < 3; ++i) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["songs"] = songs;
}
BENCHMARK(BM_PlayerStartWithSongsLoaded)->Unit(benchmark::kMillisecond)->Iterations(3);

// Texts typed a character at a time and erased again, as users search:
// song codes, Thai and Latin titles, an album name, a file extension.
const char* const kTyped[] = {"10001", "รักหนาว", "คิดถึง", "love song", "อัลบั้ม ฝน", "Tunora", ".dat", "ทะเลดาว"};

void BM_OverlayKeystroke(benchmark::State& state) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  static player::TvSongIndex index;
  if (index.size() == 0) index.Load();
  std::vector<double> micros;
  for (auto _ : state) {
    for (const char* typed : kTyped) {
      const QString text = QString::fromUtf8(typed);
      QStringList steps;
      for (int k = 1; k <= text.size(); ++k) steps << text.left(k);
      for (int k = text.size() - 1; k >= 1; --k) steps << text.left(k);
      for (const QString& step : steps) {
        QElapsedTimer clock;
        clock.start();
        const QVector<int> found = index.FastFind(step);
        const QString shown = found.isEmpty() ? QString() : index.song(found.first()).displayLine();
        benchmark::DoNotOptimize(shown);
        micros.push_back(double(clock.nsecsElapsed()) / 1000.0);
      }
    }
  }
  std::sort(micros.begin(), micros.end());
  state.counters["keystrokes"] = double(micros.size());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["worst_us"] = micros.back();
  state.counters["songs"] = index.size();
}
BENCHMARK(BM_OverlayKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// One statement to the rows the list search shows first, in a grid.
void BM_ListSearchFirstRows(benchmark::State& state, int mode, const char* typed) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  platform::widgets::ListGrid grid;
  int rows = 0;
  for (auto _ : state) {
    QString text = QString::fromUtf8(typed);
    player::SongPrefixSearch search(text, mode);
    const auto page = search.NextPage();
    grid.Clear();
    for (const auto& r : page) grid.AddRow({QString(), r.id, r.title, r.artist, r.fileName, r.album});
    rows = grid.ListCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, all_songs_at_opening, 2, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, code_1, 1, "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, code_12345, 1, "12345")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, title_thai, 2, "ค")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, title_thai_last_letter, 2, "ฮ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, title_latin, 2, "love")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, album_every, 3, "อัลบั้ม")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, album_few, 3, "อัลบั้ม ฝนดาว")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, artist, 4, "นภา")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, artist_none, 4, "zz")->Unit(benchmark::kMillisecond);

}  // namespace
