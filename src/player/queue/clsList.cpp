#include "player/queue/clsList.h"

#include <QStringDecoder>

#include "core/ListFileCell.h"
#include "platform/fso/Fso.h"
#include "platform/profile/Profile.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/QueueEntry.h"

namespace player {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// A trimmed cell that cannot break its line apart.
QString Field(const QStringList& cells, int column) {
  return core::ListFileCell(column >= 1 && column <= cells.size() ? cells.at(column - 1).trimmed() : QString());
}

// Decodes bytes that are wholly UTF-8 into text.
bool IsUtf8(const QByteArray& bytes, QString& text) {
  QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  text = decode(bytes);
  return !decode.hasError();
}

}  // namespace

QString clsList::PlaylistLine(const QStringList& cells) {
  const QString sep = QStringLiteral(";");
  // An opened file keeps its path in field 2 and the word "open" in field 3.
  if (Field(cells, 3) == kOpenFileKey)
    return Field(cells, 2) + sep + Field(cells, 4) + sep + kOpenFileKey + sep + Field(cells, 5) + sep + Field(cells, 6);
  return Field(cells, 2) + sep + Field(cells, 3) + sep + Field(cells, 4) + sep + Field(cells, 5) + sep +
         Field(cells, 6);
}

QByteArray clsList::PlaylistBytes(const QList<QStringList>& rows) {
  QString text;
  text.reserve(rows.size() * 64);
  for (const QStringList& cells : rows) {
    text += PlaylistLine(cells);
    text += QStringLiteral("\r\n");
  }
  bool lossless = true;
  const QByteArray cp874 = platform::cp874::Encode(text, &lossless);
  if (lossless) return cp874;
  return kUtf8Bom + text.toUtf8();
}

void clsList::saveData(const platform::widgets::ListGrid& list, const QString& path) {
  QList<QStringList> rows;
  const int count = list.ListCount();
  rows.reserve(count);
  for (int i = 0; i < count; ++i) rows.append(list.RowCells(i));
  platform::fso().WriteFile(path, PlaylistBytes(rows));
}

std::optional<QStringList> clsList::ReadLines(const QString& path) {
  return DecodeLines(platform::fso().ReadFile(path));
}

std::optional<QStringList> clsList::DecodeLines(const QByteArray& bytes) {
  if (bytes.contains('\0')) return std::nullopt;
  // Text in code page 874, or UTF-8 (behind a byte-order mark, or without one
  // when the bytes are no code page 874 text). Bytes that neither defines are
  // no playlist.
  QString text;
  if (bytes.startsWith(kUtf8Bom)) {
    if (!IsUtf8(bytes.mid(kUtf8Bom.size()), text)) return std::nullopt;
  } else if (platform::cp874::Defines(bytes)) {
    text = platform::cp874::Decode(bytes);
  } else if (!IsUtf8(bytes, text)) {
    return std::nullopt;
  }
  // Lines end in CR LF, or in CR or LF alone (files made elsewhere).
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines.append(text.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < n) lines.append(text.mid(start));
  return lines;
}

}  // namespace player
