#include "platform/report/PdfFontFile.h"

#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <memory>

namespace platform::report {

namespace {

// The tables a PDF reader needs to draw TrueType glyphs by index, the ones
// that describe the font, and the layout tables that tell which letters a
// glyph was shaped from.
constexpr std::array<const char*, 18> kTables = {"OS/2", "cmap", "cvt ", "fpgm", "gasp", "glyf", "head", "hhea", "hmtx",
                                                 "kern", "loca", "maxp", "name", "post", "prep", "GDEF", "GSUB", "GPOS"};

struct FaceDeleter {
  void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct FontDeleter {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
using Face = std::unique_ptr<hb_face_t, FaceDeleter>;
using HbFont = std::unique_ptr<hb_font_t, FontDeleter>;

// The font engine gives a font's tables, not its file: HarfBuzz lays them
// out as one font file again.
Face FaceOf(const QRawFont& font) {
  hb_face_t* builder = hb_face_builder_create();
  for (const char* tag : kTables) {
    const QByteArray data = font.fontTable(tag);
    if (data.isEmpty()) continue;
    hb_blob_t* blob =
        hb_blob_create(data.constData(), unsigned(data.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
    hb_face_builder_add_table(builder, hb_tag_from_string(tag, 4), blob);
    hb_blob_destroy(blob);
  }
  hb_blob_t* file = hb_face_reference_blob(builder);
  hb_face_destroy(builder);
  Face face(hb_face_create(file, 0));
  hb_blob_destroy(file);
  return face;
}

// Thai fonts made for shaping without layout tables keep their marks moved
// down or left, and letters without their descenders, under private-use code
// points (one range from Windows, one from the Mac).
struct Shifted {
  char32_t windows, mac, mark;
};
constexpr Shifted kThaiShifted[] = {
    {0xF70A, 0xF88B, 0x0E48}, {0xF70B, 0xF88E, 0x0E49}, {0xF70C, 0xF891, 0x0E4A}, {0xF70D, 0xF894, 0x0E4B},
    {0xF70E, 0xF897, 0x0E4C}, {0xF718, 0xF89B, 0x0E38}, {0xF719, 0xF89C, 0x0E39}, {0xF71A, 0xF89D, 0x0E3A},
    {0xF705, 0xF88A, 0x0E48}, {0xF706, 0xF88D, 0x0E49}, {0xF707, 0xF890, 0x0E4A}, {0xF708, 0xF893, 0x0E4B},
    {0xF709, 0xF896, 0x0E4C}, {0xF713, 0xF88C, 0x0E48}, {0xF714, 0xF88F, 0x0E49}, {0xF715, 0xF892, 0x0E4A},
    {0xF716, 0xF895, 0x0E4B}, {0xF717, 0xF898, 0x0E4C}, {0xF710, 0xF884, 0x0E31}, {0xF701, 0xF885, 0x0E34},
    {0xF702, 0xF886, 0x0E35}, {0xF703, 0xF887, 0x0E36}, {0xF704, 0xF888, 0x0E37}, {0xF712, 0xF889, 0x0E47},
    {0xF711, 0xF899, 0x0E4D}, {0xF70F, 0xF89A, 0x0E0D}, {0xF700, 0xF89E, 0x0E10},
};

bool PrivateUse(char32_t c) { return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

// The text a code point of the font's character map stands for; empty for a
// private-use code point that is no known Thai form.
QString Meaning(char32_t code) {
  for (const Shifted& s : kThaiShifted)
    if (code == s.windows || code == s.mac) return QString(QChar(ushort(s.mark)));
  if (PrivateUse(code)) return {};
  // fi, fl, ffi...: the letters, not the ligature's own code point.
  if (code >= 0xFB00 && code <= 0xFB06) return QString(QChar(ushort(code))).normalized(QString::NormalizationForm_KD);
  return QString::fromUcs4(&code, 1);
}

// For each glyph asked for, the code point of the font's character map that
// reaches it: a plain one before a private-use one, then the lowest.
QHash<quint32, char32_t> CodesOf(hb_face_t* face, hb_font_t* font, const QList<quint32>& glyphs) {
  QHash<quint32, char32_t> codes;
  for (const quint32 g : glyphs) codes.insert(g, 0);
  hb_set_t* all = hb_set_create();
  hb_face_collect_unicodes(face, all);
  for (hb_codepoint_t u = HB_SET_VALUE_INVALID; hb_set_next(all, &u);) {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(font, u, &glyph)) continue;
    auto it = codes.find(glyph);
    if (it == codes.end()) continue;
    if (it.value() == 0 || (PrivateUse(it.value()) && !PrivateUse(u))) it.value() = u;
  }
  hb_set_destroy(all);
  for (auto it = codes.begin(); it != codes.end();) it = it.value() == 0 ? codes.erase(it) : std::next(it);
  return codes;
}

// The letters a text shaped into a glyph: the glyph's cluster, less what
// the cluster's other glyphs show.
QString ShapedFrom(hb_font_t* font, quint32 glyph, const QString& text, const QMap<quint32, QString>& known) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0, int(text.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  QString letters;
  for (unsigned i = 0; i < count; ++i) {
    if (info[i].codepoint != glyph) continue;
    const quint32 cluster = info[i].cluster;
    quint32 end = quint32(text.size());
    for (unsigned j = 0; j < count; ++j)
      if (info[j].cluster > cluster && info[j].cluster < end) end = info[j].cluster;
    letters = text.mid(cluster, end - cluster);
    for (unsigned j = 0; j < count; ++j) {
      if (j == i || info[j].cluster != cluster) continue;
      const QString other = known.value(info[j].codepoint);
      const qsizetype at = other.isEmpty() ? -1 : letters.indexOf(other);
      if (at >= 0) letters.remove(at, other.size());
    }
    break;
  }
  hb_buffer_destroy(buffer);
  return letters;
}

QString PostScriptNameOf(hb_face_t* face) {
  char buffer[128] = {};
  unsigned size = sizeof buffer;
  hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buffer);
  QString name;
  for (const QChar c : QString::fromUtf8(buffer))
    if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c)) name += c;
  return name.isEmpty() ? QStringLiteral("Font") : name;
}

}  // namespace

PdfFontFile::PdfFontFile(const QRawFont& font) {
  // Nothing here asks the font engine for names: the engine that draws
  // boxes for characters no font has has none.
  const QByteArray head = font.fontTable("head");
  if (head.size() >= 20) unitsPerEm_ = qMax(16, int(qFromBigEndian<quint16>(head.constData() + 18)));
  font_ = font;
  font_.setPixelSize(unitsPerEm_);
  ascent_ = qRound(font_.ascent() * 1000 / unitsPerEm_);
  descent_ = -qRound(font_.descent() * 1000 / unitsPerEm_);
  const QByteArray maxp = font.fontTable("maxp");
  if (maxp.size() >= 6) glyphCount_ = qFromBigEndian<quint16>(maxp.constData() + 4);
  embeddable_ = !font.fontTable("glyf").isEmpty() && !font.fontTable("loca").isEmpty();
  name_ = embeddable_ ? PostScriptNameOf(FaceOf(font_).get()) : QStringLiteral("Font");
}

int PdfFontFile::Advance(quint32 glyph, const QString& text) {
  auto it = used_.constFind(glyph);
  if (it != used_.constEnd()) return it.value().advance;
  const QList<QPointF> advance = font_.advancesForGlyphIndexes(QList<quint32>{glyph});
  const int width = advance.isEmpty() ? 0 : qRound(advance.first().x() * 1000 / unitsPerEm_);
  used_.insert(glyph, Glyph{width, text});
  return width;
}

quint32 PdfFontFile::StandIn(const QString& text, int advance) {
  auto it = standInOf_.constFind(text);
  if (it != standInOf_.constEnd()) return it.value();
  // Two-byte codes: past the last one, further texts share the last.
  // They show the blank, which the subset then holds.
  if (standIns_.isEmpty()) {
    blank_ = GlyphOf(QLatin1Char(' '));
    if (blank_ != 0) Advance(blank_, QStringLiteral(" "));
  }
  const quint32 code = quint32(qMin(glyphCount_ + int(standIns_.size()), 0xFFFF));
  if (!standIns_.contains(code)) standIns_.insert(code, Glyph{advance, text});
  standInOf_.insert(text, code);
  return code;
}

bool PdfFontFile::HasStandInsFor(const QStringList& texts) const {
  QSet<QString> fresh;
  for (const QString& text : texts)
    if (!standInOf_.contains(text)) fresh.insert(text);
  // Codes run from the glyph count to 0xFFFF.
  return glyphCount_ + standIns_.size() + fresh.size() <= 0x10000;
}

int PdfFontFile::Width(quint32 code) const {
  auto it = used_.constFind(code);
  return it != used_.constEnd() ? it.value().advance : standIns_.value(code).advance;
}

QByteArray PdfFontFile::CodesToGlyphs() const {
  if (standIns_.isEmpty()) return {};
  const quint32 codes = standIns_.lastKey() + 1;
  QByteArray map(qsizetype(codes) * 2, '\0');
  // The font's glyphs under their own ids; the stand-ins show the blank.
  for (quint32 code = 0; code < codes; ++code)
    qToBigEndian<quint16>(quint16(code < quint32(glyphCount_) ? code : blank_), map.data() + code * 2);
  return map;
}

QList<quint32> PdfFontFile::UsedGlyphs() const {
  QList<quint32> glyphs = used_.keys();
  std::sort(glyphs.begin(), glyphs.end());
  return glyphs;
}

QMap<quint32, QString> PdfFontFile::Characters() const {
  QMap<quint32, QString> characters;
  if (!embeddable_ || (used_.isEmpty() && standIns_.isEmpty())) return characters;
  const Face face = FaceOf(font_);
  const HbFont font(hb_font_create(face.get()));
  const QList<quint32> glyphs = UsedGlyphs();
  const QHash<quint32, char32_t> codes = CodesOf(face.get(), font.get(), glyphs);
  QList<quint32> unknown;
  for (const quint32 g : glyphs) {
    const QString letters = codes.contains(g) ? Meaning(codes.value(g)) : QString();
    if (!letters.isEmpty())
      characters.insert(g, letters);
    else if (g != 0)
      unknown << g;
  }
  for (const quint32 g : unknown) {
    const QString letters = ShapedFrom(font.get(), g, used_.value(g).text, characters);
    if (!letters.isEmpty()) characters.insert(g, letters);
  }
  for (auto it = standIns_.cbegin(); it != standIns_.cend(); ++it) characters.insert(it.key(), it.value().text);
  return characters;
}

QByteArray PdfFontFile::Program(bool* subset) const {
  *subset = false;
  if (!embeddable_) return {};
  const Face face = FaceOf(font_);
  const HbFont font(hb_font_create(face.get()));
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return {};  // out of memory
  const QList<quint32> glyphs = UsedGlyphs();
  hb_set_t* keep = hb_subset_input_glyph_set(input);
  hb_set_add(keep, 0);  // the missing glyph stays first
  for (const quint32 g : glyphs) hb_set_add(keep, g);
  // The character map keeps the used glyphs' entries, so the program still
  // works as a font on its own.
  const QHash<quint32, char32_t> codes = CodesOf(face.get(), font.get(), glyphs);
  hb_set_t* unicodes = hb_subset_input_unicode_set(input);
  for (const char32_t code : codes) hb_set_add(unicodes, code);
  // The pages place every glyph themselves.
  hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* tag : {"GDEF", "GSUB", "GPOS", "kern"}) hb_set_add(drop, hb_tag_from_string(tag, 4));
  // The pages draw by the font's own glyph ids.
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* made = hb_subset_or_fail(face.get(), input);
  hb_subset_input_destroy(input);
  *subset = made != nullptr;
  // Should the subsetter fail, the whole font goes in.
  hb_blob_t* blob = hb_face_reference_blob(made ? made : face.get());
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  const QByteArray program(data, qsizetype(length));
  hb_blob_destroy(blob);
  if (made) hb_face_destroy(made);
  return program;
}

}  // namespace platform::report
