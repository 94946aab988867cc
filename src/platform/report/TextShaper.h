#pragma once
// Shapes the texts of a report once: a text in a font, broken into lines to
// fit a width and aligned in it, kept as glyph runs ready to draw on a page
// or write to a PDF. Repeated texts (artists, albums, headings) are shaped
// once and taken from a bounded cache afterwards. Lengths are in points.
#include <QCache>
#include <QFont>
#include <QGlyphRun>
#include <QPainterPath>
#include <QList>
#include <QRawFont>
#include <QString>

namespace platform::report {

// A cluster of characters no installed font has, drawn as boxes (by a font
// without a file, or as a font's missing glyph): its
// characters, and where its boxes start on their baseline and how far they
// reach (layout units).
struct UncoveredCluster {
  QString text;
  QPointF origin;
  qreal advance = 0;
};

// A shaped text: its runs placed from the top left corner of its box.
struct ShapedText {
  QString source;           // the text as given: what a PDF reader gives back
  QList<QGlyphRun> runs;    // positions in layout units (kUnitsPerPoint of a point)
  int lines = 0;
  qreal height = 0;         // points
  qreal fontSize = 0;       // layout units
  QList<UncoveredCluster> uncovered;  // in the order of the text
};

class TextShaper {
 public:
  // Shaping is done at this many units per point, so that glyph positions
  // keep fractions of a point without hinting.
  static constexpr int kUnitsPerPoint = 20;

  explicit TextShaper(int cachedTexts = 20000);

  // The font of a kind of text, at a size in points.
  static QFont FontAt(const QString& family, qreal points, bool bold);

  // The text broken to fit width (points) and aligned in it; cached.
  const ShapedText& Shape(const QString& text, const QFont& font, qreal width, Qt::Alignment align);
  // The number of lines the text takes at a width: measured from the
  // font's plain advances when the text clearly fits, shaped otherwise.
  int LineCount(const QString& text, const QFont& font, qreal width, Qt::Alignment align);
  // The height of one line of a font, in points.
  static qreal LineHeight(const QFont& font);

  // Whether a run stands for characters no installed font has: its font has
  // no font file behind it, and its glyphs are boxes.
  static bool DrawnAsBoxes(const QRawFont& font);
  // Whether a glyph of a run is such a box: a glyph of such a run, or the
  // missing glyph (0) of a font file, which a character no font has beyond
  // the first plane is given.
  static bool DrawnAsBox(const QGlyphRun& run, qsizetype glyph);
  // The outline of a run's glyph at its place in the run (layout units),
  // filled by the non-zero rule: how every page (preview, printer, PDF)
  // draws a glyph it cannot draw from a font file.
  static QPainterPath GlyphOutline(const QGlyphRun& run, qsizetype glyph);

 private:
  static ShapedText Layout(const QString& text, const QFont& font, qreal width, Qt::Alignment align);
  qreal PlainAdvance(const QString& text, const QFont& font, bool* sure);
  // The number of a font among those seen, and its raw font.
  int FontNumber(const QFont& font);

  QCache<QString, ShapedText> cache_;
  QList<QFont> fonts_;
  QList<QRawFont> rawFonts_;
};

}  // namespace platform::report
