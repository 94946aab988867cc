// The library report of every song beside a minimal program drawing the same
// table straight with QPdfWriter and QPainter (title, shaded heading row on
// every page, ruled cells of five columns, page numbers), both in this
// binary; and the preview's first page. Each benchmark states the peak
// resident memory of its own run (VmHWM, reset before it starts).
// TUNORA_BENCH_SONGS and TUNORA_BENCH_ALBUMS change the library's size
// (200,000 songs in 15,000 albums by default).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/generator/LibraryGenerator.h"
#include "manager/library/LibraryReport.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Ui.h"
#include "setup/ReportTemplates.h"

namespace {

// The variable's value is used only when it parses and is above zero; unset, "0" and "abc" all
// give the fallback.
int Setting(const char* name, int fallback) {
  bool ok = false;
  const int value = qEnvironmentVariableIntValue(name, &ok);
  return ok && value > 0 ? value : fallback;
}

struct Library {
  Library() {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    const QString folder = platform::ProgramFolder();
    const QString file = folder + QStringLiteral("/Karaoke.mdb");
    // The old file is removed first, so each process generates its library anew at the sizes of
    // this run.
    QFile::remove(file);
    bench::library::GenerateLibrary(file, Setting("TUNORA_BENCH_SONGS", 200000), Setting("TUNORA_BENCH_ALBUMS", 15000),
                                    folder + QStringLiteral("/song"));
    core::Conn().OpenFile(file);
    QStringList written;
    setup::WriteReportTemplates(folder + QStringLiteral("/rpt"), written, nullptr);
  }
};

// A static built on the first call; each benchmark calls it before ResetPeak, so the generation's
// memory stays out of peakMB.
void Shared() { static Library library; }

// The peak resident memory, in MB, since the last reset.
double PeakMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return 0;
}
void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  // On Linux, writing "5" to clear_refs resets the peak resident size to the current one; if the
  // file cannot be opened, the earlier peak stays.
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

const QString kHeading = QStringLiteral("รายการเพลงทั้งหมด");

void BM_ReportKind1OfWholeLibraryToPdf(benchmark::State& state) {
  Shared();
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
  ResetPeak();
  for (auto _ : state) manager::LibraryReport::Build(1, {}, kHeading).WritePdf(pdf);
  state.counters["peakMB"] = PeakMb();
  state.counters["pdfMB"] = QFileInfo(pdf).size() / 1048576.0;
}
BENCHMARK(BM_ReportKind1OfWholeLibraryToPdf)->Unit(benchmark::kSecond)->Iterations(1);

// The reference: the same rows read from the same statement and drawn with
// QPainter on a QPdfWriter, a line of text to a cell.
void DrawDirectly(const QString& path) {
  const QString sql = QStringLiteral(
      "SELECT Song.id, Song.name, Song.namesong, Album.nameAlbum, Song.sizeFile "
      "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id WHERE Album.id <> '' ORDER BY Song.id");
  // The row count is needed before drawing, because every page prints "page / pages" as soon as it
  // starts.
  const int rows = core::Conn()
                       .Scalar(QStringLiteral("SELECT count(*) FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                                              "WHERE Album.id <> ''"))
                       .toInt();
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  writer.setResolution(720);
  QPainter painter(&writer);
  // At 720 dpi a point is 720 / 72 = 10 device pixels, and every spacing below is scaled by it.
  const qreal dot = writer.resolution() / 72.0;  // device pixels in a point
  QFont plain(QStringLiteral("Loma"));
  plain.setPointSizeF(10);
  QFont bold = plain;
  bold.setBold(true);
  QFont title = bold;
  title.setPointSizeF(16);
  QFont number = plain;
  number.setPointSizeF(8);
  // The bottom 21.6 points of each page are kept for the page number.
  const QRectF body(0, 0, writer.width(), writer.height() - 21.6 * dot);
  const qreal rowHeight = QFontMetricsF(plain, &writer).height() + 6 * dot;
  const qreal titleHeight = QFontMetricsF(title, &writer).height() * 2.5;
  // The column shares are percentages that sum to 100, so xs becomes the running column edges and
  // xs[5] equals the body width.
  const double shares[] = {12, 32, 22, 24, 10};
  const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight};
  const QStringList captions{QStringLiteral("รหัส"), QStringLiteral("ชื่อเพลง"), QStringLiteral("ศิลปิน"),
                             QStringLiteral("อัลบั้ม"), QStringLiteral("ขนาด (MB)")};
  qreal xs[6] = {0};
  for (int c = 0; c < 5; ++c) xs[c + 1] = xs[c] + body.width() * shares[c] / 100;
  // One row's space on each page goes to the heading row. For example, with 50 rows on the first
  // page, 55 on later pages and 200,000 rows, pages = 1 + ceil(199,950 / 55) = 3,637.
  const int firstPageRows = int((body.height() - titleHeight) / rowHeight) - 1;
  const int pageRows = int(body.height() / rowHeight) - 1;
  const int pages = 1 + (rows > firstPageRows ? (rows - firstPageRows + pageRows - 1) / pageRows : 0);
  int page = 0;
  qreal y = 0;
  // Each page starts the same way: a new page except for the first, the title only on page 1, a
  // shaded heading row, the page number in the bottom strip, and the top rule.
  auto startPage = [&] {
    if (page > 0) writer.newPage();
    ++page;
    y = 0;
    if (page == 1) {
      painter.setFont(title);
      painter.drawText(QRectF(0, 0, body.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, kHeading);
      y = titleHeight;
    }
    painter.fillRect(QRectF(0, y, body.width(), rowHeight), QColor(220, 220, 220));
    painter.setFont(bold);
    for (int c = 0; c < 5; ++c)
      painter.drawText(QRectF(xs[c] + 3 * dot, y, xs[c + 1] - xs[c] - 6 * dot, rowHeight), aligns[c] | Qt::AlignVCenter,
                       captions[c]);
    painter.setFont(number);
    painter.drawText(QRectF(0, body.height(), body.width(), 21.6 * dot), Qt::AlignCenter,
                     QStringLiteral("%1 / %2").arg(page).arg(pages));
    painter.setFont(plain);
    painter.drawLine(QPointF(0, y), QPointF(body.width(), y));
    y += rowHeight;
  };
  startPage();
  for (auto rs = core::Conn().Query(sql, {}); !rs.AtEnd(); rs.MoveNext()) {
    // A row that would cross the body's bottom edge starts a new page first.
    if (y + rowHeight > body.height()) startPage();
    for (int c = 0; c < 5; ++c) {
      painter.drawText(QRectF(xs[c] + 3 * dot, y, xs[c + 1] - xs[c] - 6 * dot, rowHeight), aligns[c] | Qt::AlignVCenter,
                       rs.Value(c).toString().trimmed());
      // Each cell draws its left rule; the right edge and the bottom rule follow after the five
      // cells.
      painter.drawLine(QPointF(xs[c], y), QPointF(xs[c], y + rowHeight));
    }
    painter.drawLine(QPointF(xs[5], y), QPointF(xs[5], y + rowHeight));
    y += rowHeight;
    painter.drawLine(QPointF(0, y), QPointF(body.width(), y));
  }
}

void BM_ReferenceDirectQPdfWriterPainter(benchmark::State& state) {
  Shared();
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("direct.pdf"));
  ResetPeak();
  for (auto _ : state) DrawDirectly(pdf);
  state.counters["peakMB"] = PeakMb();
  state.counters["pdfMB"] = QFileInfo(pdf).size() / 1048576.0;
}
BENCHMARK(BM_ReferenceDirectQPdfWriterPainter)->Unit(benchmark::kSecond)->Iterations(1);

// "แสดงผล": the report read and laid out, the window shown with its first
// page drawn; then the last page drawn.
void BM_PreviewFirstPage(benchmark::State& state) {
  Shared();
  ResetPeak();
  // The counters keep the values of the last round only.
  double lastPageMs = 0, readMs = 0;
  int pages = 0;
  for (auto _ : state) {
    QElapsedTimer read;
    read.start();
    const platform::report::Report report = manager::LibraryReport::Build(1, {}, kHeading);
    // readMs covers only Build, the rows read and laid out, before any window exists.
    readMs = read.nsecsElapsed() / 1e6;
    auto* preview = report.ShowPreview(kHeading);
    // Grabbing forces the first page to be painted inside the timed part.
    preview->grab();  // the window's first picture
    if (preview->PagesDrawn() == 0) state.SkipWithError("no page drawn");
    // The jump to the last page is timed by its own timer with the benchmark's timer paused.
    state.PauseTiming();
    QElapsedTimer last;
    last.start();
    preview->cmdLast->click();
    preview->grab();
    lastPageMs = last.nsecsElapsed() / 1e6;
    pages = preview->PageCount();
    preview->close();
    // Deferred deletes are handled here, so a closed preview is freed before the next round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  state.counters["readMs"] = readMs;  // the rows read, before the window
  state.counters["lastPageMs"] = lastPageMs;
  state.counters["pages"] = pages;
  // The peak covers every round since ResetPeak, previews included.
  state.counters["peakMB"] = PeakMb();
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
