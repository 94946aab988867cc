// Benchmarks of the manager's dialogs on a generated library of 200,000 songs
// in 200 albums: a keystroke of the song find (a title prefix, the list
// filled), the most-played listing, the compaction of the database, and the
// first report of the whole library written to PDF.
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/modODBC.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/library/LibraryReport.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/library/frmHotMusic.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "setup/ReportTemplates.h"

namespace {

constexpr int kSongs = 200000;
constexpr int kAlbums = 200;

// The generated library as the program folder's Karaoke.mdb, opened as the
// shared connection, with the report templates beside it.
struct Library {
  Library() {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    const QString folder = platform::ProgramFolder();
    const QString file = folder + QStringLiteral("/Karaoke.mdb");
    QFile::remove(file);
    bench::library::GenerateLibrary(file, kSongs, kAlbums, folder + QStringLiteral("/song"));
    core::Conn().OpenFile(file);
    QStringList written;
    setup::WriteReportTemplates(folder + QStringLiteral("/rpt"), written, nullptr);
  }
};

void Shared() { static Library library; }

void BM_FindKeystrokeTitlePrefix(benchmark::State& state) {
  Shared();
  auto* find = manager::frmEditList_FindData::Load();
  find->FindData(QStringLiteral("ดาว"));  // the manager has listed before: the database is read in
  int rows = 0;
  for (auto _ : state) {
    find->FindData(QStringLiteral("ดาว"));
    rows = find->grdMusic->ListCount();
    if (rows == 0) state.SkipWithError("nothing found");
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_FindKeystrokeTitlePrefix)->Unit(benchmark::kMillisecond);

void BM_MostPlayedListing(benchmark::State& state) {
  Shared();
  manager::frmHotMusic dialog;
  dialog.Form_Load();
  dialog.cmdStart_Click();
  int rows = 0;
  for (auto _ : state) {
    dialog.cmdStart_Click();
    rows = dialog.grdMusic->ListCount();
    if (rows == 0) state.SkipWithError("nothing listed");
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_MostPlayedListing)->Unit(benchmark::kMillisecond);

void BM_CompactDB(benchmark::State& state) {
  Shared();
  for (auto _ : state)
    if (modODBC::CompactDB() != -1) state.SkipWithError("the compaction failed");
  state.counters["songs"] = core::Conn().Scalar(QStringLiteral("SELECT count(*) FROM song")).toDouble();
}
BENCHMARK(BM_CompactDB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportKind1OfWholeLibraryToPdf(benchmark::State& state) {
  Shared();
  QTemporaryDir dir;
  for (auto _ : state) {
    manager::LibraryReport::Build(1, {}, QStringLiteral("รายการเพลงทั้งหมด"))
        .WritePdf(dir.filePath(QStringLiteral("report.pdf")));
  }
  state.counters["MB"] = QFileInfo(dir.filePath(QStringLiteral("report.pdf"))).size() / 1048576.0;
}
BENCHMARK(BM_ReportKind1OfWholeLibraryToPdf)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
