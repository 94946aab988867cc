// The manager's main window on a generated 200,000-song library: the start
// (Main until the window is shown and answers events; target under 1 s) and
// opening the album of 9,999 songs from the album list (grdFind_Click;
// target under 100 ms).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <benchmark/benchmark.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/library/Main.h"
#include "manager/library/frmEditList.h"
#include "media/modKara.h"
#include "platform/app/ProgramFolder.h"
#include "platform/mci/Mci.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

constexpr int kSongs = 200000;
constexpr int kAlbums = 2000;
constexpr int kBigAlbum = 9999;

// The program folder with the generated library as karaoke.mdb, made once.
void PrepareLibrary() {
  static bool done = false;
  if (done) return;
  done = true;
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();  // never block on a box
  platform::mci::UseRecordingBackend();
  const QString home = platform::ProgramFolder();
  const QString db = home + "/karaoke.mdb";
  if (!QFile::exists(db)) bench::library::GenerateLibrary(db, kSongs, kAlbums, home + "/song", kBigAlbum);
}

void CloseManager() {
  if (auto* w = manager::frmEditList::IfLoaded()) w->unloadFrom();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_StartToInteractiveMainWindow(benchmark::State& state) {
  PrepareLibrary();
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
}
BENCHMARK(BM_StartToInteractiveMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_OpenAlbumOf9999Songs(benchmark::State& state) {
  PrepareLibrary();
  manager::Main();
  auto* w = manager::frmEditList::IfLoaded();
  if (!w) {
    state.SkipWithError("no main window");
    return;
  }
  for (auto _ : state) {
    w->grdFind->SetSelectedRow(0);
    w->grdFind_Click();
    if (w->grdList->ListCount() != kBigAlbum) {
      state.SkipWithError("the album did not open whole");
      break;
    }
  }
  state.counters["songs"] = w->grdList->ListCount();
  CloseManager();
}
BENCHMARK(BM_OpenAlbumOf9999Songs)->Unit(benchmark::kMillisecond);

}  // namespace
