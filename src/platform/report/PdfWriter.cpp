#include "platform/report/PdfWriter.h"

#include <QIODevice>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace platform::report {

namespace {

constexpr int kCompression = 6;

// A number as PDF writes it: at most three decimals, no exponent.
void Number(QByteArray& out, double value) {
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
  const QString key = raw.familyName() + QLatin1Char('\x1f') + raw.styleName() + QLatin1Char('\x1f') +
                      QString::number(raw.weight()) + QLatin1Char('\x1f') + QString::number(int(raw.style()));
  if (Font* known = fontsByKey_.value(key)) return *known;
  fonts_.push_back(std::make_unique<Font>(Font{PdfFontFile(raw), int(fonts_.size() + 1)}));
  fontsByKey_.insert(key, fonts_.back().get());
  return *fonts_.back();
}

// A run in a font that cannot be embedded: its glyphs' outlines.
void PdfWriter::Outlines(const QGlyphRun& run, const QPointF& origin) {
  const QRawFont raw = run.rawFont();
  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  const qreal scale = 1.0 / TextShaper::kUnitsPerPoint;
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    const QPainterPath path = raw.pathForGlyph(glyphs[i]);
    const QPointF at = origin + positions[i] * scale;
    for (int e = 0; e < path.elementCount(); ++e) {
      const QPainterPath::Element el = path.elementAt(e);
      const QPointF p = at + QPointF(el.x, el.y) * scale;
      if (el.isMoveTo()) {
        Numbers(content_, {p.x(), p.y()});
        content_.append("m ");
      } else if (el.isLineTo()) {
        Numbers(content_, {p.x(), p.y()});
        content_.append("l ");
      } else if (el.type == QPainterPath::CurveToElement && e + 2 < path.elementCount()) {
        const QPainterPath::Element c2 = path.elementAt(e + 1), end = path.elementAt(e + 2);
        const QPointF q2 = at + QPointF(c2.x, c2.y) * scale, q3 = at + QPointF(end.x, end.y) * scale;
        Numbers(content_, {p.x(), p.y(), q2.x(), q2.y(), q3.x(), q3.y()});
        content_.append("c ");
        e += 2;
      }
    }
    content_.append("f\n");
  }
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
    const qreal size = raw.pixelSize() * unit;  // points
    const QPointF start = topLeft + positions[0] * unit;
    content_.append("BT /F" + QByteArray::number(font.resource) + " 1 Tf ");
    Numbers(content_, {size, 0, 0, -size, start.x(), start.y()});
    content_.append("Tm [");
    qreal penX = start.x();
    qreal rise = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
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
      penX = at.x() + font.file.Advance(glyphs[i]) * size / 1000;
    }
    content_.append("] TJ");
    if (rise != 0) content_.append(" 0 Ts");
    content_.append(" ET\n");
  }
  if (cut) content_.append("Q\n");
  content_.append("EMC\n");
}

void PdfWriter::WriteFont(const Font& font, int type0) {
  const PdfFontFile& f = font.file;
  const QByteArray name = "/" + f.PostScriptName().toLatin1();
  const int program = Reserve(), descriptor = Reserve(), cidFont = Reserve();
  WriteStream(program, "<< /Length1 " + QByteArray::number(f.Program().size()) + " >>", f.Program());
  QByteArray d = "<< /Type /FontDescriptor /FontName " + name + " /Flags 32 /FontBBox [0 ";
  Numbers(d, {double(f.Descent()), 1000, double(f.Ascent())});
  d += "] /ItalicAngle 0 /Ascent " + QByteArray::number(f.Ascent()) + " /Descent " +
       QByteArray::number(f.Descent()) + " /CapHeight " + QByteArray::number(f.Ascent()) +
       " /StemV 80 /FontFile2 " + Ref(program) + " >>";
  WriteObject(descriptor, d);
  QList<quint32> used = f.UsedGlyphs().keys();
  std::sort(used.begin(), used.end());
  QByteArray widths = "[";
  for (const quint32 g : used) widths += QByteArray::number(g) + " [" + QByteArray::number(f.UsedGlyphs().value(g)) + "] ";
  widths += "]";
  WriteObject(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                           " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                           " /FontDescriptor " + Ref(descriptor) + " /CIDToGIDMap /Identity /DW 1000 /W " +
                           widths + " >>");
  WriteObject(type0, "<< /Type /Font /Subtype /Type0 /BaseFont " + name + " /Encoding /Identity-H /DescendantFonts [" +
                         Ref(cidFont) + "] >>");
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
