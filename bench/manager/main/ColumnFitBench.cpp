// Fitting the song list's columns to its texts, as the main window does after
// every fill: 9,999 rows laid out as an album's songs (row numbers with their
// pictures, codes, sizes, marks), at list font size 8 and 14.
#include <QCoreApplication>
#include <QFont>
#include <QPixmap>
#include <benchmark/benchmark.h>

#include "manager/library/ColumnFitter.h"
#include "platform/widgets/ListGrid.h"

namespace {

constexpr int kRows = 9999;

void BM_FitSongListColumnsOf9999Songs(benchmark::State& state) {
  platform::widgets::ListGrid list;
  list.resize(540, 480);
  const std::pair<const char*, int> columns[] = {{"ลำดับ", 45},   {"รหัส", 75},         {"ชื่อเพลง", 170},
                                                 {"ศิลปิน", 120}, {"ขนาดไฟล์", 80},    {"ชื่อไฟล์", 160},
                                                 {"ตำแหน่งไฟล์", 220}, {"เริ่ม", 60}, {"สิ้นสุด", 60}};
  for (const auto& [caption, width] : columns) list.AddColumn(QString::fromUtf8(caption), width);
  QPixmap mark(12, 12);
  mark.fill(Qt::red);
  list.SetImage(4, mark);
  for (int n = 1; n <= kRows; ++n) {
    list.AddRow({QString::number(n), QStringLiteral("1%1").arg(n, 4, 10, QLatin1Char('0')),
                 QStringLiteral("น้ำตาที่ร้าน %1").arg(n), QStringLiteral("ต่าย อรทัย"),
                 QStringLiteral("%1.%2MB").arg(n % 90 + 3).arg(n % 100, 2, 10, QLatin1Char('0')),
                 QStringLiteral("n%1.mp3").arg(n), QStringLiteral("/songs/0001/n%1.mp3").arg(n),
                 QString::number(200000 + n), QString::number(1200000 + n)});
    list.SetCellPicture(n - 1, 1, 4);
  }
  list.setFont(QFont(QStringLiteral("Loma"), int(state.range(0))));
  // The rows are shown in one batch, on the next turn of the event loop.
  for (int turn = 0; turn < 100 && list.model()->rowCount() < kRows; ++turn) QCoreApplication::processEvents();
  if (list.model()->rowCount() != kRows) {
    state.SkipWithError("the rows were not shown");
    return;
  }
  manager::parts::ColumnFitter fitter(list, {1, 2, 5, 8, 9}, nullptr, manager::parts::OtherColumns::KeepDesignWidths);
  for (auto _ : state) {
    // A cell changed, as by a fill: every cell measured again (a refit that
    // changed no cell reuses the widths).
    list.SetCellText(0, 1, QStringLiteral("1"));
    fitter.Fit();
  }
  state.counters["rows"] = list.ListCount();
  state.counters["numberColumn"] = list.columnWidth(0);
}
BENCHMARK(BM_FitSongListColumnsOf9999Songs)->ArgName("font")->Arg(8)->Arg(14)->Unit(benchmark::kMillisecond);

}  // namespace
