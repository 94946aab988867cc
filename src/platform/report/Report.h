#pragma once
// A report: a template's layout filled with records (each a map of field to
// text) and named formulas ("title"), sorted and grouped as the template
// says, laid out on pages with a heading row repeated on every page and page
// numbers. It goes to a preview window, a printer or a PDF file;
// pages are drawn one at a time, so the size of a report costs time but
// not memory beyond its records.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/report/ReportTemplate.h"

class QPrinter;
class QWidget;

namespace platform::report {

using Record = QMap<QString, QString>;
class ReportPreview;

class Report {
 public:
  explicit Report(ReportTemplate layout);

  void SetFormula(const QString& name, const QString& value);
  void SetRecords(const QList<Record>& records);
  // Records given one at a time, each a value per field named here (the
  // compact way for a long report).
  void SetFields(const QStringList& fields);
  void AppendRecord(const QStringList& values);
  int RecordCount() const;

  // The records in the template's order (Thai-aware, without regard to case).
  QList<Record> SortedRecords() const;
  // The record numbers in that order.
  std::vector<int> SortedOrder() const;
  QString Value(int record, const QString& field) const;
  // A field's number for ValueAt (-1 for a field no record has).
  int FieldNumber(const QString& field) const { return int(fields_.indexOf(field)); }
  QString ValueAt(int record, int field) const { return field < 0 ? QString() : Cell(record * fields_.size() + field); }
  // A text of the template with the formulas filled in.
  QString Fill(const QString& text) const;
  const ReportTemplate& Layout() const { return layout_; }

  // Writes a PDF of the pages first to last (from 0; -1 for the last page);
  // raises 76 when the folder is missing and 75 when the file cannot be
  // written.
  void WritePdf(const QString& path, int first = 0, int last = -1) const;
  // Prints on the default printer; raises 482 without one.
  void Print() const;
  // Draws the pages on a printer set up by the caller (its paper size,
  // resolution and page range; the template's orientation and the report's
  // margins). A printer that prints to a PDF file gets the file written by
  // WritePdf.
  void Print(QPrinter& printer) const;
  // Opens a maximised preview window, not modal; it deletes itself on close.
  ReportPreview* ShowPreview(const QString& windowTitle, QWidget* owner = nullptr) const;

 private:
  ReportTemplate layout_;
  QMap<QString, QString> formulas_;
  QStringList fields_;
  QString Cell(qsizetype cell) const {
    const qsizetype start = cell == 0 ? 0 : ends_[cell - 1];
    return text_.mid(start, ends_[cell] - start);
  }
  void AppendCell(const QString& value) {
    text_ += value;
    ends_.append(text_.size());
  }

  // The values of record after record, a value per field, end to end in one
  // text (a string apiece would cost more than their text).
  QString text_;
  QList<qsizetype> ends_;  // where each value ends in text_
};

}  // namespace platform::report
