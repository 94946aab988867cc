// Benchmarks of the export window's search and add-all fill through the shown
// window, over generated libraries of 20,000 and 200,000 songs (albums of 100,
// every song's file laid out), each beside its references in the same
// iteration:
// - the search by code "1" (every song whose code holds a 1), from the click
//   on "ค้นหา" to its end, beside the same statement with a stat() of every
//   result's file, and beside the found rows put into a plain
//   QStandardItemModel behind a shown QTableView, the window's events let in
//   every 16 rows; the search's ratio is to the sum of the two;
// - the search by a title no song holds ("qq"): every song read and none
//   found, where the window's wait between two looks at its events is the
//   longest; beside the same statement read on its own, whose longest wait
//   for a row is the counter statement_longest_step_ms (the least a window
//   reading it in one go would keep a click waiting);
// - "เพิ่มทั้งหมด" of those rows into the empty export list, from the click to
//   its end, beside the same plain model fill.
// While the window works, a thread posts a "click" to it every 20 ms; the
// longest any waited before the window took it is the counter worst_click_ms
// (worst_click_at_s: when that click came, from the click that started the
// search or the fill).
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/transfer/ExportSongSearch.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

constexpr int kSongsPerAlbum = 100;
const QString kCode = QStringLiteral("1");

// The searches measured: the field's button (optFind2) and the text.
struct Search {
  int button;
  manager::ExportField field;
  QString text;
};
const Search kSearches[] = {{3, manager::ExportField::Code, kCode},
                            {0, manager::ExportField::Title, QStringLiteral("qq")}};

// A generated library of `songs` songs with every file laid out, made once
// per size and opened as the shared connection.
void UseLibrary(int songs) {
  static std::map<int, std::unique_ptr<QTemporaryDir>> made;
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();
  auto known = made.find(songs);
  if (known == made.end()) {
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tunora-export-fill-XXXXXX"));
    const QString file = dir->filePath(QStringLiteral("karaoke.mdb"));
    bench::library::GenerateLibrary(file, songs, songs / kSongsPerAlbum, dir->filePath(QStringLiteral("song")));
    bench::library::LayOutSongFiles(file);
    known = made.emplace(songs, std::move(dir)).first;
  }
  const QString file = known->second->filePath(QStringLiteral("karaoke.mdb"));
  if (core::Conn().FilePath() != file) core::Conn().OpenFile(file);
}

// Posts a click to the window's thread every 20 ms from a thread of its own
// and keeps the longest wait of one before the thread took it.
class ClickProbe : public QObject {
 public:
  static constexpr QEvent::Type kClick = QEvent::Type(QEvent::User + 451);
  struct Click : QEvent {
    explicit Click(std::chrono::steady_clock::time_point at) : QEvent(kClick), posted(at) {}
    std::chrono::steady_clock::time_point posted;
  };

  void Start() {
    worstMs = 0;
    worstAtS = 0;
    started_ = std::chrono::steady_clock::now();
    running_ = true;
    thread_ = std::thread([this] {
      while (running_) {
        QCoreApplication::postEvent(this, new Click(std::chrono::steady_clock::now()));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  // Stops posting; the clicks still on their way are taken and counted.
  double Stop() {
    running_ = false;
    thread_.join();
    QCoreApplication::sendPostedEvents(this, kClick);
    return worstMs;
  }
  double worstMs = 0;
  double worstAtS = 0;  // when the worst click was posted, from Start

 protected:
  bool event(QEvent* e) override {
    if (e->type() != kClick) return QObject::event(e);
    const auto posted = static_cast<Click*>(e)->posted;
    const double waitedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted).count();
    if (waitedMs > worstMs) {
      worstMs = waitedMs;
      worstAtS = std::chrono::duration<double>(posted - started_).count();
    }
    return true;
  }

 private:
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::chrono::steady_clock::time_point started_;
};

// The search's statement read in one go, as the window once read it, and a
// stat() of every result's file, as the window builds its path. Seconds;
// `found` gets the files there, `longestStepMs` the longest wait for the
// statement's next row (the first included): what a window that reads it so
// waits between two looks at its events at least.
double StatementAndStat(const Search& search, int& found, double& longestStepMs) {
  static const char* const kFields[] = {"", "Song.name", "Album.nameAlbum", "Song.namesong", "Song.id"};
  QElapsedTimer timer, step;
  timer.start();
  step.start();
  found = 0;
  longestStepMs = 0;
  auto rs = core::Conn().Query(
      QStringLiteral("SELECT Song.id, Song.name, Album.nameAlbum, Song.namesong, Song.sizeFile, Album.pathFile, "
                     "Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id WHERE %1 LIKE ?1 "
                     "ORDER BY Song.id")
          .arg(QLatin1String(kFields[int(search.field)])),
      {QStringLiteral("%") + search.text + QStringLiteral("%")});
  for (;;) {
    longestStepMs = qMax(longestStepMs, step.nsecsElapsed() / 1e6);
    if (rs.AtEnd()) break;
    const QByteArray path = QFile::encodeName(rs.Value(5).toString() + QLatin1Char('/') + rs.Value(6).toString());
    struct stat info;
    if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)) ++found;
    step.restart();
    rs.MoveNext();
  }
  return timer.nsecsElapsed() / 1e9;
}

// The rows of the grid put into a plain item model behind a shown table
// view, the events let in every 16 rows. Seconds.
double PlainModelFill(const platform::widgets::ListGrid& rows) {
  QStandardItemModel model(0, 6);
  QTableView view;
  view.setModel(&model);
  view.resize(470, 300);
  view.show();
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  for (int row = 0; row < rows.ListCount(); ++row) {
    QList<QStandardItem*> items;
    for (const QString& cell : rows.RowCells(row)) items << new QStandardItem(cell);
    model.appendRow(items);
    if ((row + 1) % 16 == 0) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  return timer.nsecsElapsed() / 1e9;
}

// The export window shown, set to the search.
std::unique_ptr<manager::frmExportMusic> ShownWindow(const Search& search = kSearches[0]) {
  auto window = std::make_unique<manager::frmExportMusic>();
  window->show();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  window->optFind2[search.button]->click();
  window->txtFind->setText(search.text);
  return window;
}

void BM_ExportSearchThroughTheWindow(benchmark::State& state) {
  UseLibrary(int(state.range(0)));
  const Search& search = kSearches[state.range(1)];
  auto window = ShownWindow(search);
  ClickProbe probe;
  double searchS = 0, statementS = 0, modelS = 0, worstMs = 0, worstAtS = 0, statementStepMs = 0;
  int found = 0;
  for (auto _ : state) {
    double stepMs = 0;
    statementS += StatementAndStat(search, found, stepMs);
    statementStepMs = qMax(statementStepMs, stepMs);
    window->txtFind->setText(search.text);
    probe.Start();
    QElapsedTimer timer;
    timer.start();
    window->cmdFind->click();
    searchS += timer.nsecsElapsed() / 1e9;
    if (probe.Stop() > worstMs) worstMs = probe.worstMs, worstAtS = probe.worstAtS;
    if (window->grdList->ListCount() != found) {
      state.SkipWithError("the search did not list every song whose file is there");
      break;
    }
    modelS += PlainModelFill(*window->grdList);
  }
  const double n = double(state.iterations());
  state.counters["rows"] = found;
  state.counters["search_s"] = searchS / n;
  state.counters["statement_stat_s"] = statementS / n;
  state.counters["plain_model_s"] = modelS / n;
  state.counters["x_reference"] = searchS / (statementS + modelS);
  state.counters["worst_click_ms"] = worstMs;
  state.counters["worst_click_at_s"] = worstAtS;
  state.counters["statement_longest_step_ms"] = statementStepMs;
}
BENCHMARK(BM_ExportSearchThroughTheWindow)
    ->ArgNames({"songs", "search"})  // search 0: code "1", 1: a title no song holds
    ->Args({20000, 0})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ExportAddAllThroughTheWindow(benchmark::State& state) {
  UseLibrary(int(state.range(0)));
  auto window = ShownWindow();
  window->cmdFind->click();
  const int found = window->grdList->ListCount();
  ClickProbe probe;
  double addAllS = 0, modelS = 0, worstMs = 0, worstAtS = 0;
  for (auto _ : state) {
    window->cmdDelall->click();
    probe.Start();
    QElapsedTimer timer;
    timer.start();
    window->cmdAddAll->click();
    addAllS += timer.nsecsElapsed() / 1e9;
    if (probe.Stop() > worstMs) worstMs = probe.worstMs, worstAtS = probe.worstAtS;
    if (window->grdMusic->ListCount() != found || found == 0) {
      state.SkipWithError("the add-all did not list every song found");
      break;
    }
    modelS += PlainModelFill(*window->grdList);
  }
  const double n = double(state.iterations());
  state.counters["rows"] = found;
  state.counters["add_all_s"] = addAllS / n;
  state.counters["plain_model_s"] = modelS / n;
  state.counters["x_reference"] = addAllS / modelS;
  state.counters["worst_click_ms"] = worstMs;
  state.counters["worst_click_at_s"] = worstAtS;
}
BENCHMARK(BM_ExportAddAllThroughTheWindow)
    ->ArgName("songs")
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
