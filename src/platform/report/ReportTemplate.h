#pragma once
// The layout of one report, kept as a JSON file in the program's rpt folder:
//   { "title": "{title}", "subtitle": "...", "footer": "{count} songs",
//     "font": "Loma", "fontSize": 10,
//     "landscape": false, "sortBy": ["name"], "groupBy": "NameAlbum",
//     "columns": [ { "field": "id", "caption": "รหัส", "width": 15,
//                    "align": "left" | "center" | "right" }, ... ] }
// Texts may name formulas in braces ("{title}"), filled in by the report;
// "{count}" is the number of records.
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::report {

struct ReportColumn {
  QString field;
  QString caption;
  double width = 10;  // share of the page width, in percent
  Qt::Alignment align = Qt::AlignLeft;
};

struct ReportTemplate {
  QString title;
  QString subtitle;
  QString footer;
  QString font = QStringLiteral("Loma");
  double fontSize = 10;
  bool landscape = false;
  QStringList sortBy;
  QString groupBy;
  QList<ReportColumn> columns;
};

// Reads a template file; raises 53 when it is missing and 380 when it is no
// template (bad JSON, no columns).
ReportTemplate LoadTemplate(const QString& path);
// The JSON text of a template (for writing template files).
QByteArray TemplateJson(const ReportTemplate& reportTemplate);

}  // namespace platform::report
