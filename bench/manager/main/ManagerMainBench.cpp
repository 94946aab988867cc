// The manager's main window on generated 200,000-song libraries whose song
// files are all laid out, in two shapes (Arg 0: one album of 9,999 songs and
// albums of 12 beside it, as disc libraries are; Arg 1: 200 albums):
//   - the real start, as a user waits for it: TunoraManage spawned on a
//     program folder holding the first shape (library:1) and, as its
//     reference, an empty library (library:0), until its main window answers
//     (goal under 1 s), with the process's peak memory (VmHWM) there;
//   - the same start inside this process (Main until the window is shown and
//     answers events), in both shapes;
//   - opening the album of 9,999 songs from the album list (grdFind_Click,
//     until the list has its rows, its columns fitted and is drawn), beside
//     its reference in the same binary: the album's statements (its folder,
//     its songs) run straight on SQLite plus one plain listing of its folder.
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <optional>
#include <vector>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/generator/BareReferences.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/library/Main.h"
#include "manager/library/frmEditList.h"
#include "media/modKara.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/mci/Mci.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "support/RealStart.h"
#include "support/StartedProgram.h"
#include "support/XDisplay.h"

namespace {

constexpr int kSongs = 200000;
constexpr int kBigAlbum = 9999;

void CloseManager() {
  if (auto* w = manager::frmEditList::IfLoaded()) w->unloadFrom();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString ShapeFile(int shape) { return platform::ProgramFolder() + QStringLiteral("/shape%1.mdb").arg(shape); }
QString SongFolder(int shape) { return platform::ProgramFolder() + QStringLiteral("/song%1").arg(shape); }

int ShapeAlbums(int shape) { return shape == 0 ? 1 + (kSongs - kBigAlbum) / 12 : 200; }

// The program folder's karaoke.mdb is the generated library of this shape
// (made once, its files laid out); the other shape waits beside it. A run
// before this one left one shape in karaoke.mdb: the shape whose own file is
// missing. False when the library could not be put in place.
bool PrepareLibrary(int shape) {
  static int current = -1;
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();  // never block on a box
  platform::mci::UseRecordingBackend();
  if (current == shape) return true;
  CloseManager();
  core::Conn().Close();
  const QString db = platform::ProgramFolder() + "/karaoke.mdb";
  if (current < 0 && QFile::exists(db)) {
    const bool kept[2] = {QFile::exists(ShapeFile(0)), QFile::exists(ShapeFile(1))};
    if (kept[0] && kept[1]) {
      if (!QFile::remove(db)) return false;  // a copy of neither shape's own file
    } else {
      current = kept[0] ? 1 : 0;
    }
  }
  if (current == shape) return true;
  if (current >= 0 && !QFile::rename(db, ShapeFile(current))) return false;
  current = -1;
  if (!QFile::exists(ShapeFile(shape))) {
    bench::library::GenerateLibrary(ShapeFile(shape), kSongs, ShapeAlbums(shape), SongFolder(shape), kBigAlbum);
    bench::library::LayOutSongFiles(ShapeFile(shape));
  }
  if (!QFile::rename(ShapeFile(shape), db)) return false;
  current = shape;
  return true;
}

const char* ShapeLabel(int shape) { return shape == 0 ? "albums of 12" : "200 albums"; }

// A program folder for the real start: the first shape's library, or an empty one.
QString RealStartFolder(bool songs) {
  const QString home =
      platform::ProgramFolder() + (songs ? QStringLiteral("/real-library") : QStringLiteral("/real-empty"));
  if (!songs) return bench::StartedProgram::ProgramFolder(home, QString());
  if (QFile::exists(home + QStringLiteral("/config.ini"))) return home;
  if (!PrepareLibrary(0)) return QString();
  CloseManager();
  core::Conn().Close();
  return bench::StartedProgram::ProgramFolder(home, platform::ProgramFolder() + QStringLiteral("/karaoke.mdb"));
}

// Pixels that differ between two pictures of the same size.
int ChangedPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) changed += p[x] != q[x];
  }
  return changed;
}

// One real start, until the main window answers a user: mapped and painted
// (two pictures of it alike, not one colour), then a click in the album
// search box and a typed "z", until the window's picture shows their effect
// (the box given the focus, the letter in it; on a library, the album list
// emptied, no album holding a "z"). More than 40 changed pixels count, so
// that a blinking cursor alone does not.
bench::RealStart StartRealManager(tunora::test::XDisplay& x, const QString& home) {
  core::SetFlavour(core::Flavour::Manager);
  const QByteArray title = core::ProgramTitle().toLocal8Bit();
  const int width = 11985 / 15, height = 8970 / 15;
  bench::WaitUntil([&] { return !x.WindowOfSize(width, height); }, 10000);
  bench::RealStart start;
  bench::StartedProgram manager(QStringLiteral("TunoraManage"), home);
  std::optional<QPoint> at;
  const auto mapped = [&] {
    at = x.WindowOfSize(width, height);
    return at && x.FocusWindowNamed(title.constData());
  };
  if (!bench::WaitUntil([&] { return !manager.running() || mapped(); }, 60000) || !manager.running()) {
    start.error = QStringLiteral("the main window did not come up: ") + manager.error();
    return start;
  }
  const QRect window(*at, QSize(width, height));
  QImage before;
  const auto painted = [&] {
    const QImage now = x.Grab(window);
    const bool same = !before.isNull() && ChangedPixels(before, now) == 0;
    before = now;
    return same && now.pixel(0, 0) != now.pixel(width / 2, height / 2);
  };
  // The album search box lies 9240, 1560 twips from the window's corner.
  if (!bench::WaitUntil(painted, 30000) || !x.Click(title.constData(), 9240 / 15 + 20, 1560 / 15 + 8)) {
    start.error = QStringLiteral("the main window was not painted");
    return start;
  }
  x.Tap('z');
  if (!bench::WaitUntil([&] { return ChangedPixels(before, x.Grab(window)) > 40; }, 30000)) {
    start.error = QStringLiteral("the typed key changed nothing on the window");
    return start;
  }
  start.seconds = manager.Seconds();
  start.peakMegabytes = manager.PeakMegabytes();
  return start;
}

void BM_RealManagerStart(benchmark::State& state) {
  const QString home = RealStartFolder(state.range(0) != 0);
  if (home.isEmpty()) {
    state.SkipWithError("the library could not be put in place");
    return;
  }
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) { return StartRealManager(x, home); });
}
BENCHMARK(BM_RealManagerStart)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Repetitions(3);

void BM_StartToInteractiveMainWindow(benchmark::State& state) {
  if (!PrepareLibrary(int(state.range(0)))) {
    state.SkipWithError("the library could not be put in place");
    return;
  }
  for (auto _ : state) {
    manager::Main();
    // Interactive: the window is shown and its queued events are handled.
    QCoreApplication::processEvents();
    auto* w = manager::frmEditList::IfLoaded();
    if (!w || !w->isVisible() || w->grdList->ListCount() != kBigAlbum) {
      state.SkipWithError("the main window did not open the first album");
      break;
    }
    state.PauseTiming();
    CloseManager();
    core::Conn().Close();
    state.ResumeTiming();
  }
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_StartToInteractiveMainWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenAlbumOf9999Songs(benchmark::State& state) {
  const int shape = int(state.range(0));
  if (!PrepareLibrary(shape)) {
    state.SkipWithError("the library could not be put in place");
    return;
  }
  manager::Main();
  auto* w = manager::frmEditList::IfLoaded();
  if (!w) {
    state.SkipWithError("no main window");
    return;
  }
  if (w->grdFind->ListCount() != ShapeAlbums(shape)) {
    state.SkipWithError("the album list is not of this library's shape");
    CloseManager();
    return;
  }
  for (auto _ : state) {
    w->grdFind->SetSelectedRow(0);
    w->grdFind_Click();
    // As a user waits for it: the rows announced to the list, its columns
    // fitted to them and the list drawn, on the next turn of the event loop.
    QCoreApplication::processEvents();
    if (w->grdList->model()->rowCount() != kBigAlbum || w->grdList->ListCount() != kBigAlbum || w->grdList->CellPicture(kBigAlbum - 1, 1) != 4) {
      state.SkipWithError("the album did not open whole, its files found");
      break;
    }
  }
  state.counters["songs"] = w->grdList->ListCount();
  state.SetLabel(ShapeLabel(shape));
  CloseManager();
}
BENCHMARK(BM_OpenAlbumOf9999Songs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: the album's statements and one listing of its folder.
void BM_OpenAlbumReferenceStatementAndListing(benchmark::State& state) {
  const int shape = int(state.range(0));
  if (!PrepareLibrary(shape)) {
    state.SkipWithError("the library could not be put in place");
    return;
  }
  if (!core::Conn().IsOpen()) core::Conn().OpenFile(platform::ProgramFolder() + "/karaoke.mdb");
  if (bench::library::RunBareStatement(core::Conn().Handle(), QStringLiteral("SELECT id FROM album")) !=
      ShapeAlbums(shape)) {
    state.SkipWithError("the library is not of this shape");
    return;
  }
  // The statements the open runs: the album's folder, then its songs with what the list shows.
  const QString folder = QStringLiteral("SELECT pathFile FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 2");
  const QString songs = QStringLiteral(
      "SELECT Song.TimeStart, Song.TimeStop, Song.id, Song.name, Song.namesong, Song.sizeFile, Song.pathFileTo, ?2 "
      "FROM Song WHERE Song.idAlbum = ?1 COLLATE NOCASE ORDER BY Song.id");
  const QString albumFolder = SongFolder(shape) + QStringLiteral("/0001");
  int rows = 0, names = 0;
  for (auto _ : state) {
    bench::library::RunBareStatement(core::Conn().Handle(), folder, {QStringLiteral("0001")});
    rows = bench::library::RunBareStatement(core::Conn().Handle(), songs, {QStringLiteral("0001"), albumFolder});
    names = bench::library::ListFolderBare(albumFolder);
  }
  if (rows != kBigAlbum || names != kBigAlbum) state.SkipWithError("not the whole album");
  state.counters["songs"] = rows;
  state.SetLabel(ShapeLabel(shape));
}
BENCHMARK(BM_OpenAlbumReferenceStatementAndListing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
