#include "platform/report/Report.h"

#include <QCollator>
#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <vector>

#include "platform/basic/BasicError.h"

namespace platform::report {

namespace {

constexpr long kPrinterError = 482;

QTextCharFormat CharFormat(const QFont& font, bool bold = false, double scale = 1.0) {
  QTextCharFormat f;
  QFont copy = font;
  copy.setBold(bold);
  copy.setPointSizeF(font.pointSizeF() * scale);
  f.setFont(copy);
  return f;
}

}  // namespace

Report::Report(ReportTemplate layout) : layout_(std::move(layout)) {}

void Report::SetFormula(const QString& name, const QString& value) { formulas_[name] = value; }

void Report::SetRecords(QList<Record> records) { records_ = std::move(records); }

QString Report::Fill(const QString& text) const {
  QString out = text;
  for (auto it = formulas_.cbegin(); it != formulas_.cend(); ++it) {
    out.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
  }
  return out;
}

QList<Record> Report::SortedRecords() const {
  QList<Record> sorted = records_;
  QCollator collator{QLocale(QLocale::Thai, QLocale::Thailand)};
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  QStringList keys;
  if (!layout_.groupBy.isEmpty()) keys << layout_.groupBy;
  keys << layout_.sortBy;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Record& a, const Record& b) {
    for (const QString& key : keys) {
      const int c = collator.compare(a.value(key), b.value(key));
      if (c != 0) return c < 0;
    }
    return false;
  });
  return sorted;
}

QList<Report::Line> Report::Lines() const {
  QList<Line> lines;
  QString group;
  bool first = true;
  for (const Record& record : SortedRecords()) {
    if (!layout_.groupBy.isEmpty() && (first || record.value(layout_.groupBy) != group)) {
      group = record.value(layout_.groupBy);
      lines.append(Line{Record(), group, true});
    }
    first = false;
    lines.append(Line{record, QString(), false});
  }
  return lines;
}

std::unique_ptr<QTextDocument> Report::Document() const {
  const QList<Line> lines = Lines();
  return Part(lines, 0, int(lines.size()), RecordCount(lines));
}

int Report::RecordCount(const QList<Line>& lines) {
  int count = 0;
  for (const Line& line : lines) count += line.isGroup ? 0 : 1;
  return count;
}

// One document of lines [from, from + count): the title before the first
// line, the footer after the last.
std::unique_ptr<QTextDocument> Report::Part(const QList<Line>& lines, int from, int count, int records) const {
  auto doc = std::make_unique<QTextDocument>();
  QFont font(layout_.font);
  font.setPointSizeF(layout_.fontSize > 0 ? layout_.fontSize : 10);
  doc->setDefaultFont(font);
  QTextCursor cursor(doc.get());

  if (from == 0) {
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    cursor.insertText(Fill(layout_.title), CharFormat(font, true, 1.6));
    if (!layout_.subtitle.isEmpty()) {
      cursor.insertBlock(centred);
      cursor.insertText(Fill(layout_.subtitle), CharFormat(font, false, 1.1));
    }
    cursor.insertBlock(QTextBlockFormat());
  }

  const int columnCount = int(layout_.columns.size());
  QTextTableFormat tableFormat;
  tableFormat.setHeaderRowCount(1);  // repeated at the top of every printed page
  tableFormat.setCellPadding(3);
  tableFormat.setCellSpacing(0);
  tableFormat.setBorder(0.5);
  tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  tableFormat.setWidth(QTextLength(QTextLength::PercentageLength, 100));
  QList<QTextLength> widths;
  for (const ReportColumn& c : layout_.columns) widths << QTextLength(QTextLength::PercentageLength, c.width);
  tableFormat.setColumnWidthConstraints(widths);

  // The table is made with all its rows at once: appending rows one by one
  // costs time in proportion to the rows already there.
  QTextTable* table = cursor.insertTable(1 + count, columnCount, tableFormat);
  const QTextCharFormat headFormat = CharFormat(font, true);
  for (int c = 0; c < columnCount; ++c) {
    QTextTableCell cell = table->cellAt(0, c);
    QTextCharFormat shaded = cell.format();
    shaded.setBackground(QColor(220, 220, 220));
    cell.setFormat(shaded);
    QTextCursor at = cell.firstCursorPosition();
    QTextBlockFormat block;
    block.setAlignment(layout_.columns[c].align);
    at.setBlockFormat(block);
    at.insertText(layout_.columns[c].caption, headFormat);
  }
  const QTextCharFormat plain = CharFormat(font);
  const QTextCharFormat groupFormat = CharFormat(font, true, 1.1);
  QList<int> groupRows;
  for (int i = 0; i < count; ++i) {
    const Line& line = lines[from + i];
    const int r = i + 1;
    if (line.isGroup) {
      table->cellAt(r, 0).firstCursorPosition().insertText(line.group, groupFormat);
      groupRows << r;
      continue;
    }
    for (int c = 0; c < columnCount; ++c) {
      QTextCursor at = table->cellAt(r, c).firstCursorPosition();
      if (layout_.columns[c].align != Qt::AlignLeft) {
        QTextBlockFormat block;
        block.setAlignment(layout_.columns[c].align);
        at.setBlockFormat(block);
      }
      at.insertText(line.record.value(layout_.columns[c].field), plain);
    }
  }
  for (const int r : groupRows) table->mergeCells(r, 0, 1, columnCount);

  if (from + count >= lines.size() && !layout_.footer.isEmpty()) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat());
    QString footer = Fill(layout_.footer);
    footer.replace(QStringLiteral("{count}"), QString::number(records));
    cursor.insertText(footer, plain);
  }
  return doc;
}

void Report::Render(QPrinter& printer) const {
  printer.setPageOrientation(layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  // A long report is laid out in parts of kPart lines, each starting on a new
  // page: painting one page of a document walks the whole document, so one
  // document of every line would cost time in the square of its length.
  constexpr int kPart = 1500;
  const QList<Line> lines = Lines();
  const int records = RecordCount(lines);
  const QRectF page = printer.pageRect(QPrinter::DevicePixel);
  const qreal numberHeight = printer.resolution() * 0.3;  // room for the page number
  const QSizeF body(page.width(), page.height() - numberHeight);
  std::vector<std::unique_ptr<QTextDocument>> parts;
  int pages = 0;
  for (int from = 0; from == 0 || from < lines.size(); from += kPart) {
    auto part = Part(lines, from, qMin(kPart, int(lines.size()) - from), records);
    part->documentLayout()->setPaintDevice(&printer);
    part->setPageSize(body);
    pages += part->pageCount();
    parts.push_back(std::move(part));
  }
  QPainter painter(&printer);
  if (!painter.isActive()) Raise(kPrinterError, QStringLiteral("Printer error"));
  QFont numberFont(layout_.font);
  numberFont.setPointSizeF(8);
  int number = 0;
  for (const auto& part : parts) {
    for (int p = 0; p < part->pageCount(); ++p) {
      if (number++ > 0) printer.newPage();
      painter.save();
      painter.translate(0, -p * body.height());
      part->drawContents(&painter, QRectF(QPointF(0, p * body.height()), body));
      painter.restore();
      painter.setFont(numberFont);
      painter.drawText(QRectF(0, body.height(), body.width(), numberHeight), Qt::AlignCenter,
                       QStringLiteral("%1 / %2").arg(number).arg(pages));
    }
  }
}

void Report::WritePdf(const QString& path) const {
  if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) Raise(err::PathNotFound);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setCreator(QStringLiteral("Tunora"));
  printer.setDocName(Fill(layout_.title));
  Render(printer);
  if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) Raise(err::PathFileAccessError);
}

void Report::Print() const {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) Raise(kPrinterError, QStringLiteral("Printer error: no default printer"));
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setDocName(Fill(layout_.title));
  Render(printer);
  if (printer.printerState() == QPrinter::Error) Raise(kPrinterError, QStringLiteral("Printer error"));
}

QPrintPreviewDialog* Report::ShowPreview(const QString& windowTitle, QWidget* owner) const {
  auto* dialog = new QPrintPreviewDialog(owner);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(windowTitle);
  // The preview keeps its own copy of the report for repaints.
  const Report copy = *this;
  QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [copy](QPrinter* printer) { copy.Render(*printer); });
  dialog->showMaximized();
  return dialog;
}

}  // namespace platform::report
