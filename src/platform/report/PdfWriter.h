#pragma once
// The report's own PDF writer: pages written to the file one at a time (a
// page's content is the only one held), subsets of the TrueType fonts
// embedded and drawn by glyph index, and every text marked with the
// characters it was shaped from, so that searching, copying and text
// extraction give back exactly the text printed (Thai marks and sara am,
// ligatures) whatever glyphs the font drew it with. Each font also carries a
// ToUnicode map, glyph to characters, for readers that ignore the marks.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "platform/report/PageCanvas.h"
#include "platform/report/PdfFontFile.h"

class QIODevice;

namespace platform::report {

class PdfWriter : public PageCanvas {
 public:
  PdfWriter(QIODevice& out, const QString& title, const QString& creator);
  ~PdfWriter() override;

  void BeginPage(const QSizeF& points);
  void EndPage();
  // Writes the fonts, the page tree and the cross-reference table; false
  // when a write failed (now or before).
  bool Finish();

  void Fill(const QRectF& rect, const QColor& color) override;
  void Lines(const QList<QLineF>& lines, qreal width) override;
  void Text(const ShapedText& text, const QPointF& topLeft, const QRectF& clip) override;

 private:
  struct Font {
    PdfFontFile file;
    int resource = 0;  // /F<resource>
  };
  int Reserve();
  void Write(const QByteArray& bytes);
  void WriteObject(int number, const QByteArray& body);
  void WriteStream(int number, QByteArray dictionary, const QByteArray& data);
  Font& FontOf(const QRawFont& raw);
  void Outlines(const QGlyphRun& run, const QPointF& origin);
  void Outline(const QGlyphRun& run, qsizetype glyph, const QPointF& origin);
  // The font that carries unseen text: the first one embedded with a
  // stand-in code for each of the characters given, else the program's,
  // else the first one embedded; nullptr when none can be embedded.
  Font* UnseenTextFont(const QStringList& characters = {});
  void HiddenBlank(const ShapedText& text, const QPointF& topLeft);
  // Over the boxes of characters no font has, those characters unseen.
  void UnseenClusters(const ShapedText& text, const QPointF& topLeft);
  void WriteFont(const Font& font, int type0);

  QIODevice& out_;
  QString title_;
  QString creator_;
  qint64 offset_ = 0;
  bool failed_ = false;
  QList<qint64> offsets_;  // by object number; 0 is the free head
  QList<int> pages_;
  int pageTree_ = 0;
  int resources_ = 0;
  QSizeF pageSize_;
  QByteArray content_;
  std::vector<std::unique_ptr<Font>> fonts_;
  QHash<QByteArray, Font*> fontsByKey_;
  QHash<QRawFont, Font*> fontsByEngine_;
};

}  // namespace platform::report
