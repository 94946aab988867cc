#pragma once
// Export list files: one line per export row, in list order, each ended by
// CR LF: position (from 1); song id; title; artist; size text; full path,
// each cell trimmed of blanks, in code page 874. A ";" inside a cell is
// written as "," and a line break as a blank, so that a reload keeps the
// fields and the rows apart. Reading takes each
// line (CR LF or LF), trims it and splits it at ";" as it stands: no
// renumbering, no duplicate test, a blank line gives an empty row.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace manager {

struct ExportListBytes {
  QByteArray bytes;
  bool lossless = true;  // false when some text had no code page 874 form ("?")
};

ExportListBytes EncodeExportList(const QList<QStringList>& rows);
QList<QStringList> DecodeExportList(const QByteArray& bytes);

// Blanks (U+0020) removed at both ends, as BASIC's Trim does.
QString TrimBlanks(const QString& text);

}  // namespace manager
