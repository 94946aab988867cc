#pragma once
// A font as a PDF embeds it: a subset of the font program holding the glyphs
// the document drew (their ids kept, so that the pages draw by the font's own
// glyph ids), the advance of each glyph used in thousandths of an em, and the
// characters each glyph stands for, which the PDF's ToUnicode map gives to
// readers that look at nothing else.
#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QRawFont>
#include <QString>

namespace platform::report {

class PdfFontFile {
 public:
  explicit PdfFontFile(const QRawFont& font);

  // False for fonts whose outlines are not TrueType (or that give no
  // tables at all, like the boxes drawn for characters no font has): their
  // glyphs are drawn as outlines instead.
  bool Embeddable() const { return embeddable_; }
  // The font's name without blanks, as a PDF name.
  QString PostScriptName() const { return name_; }
  int Ascent() const { return ascent_; }    // thousandths of an em
  int Descent() const { return descent_; }  // thousandths of an em, negative

  // The advance of a glyph in thousandths of an em. The first use of a
  // glyph remembers it and the text it was drawn in.
  int Advance(quint32 glyph, const QString& text);
  QList<quint32> UsedGlyphs() const;  // in order
  // A code that stands for characters the page draws another way (boxes for
  // characters no font has): it shows the font's blank (else its missing
  // glyph) over the boxes, and the ToUnicode map gives those characters to readers that
  // look at nothing else. Codes follow the font's own glyph ids; one per
  // text, as wide (thousandths of an em) as first asked.
  // Two-byte codes leave a font of 65,535 glyphs no room: past the last
  // code, further texts share it, and readers give the first text for them
  // all (the writer takes a font with room first: HasStandInsFor).
  quint32 StandIn(const QString& text, int advance);
  // Whether each of the texts has its own stand-in code here, or one is
  // left for it.
  bool HasStandInsFor(const QStringList& texts) const;
  QList<quint32> StandIns() const { return standIns_.keys(); }  // in order
  // The glyph each code shows, two bytes a code, when there are stand-ins.
  QByteArray CodesToGlyphs() const;
  int Width(quint32 code) const;
  // The glyph the font's character map gives a character (0 for none).
  quint32 GlyphOf(QChar c) const { return font_.glyphIndexesForString(QString(c)).value(0); }

  // The characters each glyph used stands for: what the font's character
  // map gives (Thai marks the font keeps under private-use code points as
  // those marks, compatibility ligatures as their letters), else the letters
  // its text shaped into it; a stand-in for its text. Glyphs that stand for
  // nothing known (the missing glyph drawn by a font) are left out.
  QMap<quint32, QString> Characters() const;
  // The font program holding only the used glyphs, under their own ids
  // (subset true), else the whole font; empty for a font not embeddable.
  QByteArray Program(bool* subset) const;

 private:
  struct Glyph {
    int advance = 0;
    QString text;  // the text of its first use
  };
  QRawFont font_;  // at the size of its em
  QString name_;
  bool embeddable_ = false;
  int unitsPerEm_ = 1000;
  int ascent_ = 800;
  int descent_ = -200;
  QHash<quint32, Glyph> used_;
  int glyphCount_ = 0;
  quint32 blank_ = 0;                 // the glyph the stand-ins show
  QMap<quint32, Glyph> standIns_;     // by code
  QHash<QString, quint32> standInOf_;  // by text
};

}  // namespace platform::report
