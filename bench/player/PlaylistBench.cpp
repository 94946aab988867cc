// Playlist files of 10,000 lines: loading one into the queue panel while it
// is shown (target: under 100 ms) and saving a queue of that length (target:
// under 100 ms). Thai titles, code page 874, on the local disk.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "core/Flavour.h"
#include "platform/app/ProgramFolder.h"
#include "platform/profile/Profile.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"

namespace {

constexpr int kLines = 10000;

QString TenThousandLines() {
  const QString path = platform::ProgramFolder() + QStringLiteral("/bench-10000.m3u");
  if (QFile::exists(path)) return path;
  QString text;
  for (int i = 0; i < kLines; ++i)
    text += QStringLiteral("เพลงที่ %1 ใจกลางความเหงา;AVSEQ%2.DAT;%3;4700;215000\r\n")
                .arg(i)
                .arg(i % 100, 2, 10, QLatin1Char('0'))
                .arg(10000 + i);
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write(platform::cp874::Encode(text));
  return path;
}

player::frmPlayList* ShownQueue() {
  core::SetFlavour(core::Flavour::Player);
  auto* queue = core::Forms::Load<player::frmPlayList>();
  queue->Timer2->stop();
  queue->show();
  return queue;
}

void BM_LoadPlaylist10000Lines(benchmark::State& state) {
  const QString path = TenThousandLines();
  player::frmPlayList* queue = ShownQueue();
  for (auto _ : state) {
    state.PauseTiming();
    queue->clearQueue();
    state.ResumeTiming();
    queue->LoadFile(path);
    QCoreApplication::processEvents();  // the shown list learns of the rows and paints
  }
  if (queue->ListCount() != kLines) state.SkipWithError("the playlist did not load whole");
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadPlaylist10000Lines)->Unit(benchmark::kMillisecond);

void BM_SavePlaylist10000Rows(benchmark::State& state) {
  player::frmPlayList* queue = ShownQueue();
  queue->clearQueue();
  queue->LoadFile(TenThousandLines());
  const QString target = platform::ProgramFolder() + QStringLiteral("/bench-saved.m3u");
  for (auto _ : state) {
    if (!queue->saveList(target)) state.SkipWithError("the playlist was not saved");
  }
  if (QFileInfo(target).size() != QFileInfo(TenThousandLines()).size()) state.SkipWithError("saved bytes differ");
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SavePlaylist10000Rows)->Unit(benchmark::kMillisecond);

}  // namespace
