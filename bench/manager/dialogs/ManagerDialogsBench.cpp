// Benchmarks of the manager's dialogs on generated libraries of 200,000
// songs, every song file laid out: a keystroke of the song find (a title
// prefix, the list filled), the most-played listing and the missing-file
// check, each beside its bare statement run straight on SQLite in the same
// binary, on two shapes (Arg 0: albums of 12 songs, as disc libraries are;
// Arg 1: 200 large albums); the first missing-file check of a session on cold
// caches beside the same statement in the sqlite3 shell; the check a song's
// delete makes for other songs leading to its file; and, on the 200-album
// library, the compaction of the database. The whole-library report
// has its own benchmark (manager_report_bench).
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>
#include <benchmark/benchmark.h>
#include <map>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/modODBC.h"
#include "library/SongOwnFile.h"
#include "library/clsSong.h"
#include "library/generator/BareReferences.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/library/frmEditList_FindData.h"
#include "manager/library/frmHotMusic.h"
#include "manager/library/frmchkBadFile.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

constexpr int kSongs = 200000;
constexpr int kAlbumsOf12 = kSongs / 12;
constexpr int kLargeAlbums = 200;

// The generated library of each shape under the program folder, with its song
// files; the one asked for is opened as the shared connection. The report
// templates lie beside them.
void Use(int shape) {
  static std::map<int, QString> files;
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();
  const QString folder = platform::ProgramFolder();
  auto known = files.find(shape);
  if (known == files.end()) {
    // The compaction works on the program folder's Karaoke.mdb: the 200-album library.
    const QString file = folder + (shape == 0 ? QStringLiteral("/Karaoke12.mdb") : QStringLiteral("/Karaoke.mdb"));
    QFile::remove(file);
    bench::library::GenerateLibrary(file, kSongs, shape == 0 ? kAlbumsOf12 : kLargeAlbums,
                                    folder + QStringLiteral("/song%1").arg(shape));
    bench::library::LayOutSongFiles(file);
    known = files.emplace(shape, file).first;
  }
  if (core::Conn().FilePath() != known->second) core::Conn().OpenFile(known->second);
}

const char* ShapeLabel(int shape) { return shape == 0 ? "albums of 12" : "200 albums"; }

// The statements the lists run, as the sqlite3 shell would run them.
const QString kFindStatement = QStringLiteral(
    "SELECT Song.id, Song.name, Song.namesong, Song.sizeFile, Album.nameAlbum, Song.pathFileTo, Album.pathFile, "
    "Album.id AS Aid FROM Song INNER JOIN Album ON Song.idAlbum = Album.id WHERE Song.name LIKE ?1 ORDER BY +Song.id");
const QString kHotColumns = QStringLiteral(
    "SELECT Song.id, Song.name, Song.sizeFile, Song.namesong, Album.nameAlbum, Song.vote, Album.pathFile, "
    "Song.pathFileTo, Album.rowid FROM Song INNER JOIN Album ON Song.idAlbum = Album.id ");
const QString kMostPlayedStatement =
    kHotColumns + QStringLiteral("WHERE NOT (Song.vote = 0) ORDER BY Song.vote DESC, Song.id");
const QString kAllSongsStatement = kHotColumns + QStringLiteral("ORDER BY Song.id");
// The missing-file check's own statements: the album folders, then every song
// in the table's order.
const QString kMissingFileStatements = QStringLiteral(
    "SELECT pathFile FROM album; "
    "SELECT Song.id, Song.name, Song.sizeFile, Song.namesong, Album.nameAlbum, Song.vote, Album.pathFile, "
    "Song.pathFileTo, Album.rowid, Song.rowid FROM Song CROSS JOIN Album ON Song.idAlbum = Album.id;");

void BM_FindKeystrokeTitlePrefix(benchmark::State& state) {
  Use(int(state.range(0)));
  auto* find = manager::frmEditList_FindData::Load();
  find->FindData(QStringLiteral("ดาว"));  // the manager has listed before: the database is read in
  int rows = 0;
  for (auto _ : state) {
    find->FindData(QStringLiteral("ดาว"));
    rows = find->grdMusic->ListCount();
    if (rows == 0) state.SkipWithError("nothing found");
  }
  state.counters["rows"] = rows;
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_FindKeystrokeTitlePrefix)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FindKeystrokeBareStatement(benchmark::State& state) {
  Use(int(state.range(0)));
  int rows = 0;
  for (auto _ : state) rows = bench::library::RunBareStatement(core::Conn().Handle(), kFindStatement, {QStringLiteral("ดาว%")});
  if (rows <= 0) state.SkipWithError("nothing found");
  state.counters["rows"] = rows;
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_FindKeystrokeBareStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MostPlayedListing(benchmark::State& state) {
  Use(int(state.range(0)));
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
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_MostPlayedListing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MostPlayedBareStatement(benchmark::State& state) {
  Use(int(state.range(0)));
  int rows = 0;
  for (auto _ : state) rows = bench::library::RunBareStatement(core::Conn().Handle(), kMostPlayedStatement);
  if (rows <= 0) state.SkipWithError("nothing listed");
  state.counters["rows"] = rows;
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_MostPlayedBareStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every file is there: the check tests all 200,000 and lists none.
void BM_MissingFileCheck(benchmark::State& state) {
  Use(int(state.range(0)));
  manager::frmchkBadFile dialog;
  for (auto _ : state) {
    dialog.FindData();
    if (dialog.grdMusic->ListCount() != 0) state.SkipWithError("a laid-out file was reported missing");
  }
  state.counters["songs"] = kSongs;
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_MissingFileCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MissingFileBareStatement(benchmark::State& state) {
  Use(int(state.range(0)));
  int rows = 0;
  for (auto _ : state) rows = bench::library::RunBareStatement(core::Conn().Handle(), kAllSongsStatement);
  if (rows != kSongs) state.SkipWithError("not every song was read");
  state.counters["songs"] = rows;
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_MissingFileBareStatement)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first check of a session: the library opened anew and, where this
// process may (root), the system's caches of files and folders dropped before
// each run, as after a restart. Beside it the same statement in the stock
// sqlite3 shell on the same cold caches.
bool DropCaches() {
  ::sync();
  QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
  return drop.open(QIODevice::WriteOnly) && drop.write("3\n") == 2;
}

const char* ColdLabel(int shape, bool dropped) {
  if (shape == 0) return dropped ? "albums of 12, caches dropped" : "albums of 12, fresh connection only";
  return dropped ? "200 albums, caches dropped" : "200 albums, fresh connection only";
}

void BM_MissingFileCheckFirstOfSession(benchmark::State& state) {
  const int shape = int(state.range(0));
  Use(shape);
  const QString file = core::Conn().FilePath();
  bool dropped = true;
  for (auto _ : state) {
    state.PauseTiming();
    core::Conn().Close();
    dropped = DropCaches() && dropped;
    state.ResumeTiming();
    core::Conn().OpenFile(file);
    manager::frmchkBadFile dialog;
    dialog.FindData();
    if (dialog.grdMusic->ListCount() != 0) state.SkipWithError("a laid-out file was reported missing");
  }
  state.counters["songs"] = kSongs;
  state.SetLabel(ColdLabel(shape, dropped));
}
BENCHMARK(BM_MissingFileCheckFirstOfSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MissingFileStatementInShellCold(benchmark::State& state) {
  const int shape = int(state.range(0));
  Use(shape);
  const QString file = core::Conn().FilePath();
  const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
  if (shell.isEmpty()) {
    state.SkipWithError("no sqlite3 shell installed");
    return;
  }
  core::Conn().Close();
  bool dropped = true;
  int lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dropped = DropCaches() && dropped;
    state.ResumeTiming();
    QProcess sqlite;
    // The rows are written to /dev/null: the check lists none of them either.
    sqlite.start(shell, {QStringLiteral("-readonly"), QStringLiteral("-cmd"), QStringLiteral(".output /dev/null"),
                         file, kMissingFileStatements, QStringLiteral(".output stdout"),
                         QStringLiteral("SELECT count(*) FROM song;")});
    sqlite.waitForFinished(-1);
    lines = sqlite.readAllStandardOutput().trimmed().toInt();
  }
  if (lines != kSongs) state.SkipWithError("the shell did not read every song");
  core::Conn().OpenFile(file);
  state.counters["songs"] = lines;
  state.SetLabel(ColdLabel(shape, dropped));
}
BENCHMARK(BM_MissingFileStatementInShellCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check a song's delete makes before its file goes: whether another
// song row still leads to the file (every album folder listed once). The
// song's own row is left in place, so the check also reads its folder's
// rows and finds it, as it finds a song sharing the file. Beside it, in the
// same run, the missing-file check, which lists the same folders.
void BM_DeleteSharedFileCheck(benchmark::State& state) {
  Use(int(state.range(0)));
  const QString id =
      core::Conn().Scalar(QStringLiteral("SELECT id FROM song ORDER BY id LIMIT 1 OFFSET ?1"), {kSongs / 2}).toString();
  const QString file = library::SongOwnFile(id);
  if (file.isEmpty() || !QFile::exists(file)) {
    state.SkipWithError("the song has no file");
    return;
  }
  for (auto _ : state)
    if (!library::FilesNoSongNames({file}).isEmpty()) state.SkipWithError("the song's own row was not found");
  state.counters["songs"] = kSongs;
  state.SetLabel(ShapeLabel(int(state.range(0))));
}
BENCHMARK(BM_DeleteSharedFileCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Shared() { Use(1); }

void BM_CompactDB(benchmark::State& state) {
  Shared();
  for (auto _ : state)
    if (modODBC::CompactDB() != -1) state.SkipWithError("the compaction failed");
  state.counters["songs"] = core::Conn().Scalar(QStringLiteral("SELECT count(*) FROM song")).toDouble();
}
BENCHMARK(BM_CompactDB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference for the compaction, in the same run: SQLite's own VACUUM of a
// copy of the same library, on a connection of its own.
void BM_CompactReferenceVacuum(benchmark::State& state) {
  Shared();
  const QString library = core::Conn().FilePath();
  const QString copy = QFileInfo(library).absolutePath() + QStringLiteral("/vacuum-reference.mdb");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(copy);
    if (!QFile::copy(library, copy)) state.SkipWithError("the library could not be copied");
    ::sync();
    state.ResumeTiming();
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(handle, "VACUUM", nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError("VACUUM failed");
    sqlite3_close_v2(handle);
  }
  QFile::remove(copy);
  state.counters["songs"] = core::Conn().Scalar(QStringLiteral("SELECT count(*) FROM song")).toDouble();
}
BENCHMARK(BM_CompactReferenceVacuum)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
