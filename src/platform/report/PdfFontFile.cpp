#include "platform/report/PdfFontFile.h"

#include <QtEndian>
#include <array>

namespace platform::report {

namespace {

// The tables a PDF reader needs to draw TrueType glyphs by index, and the
// ones that describe the font.
constexpr std::array<const char*, 13> kTables = {"OS/2", "cmap", "cvt ", "fpgm", "glyf", "head", "hhea",
                                                 "hmtx", "loca", "maxp", "name", "post", "prep"};

quint32 Checksum(const QByteArray& table) {
  quint32 sum = 0;
  QByteArray padded = table;
  while (padded.size() % 4) padded.append('\0');
  for (qsizetype i = 0; i < padded.size(); i += 4) sum += qFromBigEndian<quint32>(padded.constData() + i);
  return sum;
}

void Put16(QByteArray& out, quint16 v) {
  char b[2];
  qToBigEndian(v, b);
  out.append(b, 2);
}
void Put32(QByteArray& out, quint32 v) {
  char b[4];
  qToBigEndian(v, b);
  out.append(b, 4);
}

// An sfnt file of the given tables (tag order, each padded to four bytes).
QByteArray Sfnt(const QList<std::pair<QByteArray, QByteArray>>& tables) {
  const quint16 count = quint16(tables.size());
  quint16 power = 1, log2 = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  QByteArray out;
  Put32(out, 0x00010000);
  Put16(out, count);
  Put16(out, quint16(power * 16));
  Put16(out, log2);
  Put16(out, quint16(count * 16 - power * 16));
  quint32 offset = 12 + 16 * count;
  for (const auto& [tag, data] : tables) {
    out.append(tag);
    Put32(out, Checksum(data));
    Put32(out, offset);
    Put32(out, quint32(data.size()));
    offset += quint32((data.size() + 3) & ~3);
  }
  for (const auto& [tag, data] : tables) {
    out.append(data);
    while (out.size() % 4) out.append('\0');
  }
  return out;
}

}  // namespace

PdfFontFile::PdfFontFile(const QRawFont& font) {
  const QByteArray head = font.fontTable("head");
  if (head.size() >= 20) unitsPerEm_ = qMax(16, int(qFromBigEndian<quint16>(head.constData() + 18)));
  font_ = font;
  font_.setPixelSize(unitsPerEm_);
  QString name = font.familyName() + QLatin1Char('-') + font.styleName();
  for (const QChar c : name)
    if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c)) name_ += c;
  if (name_.isEmpty()) name_ = QStringLiteral("Font");
  ascent_ = qRound(font_.ascent() * 1000 / unitsPerEm_);
  descent_ = -qRound(font_.descent() * 1000 / unitsPerEm_);
  if (font.fontTable("glyf").isEmpty()) return;
  QList<std::pair<QByteArray, QByteArray>> tables;
  for (const char* tag : kTables) {
    const QByteArray data = font.fontTable(tag);
    if (!data.isEmpty()) tables.append({QByteArray(tag), data});
  }
  program_ = Sfnt(tables);
}

int PdfFontFile::Advance(quint32 glyph) {
  auto it = advances_.constFind(glyph);
  if (it != advances_.constEnd()) return it.value();
  const QList<QPointF> advance = font_.advancesForGlyphIndexes(QList<quint32>{glyph});
  const int width = advance.isEmpty() ? 0 : qRound(advance.first().x() * 1000 / unitsPerEm_);
  advances_.insert(glyph, width);
  return width;
}

}  // namespace platform::report
