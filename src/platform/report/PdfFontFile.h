#pragma once
// A font as a PDF embeds it: the font program rebuilt from the tables the
// font engine gives (TrueType outlines), and the advance of each glyph used in
// thousandths of an em.
#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>

namespace platform::report {

class PdfFontFile {
 public:
  explicit PdfFontFile(const QRawFont& font);

  // False for fonts whose outlines are not TrueType: their glyphs are drawn
  // as outlines instead.
  bool Embeddable() const { return !program_.isEmpty(); }
  // The font's name without blanks, as a PDF name.
  QString PostScriptName() const { return name_; }
  const QByteArray& Program() const { return program_; }
  int UnitsPerEm() const { return unitsPerEm_; }
  int Ascent() const { return ascent_; }    // thousandths of an em
  int Descent() const { return descent_; }  // thousandths of an em, negative

  // The advance of a glyph in thousandths of an em; remembers the glyph as used.
  int Advance(quint32 glyph);
  const QHash<quint32, int>& UsedGlyphs() const { return advances_; }

 private:
  QRawFont font_;  // at the size of its em
  QString name_;
  QByteArray program_;
  int unitsPerEm_ = 1000;
  int ascent_ = 800;
  int descent_ = -200;
  QHash<quint32, int> advances_;
};

}  // namespace platform::report
