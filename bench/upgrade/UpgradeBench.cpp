// Upgrading a library of the older format (100,000 and 200,000 songs) over an
// existing target: the whole run of the start button (source check, upgraded
// copy with every title's sort key and the search indexes, backup of the old
// target, replacement, registration, connection). Beside it, in the same run
// and on the same source, the reference: the source copied into a new file
// with SQLite's backup API, less than any upgrade does.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "core/Flavour.h"
#include "core/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "upgrade/TargetReplacement.h"
#include "upgrade/UpgradeRun.h"
#include "upgrade/modODBC.h"

namespace {

void MakeOldLibrary(const QString& path, int songs) {
  core::schema::CreateDatabase(path, core::schema::Format::Old);
  platform::db::Connection db;
  db.OpenFile(path);
  db.Begin();
  for (int album = 1; album <= songs / 10; ++album)
    db.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?, ?, ?)"),
               {QStringLiteral("%1").arg(album, 5, 10, QLatin1Char('0')), QStringLiteral("อัลบั้ม %1").arg(album),
                QStringLiteral("/music/%1").arg(album)});
  for (int i = 0; i < songs; ++i)
    db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote) "
                              "VALUES (?, ?, ?, ?, '4', '-', ?, 0)"),
               {QString::number(100000 + i), QStringLiteral("%1").arg(i / 10 + 1, 5, 10, QLatin1Char('0')),
                QStringLiteral("เพลงรักเธอ ตอนที่ %1").arg(i), QStringLiteral("นักร้อง %1").arg(i % 500),
                QStringLiteral("นักร้อง-เพลง%1.DAT").arg(i)});
  db.Commit();
  db.Close();
}

// One old-format source of each size for the whole run (made once: a
// 200,000-song library takes longer to make than to upgrade).
QString SourceOf(int songs) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old-%1.mdb").arg(songs));
  if (!QFile::exists(path)) MakeOldLibrary(path, songs);
  return path;
}

// target:0 upgrades over a library of 1,000 songs made anew before each
// run (the programs' own library of a fresh installation); target:1 over
// the library the run before made (as large as the upgraded one, kept
// before it is replaced).
void BM_Upgrade(benchmark::State& state) {
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();
  const QString source = SourceOf(int(state.range(0)));
  const bool overSameSize = state.range(1) != 0;
  QTemporaryDir dir;
  const QString target = dir.filePath(QStringLiteral("karaoke.mdb"));
  MakeOldLibrary(target, 1000);
  upgrade::UpgradeRun run;
  if (overSameSize) {
    platform::ui::Script::Answer(QStringLiteral("Yes"));
    run.cmdT_Click(source, target);
  }
  for (auto _ : state) {
    state.PauseTiming();
    upgrade::modODBC::Conn().Close();
    QDir(upgrade::BackupFolderFor(target)).removeRecursively();
    if (!overSameSize) {
      QFile::remove(target);
      MakeOldLibrary(target, 1000);
    }
    platform::ui::Script::Reset();
    platform::ui::Script::Answer(QStringLiteral("Yes"));
    state.ResumeTiming();
    if (run.cmdT_Click(source, target) != upgrade::UpgradeRun::Outcome::Done) {
      state.SkipWithError("the upgrade did not complete");
      break;
    }
  }
  upgrade::modODBC::Conn().Close();
}
BENCHMARK(BM_Upgrade)
    ->ArgNames({"songs", "target"})
    ->ArgsProduct({{100000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The source copied page by page into a new file with SQLite's backup API:
// the least any upgrade can do.
void BM_BackupCopyReference(benchmark::State& state) {
  const QString source = SourceOf(int(state.range(0)));
  QTemporaryDir dir;
  const QString copyPath = dir.filePath(QStringLiteral("copy.mdb"));
  for (auto _ : state) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(copyPath).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    const int rc = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    if (backup) sqlite3_backup_finish(backup);
    sqlite3_close_v2(to);
    sqlite3_close_v2(from);
    if (rc != SQLITE_DONE) {
      state.SkipWithError("the copy failed");
      break;
    }
    state.PauseTiming();
    QFile::remove(copyPath);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BackupCopyReference)->ArgName("songs")->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
