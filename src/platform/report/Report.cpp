#include "platform/report/Report.h"

#include <QCollator>
#include <QFileInfo>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>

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

std::unique_ptr<QTextDocument> Report::Document() const {
  auto doc = std::make_unique<QTextDocument>();
  QFont font(layout_.font);
  font.setPointSizeF(layout_.fontSize > 0 ? layout_.fontSize : 10);
  doc->setDefaultFont(font);
  QTextCursor cursor(doc.get());

  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(centred);
  cursor.insertText(Fill(layout_.title), CharFormat(font, true, 1.6));
  if (!layout_.subtitle.isEmpty()) {
    cursor.insertBlock(centred);
    cursor.insertText(Fill(layout_.subtitle), CharFormat(font, false, 1.1));
  }
  cursor.insertBlock(QTextBlockFormat());

  const QList<Record> rows = SortedRecords();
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

  QTextTable* table = cursor.insertTable(1, columnCount, tableFormat);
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

  QString group;
  bool first = true;
  const QTextCharFormat plain = CharFormat(font);
  for (const Record& record : rows) {
    if (!layout_.groupBy.isEmpty() && (first || record.value(layout_.groupBy) != group)) {
      group = record.value(layout_.groupBy);
      table->appendRows(1);
      const int r = table->rows() - 1;
      table->mergeCells(r, 0, 1, columnCount);
      table->cellAt(r, 0).firstCursorPosition().insertText(group, CharFormat(font, true, 1.1));
    }
    first = false;
    table->appendRows(1);
    const int r = table->rows() - 1;
    for (int c = 0; c < columnCount; ++c) {
      QTextCursor at = table->cellAt(r, c).firstCursorPosition();
      QTextBlockFormat block;
      block.setAlignment(layout_.columns[c].align);
      at.setBlockFormat(block);
      at.insertText(record.value(layout_.columns[c].field), plain);
    }
  }
  if (!layout_.footer.isEmpty()) {
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat());
    QString footer = Fill(layout_.footer);
    footer.replace(QStringLiteral("{count}"), QString::number(rows.size()));
    cursor.insertText(footer, plain);
  }
  return doc;
}

void Report::Render(QPrinter& printer) const {
  printer.setPageOrientation(layout_.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
  // QTextDocument::print lays the pages out and numbers them.
  Document()->print(&printer);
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
