/*
 * Reads and writes report template files as JSON. LoadTemplate checks the file and its JSON, then
 * copies each key into a ReportTemplate; a missing key or a key of the wrong type keeps the
 * struct's default. TemplateJson writes the same keys back. Both sides map alignments to and from
 * the names "left", "center" and "right".
 */
#include "platform/report/ReportTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/basic/BasicError.h"

namespace platform::report {

namespace {

// A missing or unknown name gives left.
Qt::Alignment AlignOf(const QString& name) {
  if (name == QStringLiteral("right")) return Qt::AlignRight;
  if (name == QStringLiteral("center")) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

QString NameOf(Qt::Alignment align) {
  // Right is tested before center, so an alignment that has both flags is written as "right". Any
  // other alignment is written as "left".
  if (align & Qt::AlignRight) return QStringLiteral("right");
  if (align & Qt::AlignHCenter) return QStringLiteral("center");
  return QStringLiteral("left");
}

}  // namespace

ReportTemplate LoadTemplate(const QString& path) {
  QFile file(path);
  // Existence is checked before opening. A missing file raises FileNotFound, while a file that
  // exists but cannot be opened raises PermissionDenied.
  if (!file.exists()) Raise(err::FileNotFound, DefaultDescription(err::FileNotFound) + QStringLiteral(": ") + path);
  if (!file.open(QIODevice::ReadOnly))
    Raise(err::PermissionDenied, DefaultDescription(err::PermissionDenied) + QStringLiteral(": ") + path);
  QJsonParseError parseError;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
  // Valid JSON whose top level is not an object, such as an array, is rejected too.
  if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
    Raise(err::InvalidPropertyValue, QStringLiteral("Not a report template: %1").arg(path));
  }
  const QJsonObject root = doc.object();
  ReportTemplate t;
  t.title = root.value(QStringLiteral("title")).toString();
  t.subtitle = root.value(QStringLiteral("subtitle")).toString();
  t.footer = root.value(QStringLiteral("footer")).toString();
  t.font = root.value(QStringLiteral("font")).toString(t.font);
  t.fontSize = root.value(QStringLiteral("fontSize")).toDouble(t.fontSize);
  t.landscape = root.value(QStringLiteral("landscape")).toBool(false);
  // An entry that is not a string is added as an empty string.
  for (const QJsonValue& v : root.value(QStringLiteral("sortBy")).toArray()) t.sortBy << v.toString();
  t.groupBy = root.value(QStringLiteral("groupBy")).toString();
  for (const QJsonValue& v : root.value(QStringLiteral("columns")).toArray()) {
    const QJsonObject c = v.toObject();
    ReportColumn column;
    column.field = c.value(QStringLiteral("field")).toString();
    // The caption falls back to the field name, and the width falls back to 10.
    column.caption = c.value(QStringLiteral("caption")).toString(column.field);
    column.width = c.value(QStringLiteral("width")).toDouble(column.width);
    column.align = AlignOf(c.value(QStringLiteral("align")).toString());
    // Columns without a field are dropped. A template whose columns all lack a field is therefore
    // rejected below.
    if (!column.field.isEmpty()) t.columns << column;
  }
  if (t.columns.isEmpty()) Raise(err::InvalidPropertyValue, QStringLiteral("Report template without columns: %1").arg(path));
  return t;
}

QByteArray TemplateJson(const ReportTemplate& t) {
  QJsonArray columns;
  for (const ReportColumn& c : t.columns) {
    columns.append(QJsonObject{{QStringLiteral("field"), c.field},
                               {QStringLiteral("caption"), c.caption},
                               {QStringLiteral("width"), c.width},
                               {QStringLiteral("align"), NameOf(c.align)}});
  }
  // Every key is written, even when it is empty, so reading the output back gives the same values
  // for every column that has a field.
  const QJsonObject root{{QStringLiteral("title"), t.title},
                         {QStringLiteral("subtitle"), t.subtitle},
                         {QStringLiteral("footer"), t.footer},
                         {QStringLiteral("font"), t.font},
                         {QStringLiteral("fontSize"), t.fontSize},
                         {QStringLiteral("landscape"), t.landscape},
                         {QStringLiteral("sortBy"), QJsonArray::fromStringList(t.sortBy)},
                         {QStringLiteral("groupBy"), t.groupBy},
                         {QStringLiteral("columns"), columns}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

}  // namespace platform::report
