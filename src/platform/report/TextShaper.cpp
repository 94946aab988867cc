#include "platform/report/TextShaper.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

namespace platform::report {

namespace {

// Line ends inside a field break the line there.
QString OneParagraph(const QString& text) {
  if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return text;
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
  out.replace(QLatin1Char('\n'), QChar::LineSeparator);
  out.replace(QLatin1Char('\r'), QChar::LineSeparator);
  return out;
}

// The grapheme clusters of a laid-out text that came out as boxes, each with
// the place and reach of its boxes.
QList<UncoveredCluster> UncoveredClusters(const QTextLayout& layout) {
  QList<UncoveredCluster> clusters;
  const QString text = layout.text();
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  const auto next = [&] {
    qsizetype to = graphemes.toNextBoundary();
    // A character beyond the first plane is one cluster, both its halves.
    while (to > 0 && to < text.size() && text.at(to).isLowSurrogate()) to = graphemes.toNextBoundary();
    return to;
  };
  for (qsizetype from = 0, to = next(); to > from; from = to, to = next()) {
    UncoveredCluster cluster;
    bool boxes = false;
    for (const QGlyphRun& run : layout.glyphRuns(int(from), int(to - from))) {
      if (run.glyphIndexes().isEmpty()) continue;
      const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
      const QList<QPointF> positions = run.positions();
      for (qsizetype i = 0; i < positions.size(); ++i) {
        if (!TextShaper::DrawnAsBox(run, i)) continue;
        const qreal left = positions[i].x(), right = left + advances.value(i).x();
        if (!boxes || left < cluster.origin.x()) cluster.origin = positions[i];
        cluster.advance = boxes ? qMax(cluster.advance, right - cluster.origin.x()) : right - left;
        boxes = true;
      }
    }
    if (!boxes) continue;
    cluster.text = text.mid(from, to - from);
    clusters << cluster;
  }
  return clusters;
}

}  // namespace

bool TextShaper::DrawnAsBoxes(const QRawFont& font) { return font.fontTable("cmap").isEmpty(); }

bool TextShaper::DrawnAsBox(const QGlyphRun& run, qsizetype glyph) {
  return run.glyphIndexes().value(glyph, 1) == 0 || DrawnAsBoxes(run.rawFont());
}

QPainterPath TextShaper::GlyphOutline(const QGlyphRun& run, qsizetype glyph) {
  QPainterPath path = run.rawFont().pathForGlyph(run.glyphIndexes().value(glyph));
  path.translate(run.positions().value(glyph));
  path.setFillRule(Qt::WindingFill);
  return path;
}

TextShaper::TextShaper(int cachedTexts) : cache_(cachedTexts) {}

int TextShaper::FontNumber(const QFont& font) {
  for (qsizetype i = 0; i < fonts_.size(); ++i)
    if (fonts_[i] == font) return int(i);
  fonts_.append(font);
  rawFonts_.append(QRawFont::fromFont(font));
  return int(fonts_.size() - 1);
}

QFont TextShaper::FontAt(const QString& family, qreal points, bool bold) {
  QFont font(family);
  font.setPixelSize(qMax(1, qRound(points * kUnitsPerPoint)));
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferNoHinting);
  // Latin letters are drawn one glyph each, not joined ("fi", "ffi"): a
  // ligature's glyph stands for several letters, which some PDF readers
  // cannot take from a ToUnicode map. Qt leaves ligatures out of a text
  // that has letter spacing; this spacing is far below a printer's dot.
  // Scripts that need their font's layout keep it.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
  return font;
}

qreal TextShaper::LineHeight(const QFont& font) {
  const QFontMetricsF metrics(font);
  return (metrics.ascent() + metrics.descent()) / kUnitsPerPoint;
}

ShapedText TextShaper::Layout(const QString& text, const QFont& font, qreal width, Qt::Alignment align) {
  ShapedText shaped;
  shaped.source = text;
  QTextLayout layout(OneParagraph(text), font);
  QTextOption option(align);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(false);
  const qreal lineWidth = width * kUnitsPerPoint;
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, y));
    y += line.height();
    ++shaped.lines;
  }
  layout.endLayout();
  shaped.runs = layout.glyphRuns();
  shaped.fontSize = font.pixelSize();
  for (const QGlyphRun& run : shaped.runs)
    if (DrawnAsBoxes(run.rawFont()) || run.glyphIndexes().contains(0u)) {
      shaped.uncovered = UncoveredClusters(layout);
      break;
    }
  shaped.lines = qMax(shaped.lines, 1);
  shaped.height = (y > 0 ? y : LineHeight(font) * kUnitsPerPoint) / kUnitsPerPoint;
  return shaped;
}

const ShapedText& TextShaper::Shape(const QString& text, const QFont& font, qreal width, Qt::Alignment align) {
  QString key = text;
  key += QChar(0x1f);
  key += QChar(0x20 + FontNumber(font));
  key += QString::number(qRound(width * 100));
  key += QChar(0x20 + int(align));
  if (ShapedText* hit = cache_.object(key)) return *hit;
  auto* shaped = new ShapedText(Layout(text, font, width, align));
  cache_.insert(key, shaped);
  // The entry just inserted is the newest: it stays while the caller draws it.
  return *cache_.object(key);
}

// The sum of the advances of the text's characters in the font, without
// shaping; sure is false when the font lacks a character (another font
// would draw it) or the text breaks lines itself.
qreal TextShaper::PlainAdvance(const QString& text, const QFont& font, bool* sure) {
  const QRawFont& raw = rawFonts_[FontNumber(font)];
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  *sure = raw.isValid() && !glyphs.contains(0u) && !text.contains(QLatin1Char('\n')) &&
          !text.contains(QLatin1Char('\r'));
  qreal sum = 0;
  for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs)) sum += advance.x();
  return sum / kUnitsPerPoint;
}

int TextShaper::LineCount(const QString& text, const QFont& font, qreal width, Qt::Alignment align) {
  if (text.isEmpty()) return 1;
  bool sure = false;
  // Shaping moves marks and joins letters but changes a line's width by far
  // less than this margin.
  if (PlainAdvance(text, font, &sure) <= width * 0.9 && sure) return 1;
  return Shape(text, font, width, align).lines;
}

}  // namespace platform::report
