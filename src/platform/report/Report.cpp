/*
 * Keeps a report's records as one packed text of cells, orders them with a Thai collator, and
 * sends the laid-out pages to a PDF file, a printer or a preview window. Layout and paging belong
 * to ReportPages, built fresh for each output from the page size and margins in points. Each page
 * then draws onto a PageCanvas: a PdfWriter for files and a PainterCanvas for printers. Cells must
 * be laid down through SetFields and AppendRecord, or through SetRecords, before any output, since
 * every output reads them through ValueAt.
 */
#include "platform/report/Report.h"

#include <QCollator>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <algorithm>

#include "platform/basic/BasicError.h"
#include "platform/report/PainterCanvas.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/ReportPages.h"
#include "platform/report/ReportPreview.h"

namespace platform::report {

namespace {

// The code raised for every printer failure below, with its message.
constexpr long kPrinterError = 482;

}  // namespace

Report::Report(ReportTemplate layout) : layout_(std::move(layout)) {}

void Report::SetFormula(const QString& name, const QString& value) { formulas_[name] = value; }

// Earlier cells are dropped because ValueAt finds a cell at record * fields + field, so cells laid
// down under another field count would be read at the wrong places.
void Report::SetFields(const QStringList& fields) {
  fields_ = fields;
  text_.clear();
  ends_.clear();
}

// Each record adds exactly one cell per field: missing values become empty and extra values are
// ignored. With no fields set, nothing is added.
void Report::AppendRecord(const QStringList& values) {
  for (qsizetype f = 0; f < fields_.size(); ++f) AppendCell(f < values.size() ? values[f] : QString());
}

// The fields are the union of every record's keys in the order first met; QMap iterates each
// record's keys sorted. For records {b, a} and {c} the fields are a, b, c, and record.value gives
// empty text wherever a record lacks a field.
void Report::SetRecords(const QList<Record>& records) {
  QStringList fields;
  for (const Record& record : records)
    for (auto it = record.cbegin(); it != record.cend(); ++it)
      if (!fields.contains(it.key())) fields << it.key();
  SetFields(fields);
  ends_.reserve(records.size() * fields.size());
  for (const Record& record : records)
    for (const QString& field : fields) AppendCell(record.value(field));
}

// No fields means no records, which also keeps the division away from zero.
int Report::RecordCount() const { return fields_.isEmpty() ? 0 : int(ends_.size() / fields_.size()); }

QString Report::Value(int record, const QString& field) const { return ValueAt(record, FieldNumber(field)); }

// Formulas are replaced one after another in key order, so a value that contains "{name}" for a
// later key is replaced again. Unknown placeholders stay as written.
QString Report::Fill(const QString& text) const {
  QString out = text;
  for (auto it = formulas_.cbegin(); it != formulas_.cend(); ++it) {
    out.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
  }
  return out;
}

// Orders by the group field first, then the sort field. A field no record has yields -1 and empty
// values, so it ties everywhere, and stable_sort then keeps the input order.
std::vector<int> Report::SortedOrder() const {
  const int count = RecordCount();
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  QCollator collator{QLocale(QLocale::Thai, QLocale::Thailand)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Numeric mode compares digit runs as numbers, so "item 2" sorts before "item 10".
  collator.setNumericMode(true);
  QStringList keys;
  if (!layout_.groupBy.isEmpty()) keys << layout_.groupBy;
  keys << layout_.sortBy;
  // Each value's collation key is made once; comparing keys orders as the
  // collator compares the texts.
  std::vector<std::vector<QCollatorSortKey>> sortKeys;
  for (const QString& key : keys) {
    const qsizetype f = fields_.indexOf(key);
    std::vector<QCollatorSortKey> column;
    column.reserve(count);
    for (int i = 0; i < count; ++i) column.push_back(collator.sortKey(ValueAt(i, int(f))));
    sortKeys.push_back(std::move(column));
  }
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (const auto& column : sortKeys) {
      const int c = column[a].compare(column[b]);
      if (c != 0) return c < 0;
    }
    return false;
  });
  return order;
}

// Each record rebuilt here has every field, with empty text where the record had none.
QList<Record> Report::SortedRecords() const {
  QList<Record> sorted;
  for (const int i : SortedOrder()) {
    Record record;
    for (qsizetype f = 0; f < fields_.size(); ++f) record.insert(fields_[f], ValueAt(i, int(f)));
    sorted << record;
  }
  return sorted;
}

void Report::WritePdf(const QString& path, int first, int last) const {
  // The folder is checked first so that a missing folder raises PathNotFound rather than the
  // access error.
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) Raise(err::PathNotFound);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed run
  // leaves any existing file as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Raise(err::PathFileAccessError);
  const QPageSize a4(QPageSize::A4);
  const QPageLayout page(a4, layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                         ReportPages::Margins(), QPageLayout::Millimeter);
  ReportPages pages(*this, page.fullRectPoints().size(), page.marginsPoints());
  PdfWriter pdf(file, Fill(layout_.title), QStringLiteral("Tunora"));
  // Out-of-range pages are clamped. With 3 pages, first 5 and last -1 give pages 2 to 2; a last
  // below first gives just the first page.
  const int from = qBound(0, first, pages.PageCount() - 1);
  const int to = last < 0 ? pages.PageCount() - 1 : qBound(from, last, pages.PageCount() - 1);
  for (int p = from; p <= to; ++p) {
    pdf.BeginPage(page.fullRectPoints().size());
    pages.Paint(p, pdf);
    pdf.EndPage();
  }
  // Finish must succeed before commit; without a commit the temporary file is discarded.
  if (!pdf.Finish() || !file.commit()) Raise(err::PathFileAccessError);
}

void Report::Print(QPrinter& printer) const {
  // The pages chosen in the print dialog (numbered from 1; 0 for all).
  const int first = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
  const int last = printer.printRange() == QPrinter::PageRange && printer.toPage() > 0 ? printer.toPage() - 1 : -1;
  // Printing to a PDF file writes it with our own writer: Qt's engine
  // gives no text of Thai back.
  if (printer.outputFormat() == QPrinter::PdfFormat) return WritePdf(printer.outputFileName(), first, last);
  // Orientation and margins are set before pageLayout is read, so the pages are measured on the
  // layout the printer will use.
  printer.setPageOrientation(layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(ReportPages::Margins(), QPageLayout::Millimeter);
  const QPageLayout page = printer.pageLayout();
  ReportPages pages(*this, page.fullRectPoints().size(), page.marginsPoints());
  QPainter painter(&printer);
  if (!painter.isActive()) Raise(kPrinterError, QStringLiteral("Printer error"));
  // The painter starts at the corner of the printable area, not the paper's.
  const QPointF printable = page.paintRectPoints().topLeft();
  const int from = qBound(0, first, pages.PageCount() - 1);
  const int to = last < 0 ? pages.PageCount() - 1 : qBound(from, last, pages.PageCount() - 1);
  for (int p = from; p <= to; ++p) {
    // A new sheet goes between pages only, never before the first.
    if (p > from) printer.newPage();
    // Saving and restoring keeps each page's translation from adding to the next one's.
    painter.save();
    const qreal pixelsPerPoint = printer.resolution() / 72.0;
    painter.translate(-printable * pixelsPerPoint);
    PainterCanvas canvas(painter, pixelsPerPoint);
    pages.Paint(p, canvas);
    painter.restore();
  }
}

void Report::Print() const {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) Raise(kPrinterError, QStringLiteral("Printer error: no default printer"));
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(Fill(layout_.title));
  Print(printer);
  // Some failures show only in the printer's state once printing is done.
  if (printer.printerState() == QPrinter::Error) Raise(kPrinterError, QStringLiteral("Printer error"));
}

ReportPreview* Report::ShowPreview(const QString& windowTitle, QWidget* owner) const {
  // The window owns itself; the returned pointer dangles once it is closed.
  auto* preview = new ReportPreview(*this, owner);
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowTitle(windowTitle);
  preview->showMaximized();
  return preview;
}

}  // namespace platform::report
