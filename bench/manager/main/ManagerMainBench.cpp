// The manager's main window on generated 200,000-song libraries whose song
// files are all laid out, in two shapes (Arg 0: one album of 9,999 songs and
// albums of 12 beside it, as disc libraries are; Arg 1: 200 albums): the
// start (Main until the window is shown and answers events; target under
// 1 s) and opening the album of 9,999 songs from the album list
// (grdFind_Click), beside its reference in the same binary: the album's
// statement run straight on SQLite plus one plain listing of its folder.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <benchmark/benchmark.h>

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

namespace {

constexpr int kSongs = 200000;
constexpr int kBigAlbum = 9999;

void CloseManager() {
  if (auto* w = manager::frmEditList::IfLoaded()) w->unloadFrom();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString ShapeFile(int shape) { return platform::ProgramFolder() + QStringLiteral("/shape%1.mdb").arg(shape); }
QString SongFolder(int shape) { return platform::ProgramFolder() + QStringLiteral("/song%1").arg(shape); }

// The program folder's karaoke.mdb is the generated library of this shape
// (made once, its files laid out); the other shape waits beside it.
void PrepareLibrary(int shape) {
  static int current = -1;
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();  // never block on a box
  platform::mci::UseRecordingBackend();
  if (current == shape) return;
  CloseManager();
  core::Conn().Close();
  const QString db = platform::ProgramFolder() + "/karaoke.mdb";
  if (current >= 0) QFile::rename(db, ShapeFile(current));
  if (!QFile::exists(ShapeFile(shape))) {
    const int albums = shape == 0 ? 1 + (kSongs - kBigAlbum) / 12 : 200;
    bench::library::GenerateLibrary(ShapeFile(shape), kSongs, albums, SongFolder(shape), kBigAlbum);
    bench::library::LayOutSongFiles(ShapeFile(shape));
  }
  QFile::rename(ShapeFile(shape), db);
  current = shape;
}

const char* ShapeLabel(int shape) { return shape == 0 ? "albums of 12" : "200 albums"; }

void BM_StartToInteractiveMainWindow(benchmark::State& state) {
  PrepareLibrary(int(state.range(0)));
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
  PrepareLibrary(int(state.range(0)));
  manager::Main();
  auto* w = manager::frmEditList::IfLoaded();
  if (!w) {
    state.SkipWithError("no main window");
    return;
  }
  for (auto _ : state) {
    w->grdFind->SetSelectedRow(0);
    w->grdFind_Click();
    if (w->grdList->ListCount() != kBigAlbum || w->grdList->CellPicture(kBigAlbum - 1, 1) != 4) {
      state.SkipWithError("the album did not open whole, its files found");
      break;
    }
  }
  state.counters["songs"] = w->grdList->ListCount();
  state.SetLabel(ShapeLabel(int(state.range(0))));
  CloseManager();
}
BENCHMARK(BM_OpenAlbumOf9999Songs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reference: the album's statement and one listing of its folder.
void BM_OpenAlbumReferenceStatementAndListing(benchmark::State& state) {
  const int shape = int(state.range(0));
  PrepareLibrary(shape);
  if (!core::Conn().IsOpen()) core::Conn().OpenFile(platform::ProgramFolder() + "/karaoke.mdb");
  const QString album = QStringLiteral(
      "SELECT Song.TimeStart, Song.TimeStop, Song.id AS sId, Song.name, Song.namesong, Song.sizeFile, "
      "Album.nameAlbum, Song.pathFileTo, Album.pathFile, Album.id AS Aid FROM Song INNER JOIN Album ON "
      "Song.idAlbum = Album.id WHERE Song.idAlbum = ?1 COLLATE NOCASE ORDER BY Song.id");
  int rows = 0, names = 0;
  for (auto _ : state) {
    rows = bench::library::RunBareStatement(core::Conn().Handle(), album, {QStringLiteral("0001")});
    names = bench::library::ListFolderBare(SongFolder(shape) + QStringLiteral("/0001"));
  }
  if (rows != kBigAlbum || names != kBigAlbum) state.SkipWithError("not the whole album");
  state.counters["songs"] = rows;
  state.SetLabel(ShapeLabel(shape));
}
BENCHMARK(BM_OpenAlbumReferenceStatementAndListing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
