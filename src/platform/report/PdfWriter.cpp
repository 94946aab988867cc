#include "platform/report/PdfWriter.h"

#include <QGuiApplication>
#include <QIODevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

constexpr int kCompression = 6;

// Coordinates beyond this are no place on a page; PDF readers refuse
// numbers far larger.
constexpr double kLargest = 1e9;

// A number as PDF writes it: at most three decimals, no exponent. A value
// that is not a number is written as 0, one too large as the largest.
void Number(QByteArray& out, double value) {
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, -kLargest, kLargest);
  long long milli = std::llround(value * 1000);
  if (milli < 0) {
    out.append('-');
    milli = -milli;
  }
  out.append(QByteArray::number(milli / 1000));
  if (const int frac = int(milli % 1000)) {
    char digits[4] = {char('0' + frac / 100), char('0' + frac / 10 % 10), char('0' + frac % 10), 0};
    int end = 3;
    while (end > 0 && digits[end - 1] == '0') --end;
    out.append('.');
    out.append(digits, end);
  }
}

void Numbers(QByteArray& out, std::initializer_list<double> values) {
  for (const double v : values) {
    Number(out, v);
    out.append(' ');
  }
}

void Hex4(QByteArray& out, quint32 value) {
  static const char kDigits[] = "0123456789ABCDEF";
  const char hex[4] = {kDigits[(value >> 12) & 15], kDigits[(value >> 8) & 15], kDigits[(value >> 4) & 15],
                       kDigits[value & 15]};
  out.append(hex, 4);
}

// A text string in UTF-16 with its byte order mark, as hexadecimal.
QByteArray TextString(const QString& text) {
  QByteArray out("<FEFF");
  for (const QChar c : text) Hex4(out, c.unicode());
  out.append('>');
  return out;
}

QByteArray Ref(int object) { return QByteArray::number(object) + " 0 R"; }

}  // namespace

PdfWriter::PdfWriter(QIODevice& out, const QString& title, const QString& creator)
    : out_(out), title_(title), creator_(creator) {
  offsets_.append(0);
  Write("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  pageTree_ = Reserve();
  resources_ = Reserve();
}

PdfWriter::~PdfWriter() = default;

int PdfWriter::Reserve() {
  offsets_.append(0);
  return int(offsets_.size() - 1);
}

void PdfWriter::Write(const QByteArray& bytes) {
  if (failed_) return;
  if (out_.write(bytes) != bytes.size()) failed_ = true;
  offset_ += bytes.size();
}

void PdfWriter::WriteObject(int number, const QByteArray& body) {
  offsets_[number] = offset_;
  Write(QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n");
}

void PdfWriter::WriteStream(int number, QByteArray dictionary, const QByteArray& data) {
  const QByteArray packed = qCompress(data, kCompression).mid(4);  // a zlib stream after Qt's length
  offsets_[number] = offset_;
  dictionary.chop(2);  // ">>"
  Write(QByteArray::number(number) + " 0 obj\n" + dictionary + "/Filter /FlateDecode /Length " +
        QByteArray::number(packed.size()) + " >>\nstream\n");
  Write(packed);
  Write("\nendstream\nendobj\n");
}

void PdfWriter::BeginPage(const QSizeF& points) {
  pageSize_ = points;
  content_.clear();
  // From here on y runs down the page, as on the screen.
  content_.append("1 0 0 -1 0 ");
  Number(content_, points.height());
  content_.append(" cm\n");
}

void PdfWriter::EndPage() {
  const int contents = Reserve();
  WriteStream(contents, "<< >>", content_);
  content_.clear();
  const int page = Reserve();
  QByteArray body = "<< /Type /Page /Parent " + Ref(pageTree_) + " /MediaBox [0 0 ";
  Numbers(body, {pageSize_.width(), pageSize_.height()});
  body += "] /Resources " + Ref(resources_) + " /Contents " + Ref(contents) + " >>";
  WriteObject(page, body);
  pages_.append(page);
}

void PdfWriter::Fill(const QRectF& rect, const QColor& color) {
  Numbers(content_, {color.redF(), color.greenF(), color.blueF()});
  content_.append("rg ");
  Numbers(content_, {rect.x(), rect.y(), rect.width(), rect.height()});
  content_.append("re f 0 g\n");
}

void PdfWriter::Lines(const QList<QLineF>& lines, qreal width) {
  Number(content_, width);
  content_.append(" w 0 G\n");
  for (const QLineF& line : lines) {
    Numbers(content_, {line.x1(), line.y1()});
    content_.append("m ");
    Numbers(content_, {line.x2(), line.y2()});
    content_.append("l\n");
  }
  content_.append("S\n");
}

PdfWriter::Font& PdfWriter::FontOf(const QRawFont& raw) {
  if (Font* seen = fontsByEngine_.value(raw)) return *seen;
  // One font file at several sizes is one font of the document. Its tables
  // tell it apart, not the engine's names: the engine that draws boxes for
  // characters no font has has none, and no tables either.
  const QByteArray key = raw.fontTable("head") + '\x1f' + raw.fontTable("name");
  Font* font = fontsByKey_.value(key);
  if (!font) {
    fonts_.push_back(std::make_unique<Font>(Font{PdfFontFile(raw), int(fonts_.size() + 1)}));
    font = fonts_.back().get();
    fontsByKey_.insert(key, font);
  }
  fontsByEngine_.insert(raw, font);
  return *font;
}

// A run in a font that cannot be embedded: its glyphs' outlines.
void PdfWriter::Outlines(const QGlyphRun& run, const QPointF& origin) {
  for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i) Outline(run, i, origin);
}

void PdfWriter::Outline(const QGlyphRun& run, qsizetype glyph, const QPointF& origin) {
  const qreal scale = 1.0 / TextShaper::kUnitsPerPoint;
  const QPainterPath path = TextShaper::GlyphOutline(run, glyph);
  for (int e = 0; e < path.elementCount(); ++e) {
    const QPainterPath::Element el = path.elementAt(e);
    const QPointF p = origin + QPointF(el.x, el.y) * scale;
    if (el.isMoveTo()) {
      Numbers(content_, {p.x(), p.y()});
      content_.append("m ");
    } else if (el.isLineTo()) {
      Numbers(content_, {p.x(), p.y()});
      content_.append("l ");
    } else if (el.type == QPainterPath::CurveToElement && e + 2 < path.elementCount()) {
      const QPainterPath::Element c2 = path.elementAt(e + 1), end = path.elementAt(e + 2);
      const QPointF q2 = origin + QPointF(c2.x, c2.y) * scale, q3 = origin + QPointF(end.x, end.y) * scale;
      Numbers(content_, {p.x(), p.y(), q2.x(), q2.y(), q3.x(), q3.y()});
      content_.append("c ");
      e += 2;
    }
  }
  content_.append("f\n");
}

void PdfWriter::Text(const ShapedText& text, const QPointF& topLeft, const QRectF& clip) {
  if (text.runs.isEmpty()) return;
  // Readers give back the marked characters in place of the glyphs drawn.
  content_.append("/Span << /ActualText " + TextString(text.source) + " >> BDC\n");
  const bool cut = topLeft.y() + text.height > clip.bottom() + 0.01;
  if (cut) {
    content_.append("q ");
    Numbers(content_, {clip.x(), clip.y(), clip.width(), clip.height()});
    content_.append("re W n\n");
  }
  const qreal unit = 1.0 / TextShaper::kUnitsPerPoint;
  bool shown = false;
  for (const QGlyphRun& run : text.runs) {
    const QRawFont raw = run.rawFont();
    Font& font = FontOf(raw);
    if (!font.file.Embeddable()) {
      Outlines(run, topLeft);
      continue;
    }
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.isEmpty()) continue;
    // A font's missing glyph, which readers do not draw, is drawn as its
    // outline: the box the preview and the printer show.
    for (qsizetype i = 0; i < glyphs.size(); ++i)
      if (TextShaper::DrawnAsBox(run, i)) Outline(run, i, topLeft);
    if (glyphs.count(0u) == glyphs.size()) continue;
    shown = true;
    const qreal size = raw.pixelSize() * unit;  // points
    const QPointF start = topLeft + positions[0] * unit;
    content_.append("BT /F" + QByteArray::number(font.resource) + " 1 Tf ");
    Numbers(content_, {size, 0, 0, -size, start.x(), start.y()});
    content_.append("Tm [");
    qreal penX = start.x();
    qreal rise = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
      if (glyphs[i] == 0) continue;  // drawn above
      const QPointF at = topLeft + positions[i] * unit;
      const qreal wanted = (start.y() - at.y()) / size;
      if (std::abs(wanted - rise) > 1e-4) {
        content_.append("] TJ ");
        Number(content_, wanted);
        content_.append(" Ts [");
        rise = wanted;
      }
      const qreal shift = at.x() - penX;
      if (std::abs(shift) > 1e-3) {
        Number(content_, -shift * 1000 / size);
        content_.append(' ');
      }
      content_.append('<');
      Hex4(content_, glyphs[i]);
      content_.append('>');
      penX = at.x() + font.file.Advance(glyphs[i], text.source) * size / 1000;
    }
    content_.append("] TJ");
    if (rise != 0) content_.append(" 0 Ts");
    content_.append(" ET\n");
  }
  // Readers take the marked characters only in place of characters shown:
  // boxes get their characters unseen, and a text drawn as outlines alone
  // an invisible blank to stand for it.
  UnseenClusters(text, topLeft);
  if (!shown && text.uncovered.isEmpty()) HiddenBlank(text, topLeft);
  if (cut) content_.append("Q\n");
  content_.append("EMC\n");
}

PdfWriter::Font* PdfWriter::UnseenTextFont(const QStringList& characters) {
  const auto hasRoom = [&](const Font& f) { return f.file.Embeddable() && f.file.HasStandInsFor(characters); };
  Font* first = nullptr;
  for (const auto& f : fonts_) {
    if (!f->file.Embeddable()) continue;
    if (!first) first = f.get();
    if (hasRoom(*f)) return f.get();
  }
  Font& program = FontOf(QRawFont::fromFont(QGuiApplication::font()));
  if (hasRoom(program)) return &program;
  // No font has room left: the characters share the last code of the first.
  if (first) return first;
  return program.file.Embeddable() ? &program : nullptr;
}

void PdfWriter::HiddenBlank(const ShapedText& text, const QPointF& topLeft) {
  Font* font = UnseenTextFont();
  const quint32 blank = font ? font->file.GlyphOf(QLatin1Char(' ')) : 0;
  if (blank == 0) return;
  font->file.Advance(blank, QStringLiteral(" "));
  const qreal size = qMax<qreal>(1, text.height / qMax(1, text.lines));
  content_.append("q BT 3 Tr /F" + QByteArray::number(font->resource) + " 1 Tf ");
  Numbers(content_, {size, 0, 0, -size, topLeft.x(), topLeft.y() + size * 0.8});
  content_.append("Tm <");
  Hex4(content_, blank);
  content_.append("> Tj ET Q\n");
}

void PdfWriter::UnseenClusters(const ShapedText& text, const QPointF& topLeft) {
  if (text.uncovered.isEmpty()) return;
  QStringList characters;  // as the stand-ins take them, one each
  for (const UncoveredCluster& whole : text.uncovered)
    for (const char32_t c : whole.text.toUcs4()) characters << QString::fromUcs4(&c, 1);
  Font* font = UnseenTextFont(characters);
  if (!font) return;
  const qreal unit = 1.0 / TextShaper::kUnitsPerPoint;
  const qreal size = qMax<qreal>(1, text.fontSize * unit);
  // One line of text at a time, as the runs are written: readers join the
  // clusters of a line into its words.
  qreal baseline = -1;
  qreal penX = 0;
  content_.append("q BT /F" + QByteArray::number(font->resource) + " 1 Tf ");
  for (const UncoveredCluster& whole : text.uncovered) {
   // Each character of the cluster on its own code, the cluster's reach
   // shared among them: readers that take one character to a code (as
   // Ghostscript does) read them too.
   const QList<uint> characters = whole.text.toUcs4();
   for (qsizetype c = 0; c < characters.size(); ++c) {
    UncoveredCluster cluster{QString::fromUcs4(reinterpret_cast<const char32_t*>(&characters[c]), 1),
                             whole.origin + QPointF(whole.advance * c / characters.size(), 0),
                             whole.advance / characters.size()};
    const QPointF at = topLeft + cluster.origin * unit;
    const int advance = qRound(cluster.advance * unit * 1000 / size);
    const quint32 code = font->file.StandIn(cluster.text, advance);
    if (std::abs(at.y() - baseline) > 1e-3) {
      if (baseline >= 0) content_.append("] TJ ");
      Numbers(content_, {size, 0, 0, -size, at.x(), at.y()});
      content_.append("Tm [");
      baseline = at.y();
      penX = at.x();
    }
    if (const qreal shift = at.x() - penX; std::abs(shift) > 1e-3) {
      Number(content_, -shift * 1000 / size);
      content_.append(' ');
    }
    content_.append('<');
    Hex4(content_, code);
    content_.append('>');
    penX = at.x() + font->file.Width(code) * size / 1000;
   }
  }
  content_.append("] TJ ET Q\n");
}

namespace {

// A subset's name: six capitals that differ with the glyphs it holds,
// then the font's name.
QByteArray SubsetName(const QString& postScriptName, int resource, const QList<quint32>& glyphs) {
  quint32 hash = 2166136261u ^ quint32(resource);
  for (const quint32 g : glyphs) hash = (hash ^ g) * 16777619u;
  QByteArray tag;
  for (int i = 0; i < 6; ++i) {
    tag.append(char('A' + hash % 26));
    hash = hash / 26 + quint32(i) * 7919u;
  }
  return tag + '+' + postScriptName.toLatin1();
}

// A ToUnicode map: each glyph's code to the characters it stands for.
QByteArray ToUnicode(const QMap<quint32, QString>& characters) {
  QByteArray map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most a hundred entries to a block.
  for (auto it = characters.cbegin(); it != characters.cend();) {
    QByteArray block;
    int count = 0;
    for (; it != characters.cend() && count < 100; ++it, ++count) {
      block.append('<');
      Hex4(block, it.key());
      block.append("> <");
      for (const QChar c : it.value()) Hex4(block, c.unicode());
      block.append(">\n");
    }
    map += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /defineresource pop\nend\nend\n";
  return map;
}

}  // namespace

void PdfWriter::WriteFont(const Font& font, int type0) {
  const PdfFontFile& f = font.file;
  const QList<quint32> used = f.UsedGlyphs();
  bool subset = false;
  const QByteArray program = f.Program(&subset);
  const QByteArray name =
      "/" + (subset ? SubsetName(f.PostScriptName(), font.resource, used) : f.PostScriptName().toLatin1());
  const int file = Reserve(), descriptor = Reserve(), cidFont = Reserve(), toUnicode = Reserve();
  WriteStream(file, "<< /Length1 " + QByteArray::number(program.size()) + " >>", program);
  QByteArray d = "<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [0 ";
  Numbers(d, {double(f.Descent()), 1000, double(f.Ascent())});
  d += "] /ItalicAngle 0 /Ascent " + QByteArray::number(f.Ascent()) + " /Descent " +
       QByteArray::number(f.Descent()) + " /CapHeight " + QByteArray::number(f.Ascent()) +
       " /StemV 80 /FontFile2 " + Ref(file) + " >>";
  WriteObject(descriptor, d);
  QByteArray widths = "[";
  for (const quint32 g : used + f.StandIns())
    widths += QByteArray::number(g) + " [" + QByteArray::number(f.Width(g)) + "] ";
  widths += "]";
  // Stand-ins show the missing glyph; every other code is its glyph's id.
  QByteArray codesToGlyphs = "/Identity";
  if (const QByteArray map = f.CodesToGlyphs(); !map.isEmpty()) {
    const int stream = Reserve();
    WriteStream(stream, "<< >>", map);
    codesToGlyphs = Ref(stream);
  }
  WriteObject(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                           " /FontDescriptor " + Ref(descriptor) + " /CIDToGIDMap " + codesToGlyphs + " /DW 1000 /W " +
                           widths + " >>");
  WriteStream(toUnicode, "<< >>", ToUnicode(f.Characters()));
  WriteObject(type0, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [" +
                         Ref(cidFont) + "] /ToUnicode " + Ref(toUnicode) + " >>");
}

bool PdfWriter::Finish() {
  QByteArray fontDict = "<< ";
  for (const auto& font : fonts_) {
    if (!font->file.Embeddable()) continue;
    const int type0 = Reserve();
    WriteFont(*font, type0);
    fontDict += "/F" + QByteArray::number(font->resource) + " " + Ref(type0) + " ";
  }
  fontDict += ">>";
  WriteObject(resources_, "<< /Font " + fontDict + " /ProcSet [/PDF /Text] >>");
  QByteArray kids;
  for (const int page : pages_) kids += Ref(page) + " ";
  WriteObject(pageTree_, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages_.size()) + " >>");
  const int info = Reserve();
  WriteObject(info, "<< /Title " + TextString(title_) + " /Creator " + TextString(creator_) + " /Producer " +
                        TextString(creator_) + " >>");
  const int catalog = Reserve();
  WriteObject(catalog, "<< /Type /Catalog /Pages " + Ref(pageTree_) + " >>");
  const qint64 xref = offset_;
  QByteArray table = "xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n";
  for (qsizetype i = 1; i < offsets_.size(); ++i)
    table += QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
  table += "trailer\n<< /Size " + QByteArray::number(offsets_.size()) + " /Root " + Ref(catalog) + " /Info " +
           Ref(info) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  Write(table);
  return !failed_;
}

}  // namespace platform::report
