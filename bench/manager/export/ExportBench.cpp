// Benchmarks of the export window: a "contains" search of the generated
// 100,000-song library with every file laid out (warm cache), the export of
// 10,000 songs of 256 KiB each and of 10,000 songs of 4 KiB each, each beside
// `cp` and `sync` on the same files and disk, the export of 10,000 songs of
// 4 KiB through the shown window from the click on its start button to the
// job folder handed to the file manager (beside `cp --parents` + `sync` and
// beside `cp -r` of the songs' folders + `sync -f`, and beside the floor of
// any safe copy of them), and the target name of a row with a very long title.
//
// The syncs differ: the reference ends with one machine-wide `sync`; the
// export flushes the job folder's file system (`syncfs`) once per group of
// whole copies before they take their names (a group named while the next
// songs copy), and syncs the folder once after the last group.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/transfer/ExportTargets.h"
#include "manager/transfer/frmExportMusic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/ListGridRows.h"

namespace {

constexpr int kSongs = 100000;
constexpr int kAlbums = 100;
constexpr int kExported = 10000;

// A generated library with an (empty) file for every song, opened.
struct Library {
  QTemporaryDir dir;
  QString file;
  Library(int songs, int albums) {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    file = dir.filePath(QStringLiteral("karaoke.mdb"));
    bench::library::GenerateLibrary(file, songs, albums, dir.filePath(QStringLiteral("song")), 9999);
    core::Conn().OpenFile(file);
    for (auto rs = core::Conn().Query(QStringLiteral(
             "SELECT Album.pathFile, Song.pathFileTo FROM Song INNER JOIN Album ON Song.idAlbum = Album.id"));
         !rs.AtEnd(); rs.MoveNext()) {
      const QString folder = rs.Value(0).toString();
      QDir().mkpath(folder);
      QFile(folder + QLatin1Char('/') + rs.Value(1).toString()).open(QIODevice::WriteOnly);
    }
  }
  void Open() const { core::Conn().OpenFile(file); }
};

// The 100,000-song library of the search.
Library& Shared() {
  static Library library(kSongs, kAlbums);
  library.Open();
  return library;
}

// The library of the exports: 10,000 songs in 10 albums.
Library& ExportLibrary() {
  static Library library(kExported, 10);
  library.Open();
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

// The first 10,000 songs by code listed for export, each file filled with
// fileBytes bytes.
void ListForExport(manager::frmExportMusic& window, int fileBytes) {
  ExportLibrary();
  // The export list filled in one block, as a loaded list file is: the
  // search and the add-all fill refit the list's columns at each row.
  platform::widgets::ListGridRows rows(6, kExported);
  int number = 0;
  for (auto rs = core::Conn().Query(
           QStringLiteral("SELECT Song.id, Song.name, Song.namesong, Song.sizeFile, Album.pathFile, Song.pathFileTo "
                          "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id ORDER BY Song.id LIMIT ?"),
           {kExported});
       !rs.AtEnd(); rs.MoveNext()) {
    rows.Cell(QString::number(++number));
    for (int cell = 0; cell < 4; ++cell) rows.Cell(rs.Value(cell).toString());
    rows.Cell(rs.Value(4).toString() + QLatin1Char('/') + rs.Value(5).toString());
  }
  window.grdMusic->Clear();
  window.grdMusic->AddRows(std::move(rows));
  const QByteArray bytes(fileBytes, 'k');
  for (int row = 0; row < window.grdMusic->ListCount(); ++row) {
    QFile f(window.grdMusic->CellText(row, 6));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
}

// The reference: `cp --parents` of the listed files (files of equal names
// from different albums stay apart) into a new folder, then one
// machine-wide `sync`. Seconds taken.
double CopyAndSync(const manager::frmExportMusic& window, const QString& target) {
  QStringList copied;
  for (int row = 0; row < window.grdMusic->ListCount(); ++row) copied << window.grdMusic->CellText(row, 6);
  QDir().mkpath(target);
  QElapsedTimer timer;
  timer.start();
  QProcess::execute(QStringLiteral("cp"), QStringList{QStringLiteral("--parents")} + copied + QStringList{target});
  QProcess::execute(QStringLiteral("sync"), {});
  return timer.nsecsElapsed() / 1e9;
}

// The other reference: `cp -r` of the library's song folder (the listed
// songs' album folders, nothing else) into a new folder, then `sync -f` of
// that folder's file system. Seconds taken.
double CopyTreeAndSyncFs(const QString& songFolder, const QString& target) {
  QElapsedTimer timer;
  timer.start();
  QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), songFolder, target});
  QProcess::execute(QStringLiteral("sync"), {QStringLiteral("-f"), target});
  return timer.nsecsElapsed() / 1e9;
}

// The floor of a safe copy: the least any copy does that keeps every file
// whole under its name through a kill or a power cut, with none of the
// export's own work (no library, no window, no names to make). Each file is
// copied under a hidden name of its own, made new in the target folder (the
// kernel copying the bytes, as cp does); once every copy is whole, one flush
// of the target's file system (syncfs) takes their bytes to the disk; then
// each copy is renamed to its name without replacing one, and the folder is
// synced. Seconds taken, from the target folder's creation.
double BareSafeCopy(const QStringList& sources, const QString& target) {
  QElapsedTimer timer;
  timer.start();
  const QByteArray folder = QFile::encodeName(target);
  if (::mkdir(folder.constData(), 0755) != 0) return -1;
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  bool whole = true;
  for (int n = 0; n < sources.size() && whole; ++n) {
    const int in = ::open(QFile::encodeName(sources[n]).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    const int out = ::openat(dir, (".copy-" + QByteArray::number(n)).constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    whole = in >= 0 && out >= 0 && ::fstat(in, &info) == 0;
    for (off_t copied = 0; whole && copied < info.st_size;) {
      const ssize_t step = ::copy_file_range(in, nullptr, out, nullptr, size_t(info.st_size - copied), 0);
      whole = step > 0;
      copied += step;
    }
    if (in >= 0) ::close(in);
    if (out >= 0) whole = ::close(out) == 0 && whole;
  }
  whole = whole && ::syncfs(dir) == 0;
  for (int n = 0; n < sources.size() && whole; ++n)
    whole = ::renameat2(dir, (".copy-" + QByteArray::number(n)).constData(), dir,
                        (QByteArray::number(n + 1) + ".dat").constData(), RENAME_NOREPLACE) == 0;
  whole = whole && ::fsync(dir) == 0;
  ::close(dir);
  return whole ? timer.nsecsElapsed() / 1e9 : -1;
}

// Stands in for the desktop's file manager: notes when the export hands it
// the job folder.
class FileManagerStandIn : public QObject {
  Q_OBJECT
 public:
  FileManagerStandIn() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~FileManagerStandIn() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QElapsedTimer sinceClick;
  qint64 handedOverNs = -1;
  QString folder;

 public slots:
  void Open(const QUrl& url) {
    handedOverNs = sinceClick.nsecsElapsed();
    folder = url.toLocalFile();
  }
};

// Marks the start and the end of the export in a system-call trace
// (strace -f): an access() of a path that names nothing.
void MarkTrace(const char* mark) { ::access(mark, F_OK); }

// 10,000 songs of the first album with real bytes (the argument: bytes per
// song), exported by the window's run driven directly, against cp of the
// same files followed by sync.
void BM_ExportRunAgainstCopyAndSync(benchmark::State& state) {
  manager::frmExportMusic window;
  ListForExport(window, static_cast<int>(state.range(0)));
  FileManagerStandIn fileManager;
  QTemporaryDir out;
  window.txtPathFile->setText(out.path());
  double exportSeconds = 0, copySeconds = 0;
  int job = 0;
  for (auto _ : state) {
    // cp + sync on the same files, then the export; each into a new folder.
    copySeconds += CopyAndSync(window, out.filePath(QStringLiteral("cp%1").arg(job)));
    window.txtJob->setText(QStringLiteral("job%1").arg(job++));
    platform::ui::Script::Answer(QStringLiteral("Yes"));
    QElapsedTimer timer;
    timer.start();
    window.cmdStart_Click();
    exportSeconds += timer.nsecsElapsed() / 1e9;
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

// 10,000 songs of 4 KiB exported through the shown window: from the click on
// "เริ่มคัดลอกไฟล์" (the question answered Yes by the script) to the job
// folder handed to the file manager, against cp + sync of the same files in
// the same iteration, and against `cp -r` of the album folders + `sync -f`
// of the target's file system, and against the floor of any safe copy of the
// same files (BareSafeCopy). The window paints as it would on a desktop
// (offscreen, or xcb under Xvfb with QT_QPA_PLATFORM=xcb).
void BM_ExportFromTheClickAgainstCopyAndSync(benchmark::State& state) {
  manager::frmExportMusic window;
  ListForExport(window, 4 * 1024);
  FileManagerStandIn fileManager;
  QTemporaryDir out;
  window.txtPathFile->setText(out.path());
  window.show();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  static int job = 0;
  QStringList sources;
  for (int row = 0; row < window.grdMusic->ListCount(); ++row) sources << window.grdMusic->CellText(row, 6);
  double exportSeconds = 0, copySeconds = 0, treeSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    copySeconds += CopyAndSync(window, out.filePath(QStringLiteral("cp%1").arg(job)));
    treeSeconds += CopyTreeAndSyncFs(ExportLibrary().dir.filePath(QStringLiteral("song")),
                                     out.filePath(QStringLiteral("cpr%1").arg(job)));
    const double floor = BareSafeCopy(sources, out.filePath(QStringLiteral("safe%1").arg(job)));
    if (floor < 0) {
      state.SkipWithError("the bare safe copy failed");
      break;
    }
    floorSeconds += floor;
    const QString jobName = QStringLiteral("click%1").arg(job++);
    window.txtJob->setText(jobName);
    platform::ui::Script::Answer(QStringLiteral("Yes"));
    fileManager.handedOverNs = -1;
    MarkTrace("/tunora-export-click");
    fileManager.sinceClick.start();
    window.cmdStart->click();
    MarkTrace("/tunora-export-handed-over");
    if (fileManager.handedOverNs < 0 || fileManager.folder != out.filePath(jobName)) {
      state.SkipWithError("the job folder was not handed to the file manager");
      break;
    }
    if (QDir(out.filePath(jobName)).entryList(QDir::Files).size() != window.grdMusic->ListCount()) {
      state.SkipWithError("not every song was exported");
      break;
    }
    exportSeconds += fileManager.handedOverNs / 1e9;
  }
  state.counters["songs"] = window.grdMusic->ListCount();
  state.counters["export_s"] = exportSeconds / state.iterations();
  state.counters["cp_sync_s"] = copySeconds / state.iterations();
  state.counters["throughput_vs_cp"] = copySeconds / exportSeconds;
  state.counters["cp_r_sync_f_s"] = treeSeconds / state.iterations();
  state.counters["throughput_vs_cp_r"] = treeSeconds / exportSeconds;
  state.counters["safe_copy_floor_s"] = floorSeconds / state.iterations();
  state.counters["floor_vs_cp_r"] = treeSeconds / floorSeconds;
  state.counters["throughput_vs_floor"] = floorSeconds / exportSeconds;
}
BENCHMARK(BM_ExportFromTheClickAgainstCopyAndSync)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The target name of one export row whose title is 100,000 characters (Thai,
// three UTF-8 bytes each), cut to fit a file name.
void BM_ExportTargetNameOfLongTitle(benchmark::State& state) {
  const QString title(100000, QChar(0x0E01));
  for (auto _ : state) benchmark::DoNotOptimize(manager::ExportTargetName(7, title, QStringLiteral("ศิลปิน")));
}
BENCHMARK(BM_ExportTargetNameOfLongTitle)->Unit(benchmark::kMicrosecond);

}  // namespace

#include "ExportBench.moc"
