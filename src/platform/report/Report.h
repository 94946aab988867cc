#pragma once
// A report: a template's layout filled with records (each a map of field to
// text) and named formulas ("title"), sorted and grouped as the template
// says, laid out as a paged document with a heading row repeated on every
// page and page numbers. It goes to a preview window, the default printer or
// a PDF file.
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <memory>

#include "platform/report/ReportTemplate.h"

class QPrinter;
class QPrintPreviewDialog;
class QTextDocument;
class QWidget;

namespace platform::report {

using Record = QMap<QString, QString>;

class Report {
 public:
  explicit Report(ReportTemplate layout);

  void SetFormula(const QString& name, const QString& value);
  void SetRecords(QList<Record> records);

  // The records in the template's order (Thai-aware, without regard to case).
  QList<Record> SortedRecords() const;
  // The laid-out document (owned by the caller).
  std::unique_ptr<QTextDocument> Document() const;

  // Writes a PDF; raises 75 when the file cannot be written.
  void WritePdf(const QString& path) const;
  // Prints on the default printer; raises 482 without one.
  void Print() const;
  // Opens a maximised preview window, not modal; it deletes itself on close.
  QPrintPreviewDialog* ShowPreview(const QString& windowTitle, QWidget* owner = nullptr) const;

 private:
  struct Line {
    Record record;
    QString group;  // the heading of a group line
    bool isGroup = false;
  };
  QList<Line> Lines() const;
  static int RecordCount(const QList<Line>& lines);
  std::unique_ptr<QTextDocument> Part(const QList<Line>& lines, int from, int count, int records) const;
  QString Fill(const QString& text) const;
  void Render(QPrinter& printer) const;

  ReportTemplate layout_;
  QMap<QString, QString> formulas_;
  QList<Record> records_;
};

}  // namespace platform::report
