/*
 * Writes and reads export list files: each row becomes a numbered, ";"-joined CR LF line in code
 * page 874, and bytes are read back as lists of trimmed cells.
 */
#include "manager/transfer/ExportListFile.h"

#include "core/ListFileCell.h"
#include "platform/profile/Profile.h"

namespace manager {

// Only U+0020 is removed; tabs and other whitespace stay, unlike QString::trimmed.
QString TrimBlanks(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text.at(begin) == QLatin1Char(' ')) ++begin;
  while (end > begin && text.at(end - 1) == QLatin1Char(' ')) --end;
  return text.mid(begin, end - begin);
}

ExportListBytes EncodeExportList(const QList<QStringList>& rows) {
  QString text;
  for (int i = 0; i < rows.size(); ++i) {
    // The row's own cell 0 is replaced by its list position, and a missing cell becomes empty.
    QStringList fields{QString::number(i + 1)};
    for (int cell = 1; cell <= 5; ++cell)
      fields << TrimBlanks(core::ListFileCell(rows[i].value(cell)));
    text += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
  }
  ExportListBytes out;
  out.bytes = platform::cp874::Encode(text, &out.lossless);
  return out;
}

QList<QStringList> DecodeExportList(const QByteArray& bytes) {
  QList<QStringList> rows;
  if (bytes.isEmpty()) return rows;
  QString text = platform::cp874::Decode(bytes);
  // One closing LF is dropped so that the last line's break adds no empty row.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  for (QString line : text.split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    rows.append(TrimBlanks(line).split(QLatin1Char(';')));
  }
  return rows;
}

}  // namespace manager
