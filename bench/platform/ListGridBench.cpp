// The list control with the row counts of a large library: a database fill
// of 100,000 song rows shown in a visible grid, scrolling through it, and
// the case-insensitive lookup of a program file.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"

namespace {

void BM_ListGridFillShown(benchmark::State& state) {
  const int rows = int(state.range(0));
  QStringList titles;
  for (int i = 0; i < 100; ++i) titles << QStringLiteral("เพลงที่ %1 ใจกลางความเหงา").arg(i);
  platform::widgets::ListGrid grid;
  grid.resize(800, 600);
  for (const char* caption : {"N", "รหัส", "ชื่อเพลง", "ศิลปิน", "ขนาด"}) grid.AddColumn(QString::fromUtf8(caption));
  grid.show();
  for (auto _ : state) {
    grid.Clear();
    for (int i = 0; i < rows; ++i) {
      grid.AddRow({QString::number(i + 1), QString::number(i).rightJustified(6, QLatin1Char('0')), titles[i % 100],
                   QStringLiteral("ศิลปิน"), QStringLiteral("3.50 Mb.")});
    }
    QApplication::processEvents();  // the view learns of the rows and paints
    benchmark::DoNotOptimize(grid.ListCount());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ListGridFillShown)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListGridScroll(benchmark::State& state) {
  platform::widgets::ListGrid grid;
  grid.resize(800, 600);
  grid.show();
  for (int i = 0; i < 100000; ++i) grid.AddRow({QString::number(i), QStringLiteral("เพลง")});
  QApplication::processEvents();
  int row = 0;
  for (auto _ : state) {
    row = (row + 997) % 100000;
    grid.SetSelectedRow(row);
    grid.repaint();
  }
}
BENCHMARK(BM_ListGridScroll)->Unit(benchmark::kMicrosecond);

void BM_FsoCaseInsensitiveLookup(benchmark::State& state) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("Picture"));
  for (int i = 0; i < 2000; ++i) QFile(dir.filePath(QStringLiteral("Picture/slide%1.JPG").arg(i))).open(QIODevice::WriteOnly);
  const QString wrongCase = dir.filePath(QStringLiteral("picture/SLIDE1999.jpg"));
  for (auto _ : state) benchmark::DoNotOptimize(platform::fso().FileExists(wrongCase));
}
BENCHMARK(BM_FsoCaseInsensitiveLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
