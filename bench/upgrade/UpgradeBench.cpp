// Upgrading a 100,000-song library of the older format over an existing
// target: the whole run of the start button (source check, upgraded copy,
// backup of the old target, replacement, registration, connection).
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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
               {QStringLiteral("%1").arg(album, 4, 10, QLatin1Char('0')), QStringLiteral("อัลบั้ม %1").arg(album),
                QStringLiteral("/music/%1").arg(album)});
  for (int i = 0; i < songs; ++i)
    db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote) "
                              "VALUES (?, ?, ?, ?, '4', '-', ?, 0)"),
               {QString::number(100000 + i), QStringLiteral("%1").arg(i / 10 + 1, 4, 10, QLatin1Char('0')),
                QStringLiteral("เพลงรักเธอ ตอนที่ %1").arg(i), QStringLiteral("นักร้อง %1").arg(i % 500),
                QStringLiteral("นักร้อง-เพลง%1.DAT").arg(i)});
  db.Commit();
  db.Close();
}

void BM_Upgrade100kSongs(benchmark::State& state) {
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();
  QTemporaryDir dir;
  const QString source = dir.filePath(QStringLiteral("old/karaoke.mdb"));
  const QString target = dir.filePath(QStringLiteral("karaoke.mdb"));
  QDir().mkpath(dir.filePath(QStringLiteral("old")));
  MakeOldLibrary(source, 100000);
  MakeOldLibrary(target, 1000);

  upgrade::UpgradeRun run;
  for (auto _ : state) {
    platform::ui::Script::Reset();
    platform::ui::Script::Answer(QStringLiteral("Yes"));
    if (run.cmdT_Click(source, target) != upgrade::UpgradeRun::Outcome::Done) {
      state.SkipWithError("the upgrade did not complete");
      break;
    }
    state.PauseTiming();
    upgrade::modODBC::Conn().Close();
    QDir(upgrade::BackupFolderFor(target)).removeRecursively();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Upgrade100kSongs)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
