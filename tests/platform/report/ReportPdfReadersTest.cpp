// Report PDFs as the common readers see them: Poppler (pdftotext, pdffonts),
// MuPDF and Ghostscript (which read the text through the fonts' ToUnicode
// maps only), pdfminer and qpdf's check; the embedded font subsets drawing
// the source fonts' outlines; texts in scripts no installed font has; the
// preview's printing through the print dialog.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QFile>
#include <QFontDatabase>
#include <QPainterPath>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "platform/report/PdfWriter.h"
#include "platform/report/PainterCanvas.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPages.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TextShaper.h"
#include "platform/ui/Ui.h"
#include "support/PdfCheck.h"

using namespace platform::report;
using pdfcheck::QpdfClean;
using pdfcheck::Tool;

namespace {

ReportTemplate TitlesLayout(const QString& font) {
  ReportTemplate t;
  t.title = QStringLiteral("{title}");
  t.footer = QStringLiteral("จำนวนเพลงทั้งหมด {count} เพลง");
  t.font = font;
  t.sortBy = {QStringLiteral("id")};
  t.columns = {{QStringLiteral("id"), QStringLiteral("รหัส"), 15, Qt::AlignLeft},
               {QStringLiteral("name"), QStringLiteral("ชื่อเพลง"), 85, Qt::AlignLeft}};
  return t;
}

QString WriteTitles(const QTemporaryDir& dir, const QString& file, const QString& font, const QStringList& titles) {
  Report report(TitlesLayout(font));
  report.SetFormula(QStringLiteral("title"), QStringLiteral("รายการเพลง"));
  report.SetFields({QStringLiteral("id"), QStringLiteral("name")});
  for (qsizetype i = 0; i < titles.size(); ++i)
    report.AppendRecord({QStringLiteral("%1").arg(i + 1, 4, 10, QLatin1Char('0')), titles[i]});
  const QString pdf = dir.filePath(file);
  report.WritePdf(pdf);
  return pdf;
}

QString Text(const pdfcheck::Run& run) { return QString::fromUtf8(run.out); }

// The letters of a text, Thai marks set aside: what a reader that knows only
// the glyphs' characters gives back whatever order it finds the marks in
// (sara am counts as the nikhahit and sara aa it is drawn with).
QString Letters(const QString& text) {
  QString letters;
  for (const QChar c : text.normalized(QString::NormalizationForm_KD))
    if (c.category() != QChar::Mark_NonSpacing && !c.isSpace()) letters += c;
  return letters;
}

bool HasReplacementOrPrivateUse(const QString& text) {
  for (const QChar c : text)
    if (c == QChar::ReplacementCharacter || c.category() == QChar::Other_PrivateUse) return true;
  return false;
}

const QStringList kTitles{QStringLiteral("ร้าน"),          QStringLiteral("ลูกทุ่ง"),
                          QStringLiteral("น้ำตา"),         QStringLiteral("fire"),
                          QStringLiteral("ffi"),           QStringLiteral("Napa & Friends (live) back\\slash"),
                          QStringLiteral("ใจกลางความเหงา"), QStringLiteral("ปี่ office")};

bool IsLatin(const QString& title) {
  for (const QChar c : title)
    if (c.script() == QChar::Script_Thai) return false;
  return true;
}

// Every title's text through each reader, in three of the Thai fonts.
TEST(ReportPdf, EveryReaderGivesTheTitlesBack) {
  QTemporaryDir dir;
  for (const char* font : {"Loma", "Garuda", "Norasi"}) {
    SCOPED_TRACE(font);
    const QString pdf = WriteTitles(dir, QStringLiteral("%1.pdf").arg(QLatin1String(font)), QLatin1String(font), kTitles);
    EXPECT_TRUE(QpdfClean(pdf));

    // Poppler: the marked text, every title exactly, on a line of its own.
    const QString poppler = Text(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
    for (const QString& title : kTitles)
      EXPECT_TRUE(poppler.contains(QRegularExpression(QStringLiteral("\\s") + QRegularExpression::escape(title) +
                                                      QStringLiteral("\\s*\\n"))))
          << title.toStdString() << "\n" << poppler.toStdString();

    // MuPDF and Ghostscript read each glyph's characters from the ToUnicode
    // maps: Latin exactly, Thai with its letters, never a stand-in.
    const struct {
      const char* reader;
      pdfcheck::Run run;
    } readers[] = {
        {"mutool", Tool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                   QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), pdf})},
        {"gs", Tool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                           QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-sOutputFile=-"), pdf})},
    };
    for (const auto& r : readers) {
      SCOPED_TRACE(r.reader);
      ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
      const QString text = Text(r.run);
      EXPECT_FALSE(HasReplacementOrPrivateUse(text)) << text.toStdString();
      QStringList lines = text.split(QLatin1Char('\n'));
      for (const QString& title : kTitles) {
        if (IsLatin(title)) {
          EXPECT_TRUE(text.contains(title)) << title.toStdString() << "\n" << text.toStdString();
          continue;
        }
        const bool found = std::any_of(lines.cbegin(), lines.cend(),
                                       [&](const QString& line) { return Letters(line).contains(Letters(title)); });
        EXPECT_TRUE(found) << title.toStdString() << "\n" << text.toStdString();
      }
      EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
        return Letters(line).contains(Letters(QStringLiteral("จำนวนเพลงทั้งหมด 8 เพลง")));
      }));
    }

    // pdfminer reads the file through.
    const pdfcheck::Run miner = Tool(QStringLiteral("pdf2txt"), {pdf});
    EXPECT_EQ(miner.exitCode, 0) << miner.err.toStdString();
    EXPECT_TRUE(Text(miner).contains(QStringLiteral("Napa & Friends (live) back\\slash"))) << Text(miner).toStdString();

    // Every font embedded as a subset under a tagged name, with a ToUnicode map.
    const QString fonts = Text(Tool(QStringLiteral("pdffonts"), {pdf}));
    const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(rows.size(), 2) << fonts.toStdString();  // the plain and the bold font
    for (const QString& row : rows) {
      EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+\\S+\\s+CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes\\s"))
                      .match(row)
                      .hasMatch())
          << row.toStdString();
    }
  }
}

// The font program of every font in the file: each object number of a
// FontFile2 beside the font's name.
QList<std::pair<QString, int>> FontPrograms(const QString& pdf) {
  QFile f(pdf);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString raw = QString::fromLatin1(f.readAll());
  QList<std::pair<QString, int>> programs;
  static const QRegularExpression descriptor(
      QStringLiteral("/FontName /([A-Z]{6}\\+)?([^\\s/]+)[^>]*/FontFile2 (\\d+) 0 R"));
  for (auto it = descriptor.globalMatch(raw); it.hasNext();) {
    const auto m = it.next();
    programs.append({m.captured(2), m.captured(3).toInt()});
  }
  return programs;
}

QList<QPointF> Points(const QPainterPath& path) {
  QList<QPointF> points;
  for (int i = 0; i < path.elementCount(); ++i) points << QPointF(path.elementAt(i));
  return points;
}

// The embedded subsets load as fonts of their own and draw a Thai glyph with
// the source font's outline; they hold far less than the whole font.
TEST(ReportPdf, EmbeddedSubsetsDrawTheSourceFontsOutlines) {
  QTemporaryDir dir;
  const QString pdf = WriteTitles(dir, QStringLiteral("subset.pdf"), QStringLiteral("Loma"), kTitles);
  const QList<std::pair<QString, int>> programs = FontPrograms(pdf);
  ASSERT_EQ(programs.size(), 2);
  for (const auto& [name, object] : programs) {
    SCOPED_TRACE(name.toStdString());
    const pdfcheck::Run stream = Tool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=%1").arg(object),
                                                               QStringLiteral("--filtered-stream-data"), pdf});
    ASSERT_EQ(stream.exitCode, 0) << stream.err.toStdString();
    const QByteArray program = stream.out;
    const QFont font = TextShaper::FontAt(QStringLiteral("Loma"), 10, name.contains(QStringLiteral("Bold")));
    const QRawFont source = QRawFont::fromFont(font);
    ASSERT_TRUE(source.isValid());
    const qreal em = 1000;
    QRawFont whole = source;
    whole.setPixelSize(em);
    const QRawFont subset(program, em, QFont::PreferNoHinting);
    ASSERT_TRUE(subset.isValid());
    // ร is in the titles and the heading; ฮ in no text of the report.
    const QList<quint32> glyphs = whole.glyphIndexesForString(QStringLiteral("รฮ"));
    ASSERT_EQ(glyphs.size(), 2);
    const QList<QPointF> expected = Points(whole.pathForGlyph(glyphs[0]));
    ASSERT_GT(expected.size(), 4);
    EXPECT_EQ(Points(subset.pathForGlyph(glyphs[0])), expected);
    EXPECT_EQ(subset.glyphIndexesForString(QStringLiteral("ร")), glyphs.mid(0, 1));
    EXPECT_GT(whole.pathForGlyph(glyphs[1]).elementCount(), 4);
    EXPECT_EQ(subset.pathForGlyph(glyphs[1]).elementCount(), 0) << "a glyph no text used is in the file";
  }
}

// Titles in scripts no installed font has, and a row of random characters:
// the report is written, and Poppler gives each title back from the text
// layer, whatever the glyphs drawn.
TEST(ReportPdf, TitlesNoFontCoversAreWrittenAndGivenBack) {
  QTemporaryDir dir;
  QString random;
  QRandomGenerator generator(20261213);
  while (random.size() < 60) {
    const char32_t code = generator.bounded(0x20u, 0x30000u);
    const QChar::Category category = QChar::category(code);
    // Letters, digits and symbols of any plane; no controls, no unpaired
    // surrogates, no private use.
    if (category == QChar::Other_Control || category == QChar::Other_Surrogate ||
        category == QChar::Other_PrivateUse || category == QChar::Other_NotAssigned || category == QChar::Other_Format)
      continue;
    random += QString::fromUcs4(&code, 1);
  }
  const QStringList titles{QStringLiteral("ស្រឡាញ់"), QStringLiteral("नमस्ते"), QStringLiteral("ދިވެހި"),
                           QStringLiteral("ร้าน fire"), random};
  const QString pdf = WriteTitles(dir, QStringLiteral("scripts.pdf"), QStringLiteral("Loma"), titles);
  EXPECT_TRUE(QpdfClean(pdf));
  const QString text = Text(Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
  // Poppler's words in the order of their characters (its plain text turns
  // right-to-left runs around, taking them for drawn in visual order).
  QString words = Text(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
  words.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
  words.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
  for (const QString& title : titles.mid(0, 4))
    EXPECT_TRUE(words.contains(QStringLiteral(">") + title + QStringLiteral("</word>")))
        << title.toStdString() << "\n" << words.toStdString();
  // The random row wraps in its cell; its characters come back in order.
  QString letters;
  for (const QChar c : text)
    if (!c.isSpace()) letters += c;
  QString expected;
  for (const QChar c : random)
    if (!c.isSpace()) expected += c;
  EXPECT_TRUE(letters.contains(expected)) << random.toStdString() << "\n" << text.toStdString();
}

// Coordinates that are not numbers or lie far beyond any page are written as
// plain numbers PDF readers take.
TEST(ReportPdf, NumbersBeyondAnyPageAreWrittenAsPlainNumbers) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("numbers.pdf"));
  {
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    PdfWriter writer(file, QStringLiteral("x"), QStringLiteral("Tunora"));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    writer.BeginPage(QSizeF(595, 842));
    writer.Fill(QRectF(nan, 1e300, -1e300, inf), Qt::red);
    writer.Lines({QLineF(-inf, nan, 9.3e18, -9.3e18), QLineF(10, 10, 100.0625, 20)}, nan);
    writer.EndPage();
    ASSERT_TRUE(writer.Finish());
  }
  EXPECT_TRUE(QpdfClean(pdf));
  const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
  ASSERT_EQ(Tool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), pdf, plain})
                .exitCode,
            0);
  QFile f(plain);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString all = QString::fromLatin1(f.readAll());
  const qsizetype start = all.indexOf(QStringLiteral("1 0 0 -1 0 842 cm"));
  ASSERT_GE(start, 0) << all.toStdString();
  const QString content = all.mid(start, all.indexOf(QStringLiteral("endstream"), start) - start);
  EXPECT_TRUE(content.contains(QStringLiteral("100.063 20 l"))) << content.toStdString();
  static const QRegularExpression number(QStringLiteral("^-?\\d{1,10}(\\.\\d{1,3})?$"));
  for (const QString& token : content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
    if (token.front().isLetter()) continue;  // an operator
    EXPECT_TRUE(number.match(token).hasMatch()) << token.toStdString() << " in\n" << content.toStdString();
  }
}

Record Row(int i, const QString& name) {
  return {{QStringLiteral("id"), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))}, {QStringLiteral("name"), name}};
}

// "พิมพ์" asks the print dialog; a PDF file chosen there is our own writer's
// (the pages chosen, Thai text intact); with no printer it says so in Thai.
TEST(ReportPdf, PreviewPrintsThroughThePrintDialog) {
  using platform::ui::Script;
  Script::Enable();
  Script::Reset();
  QTemporaryDir dir;
  Report report(TitlesLayout(QStringLiteral("Loma")));
  report.SetFormula(QStringLiteral("title"), QStringLiteral("เมนูเพลง"));
  QList<Record> rows;
  for (int i = 0; i < 200; ++i) rows << Row(i, QStringLiteral("น้ำตาลูกทุ่ง"));
  report.SetRecords(rows);
  ReportPreview* preview = report.ShowPreview(QStringLiteral("รายงาน"));
  const int pages = preview->PageCount();
  ASSERT_GE(pages, 4);

  // No printer set up: no dialog, a Thai message pointing at the PDF.
  Script::SetPrinters(QStringList{});
  preview->cmdPrint->click();
  ASSERT_EQ(Script::Asked().size(), 1);
  EXPECT_EQ(Script::Asked()[0].kind, QStringLiteral("MsgBox"));
  EXPECT_TRUE(Script::Asked()[0].prompt.contains(QStringLiteral("ยังไม่ได้ตั้งเครื่องพิมพ์")));
  EXPECT_TRUE(Script::Asked()[0].prompt.contains(QStringLiteral("\"บันทึกเป็น PDF\"")));

  // A printer set up: the dialog; printing pages 2 to 3 to a file.
  Script::SetPrinters(QStringList{QStringLiteral("Office")});
  Script::Reset();
  const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
  Script::Answer(pdf + QStringLiteral("|2-3"));
  preview->cmdPrint->click();
  ASSERT_EQ(Script::Asked().size(), 1) << Script::Asked().value(1).prompt.toStdString();
  EXPECT_EQ(Script::Asked()[0].kind, QStringLiteral("Print"));
  EXPECT_TRUE(QpdfClean(pdf));
  const QStringList printed =
      Text(Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 2);
  EXPECT_TRUE(printed[0].contains(QStringLiteral("2 / %1").arg(pages)));
  EXPECT_TRUE(printed[1].contains(QStringLiteral("3 / %1").arg(pages)));
  EXPECT_TRUE(printed[0].contains(QStringLiteral("น้ำตาลูกทุ่ง")));
  EXPECT_TRUE(Text(Tool(QStringLiteral("pdffonts"), {pdf})).contains(QStringLiteral("+Loma")));

  // Cancelled: nothing printed, nothing said.
  Script::Reset();
  QFile::remove(pdf);
  Script::Answer(QStringLiteral("cancel"));
  preview->cmdPrint->click();
  ASSERT_EQ(Script::Asked().size(), 1);
  EXPECT_FALSE(QFile::exists(pdf));

  Script::SetPrinters(std::nullopt);
  preview->close();
}

}  // namespace

namespace {

// The ToUnicode map of a Thai font: the glyphs the font keeps under
// private-use code points (marks moved down or left, letters without their
// descenders) stand for their Thai characters; a compatibility ligature for
// its letters; the missing glyph for nothing.
TEST(ReportPdf, FontCharactersGiveTheThaiFormsTheirLetters) {
  const QRawFont loma = QRawFont::fromFont(TextShaper::FontAt(QStringLiteral("Loma"), 10, false));
  const QRawFont dejavu = QRawFont::fromFont(TextShaper::FontAt(QStringLiteral("DejaVu Sans"), 10, false));
  const struct {
    const QRawFont& font;
    char32_t code;
    const char* letters;
  } cases[] = {
      {loma, 0xF70A, "\u0E48"},  // mai ek moved down
      {loma, 0xF713, "\u0E48"},  // mai ek moved left
      {loma, 0xF710, "\u0E31"},  // mai han-akat moved left
      {loma, 0xF711, "\u0E4D"},  // nikhahit moved left
      {loma, 0xF718, "\u0E38"},  // sara u moved down
      {loma, 0xF70F, "\u0E0D"},  // yo ying without its tail
      {loma, 0xF700, "\u0E10"},  // tho than without its tail
      {loma, 0x0E01, "\u0E01"},
      {dejavu, 0xFB03, "ffi"},
      {dejavu, 0xFB01, "fi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::number(c.code, 16).toStdString());
    const quint32 glyph = c.font.glyphIndexesForString(QString::fromUcs4(&c.code, 1)).value(0);
    ASSERT_NE(glyph, 0u);
    PdfFontFile file(c.font);
    file.Advance(glyph, QStringLiteral("x"));
    file.Advance(0, QStringLiteral("x"));
    const QMap<quint32, QString> characters = file.Characters();
    EXPECT_EQ(characters.value(glyph), QString::fromUtf8(c.letters));
    EXPECT_FALSE(characters.contains(0));
  }
}

}  // namespace

namespace {

// Pixels with ink on them (thin lines come out light grey).
int DarkPixels(const QImage& image) {
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  int dark = 0;
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) dark += line[x] < 250 ? 1 : 0;
  }
  return dark;
}

// A page of the PDF as Poppler draws it at a resolution.
QImage PdfPage(const QString& pdf, qreal dpi) {
  const QString stem = pdf + QStringLiteral("-page");
  Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                    QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                                    QStringLiteral("-l"), QStringLiteral("1"), pdf, stem});
  return QImage(stem + QStringLiteral(".png"));
}

// The ink a Khmer title, and a title of characters beyond the first plane
// that no font has (a font's missing glyph each), adds to its page, beside
// the same page with an empty title: in the preview, the saved PDF and the
// PDF the printer path (Qt's print engine, which CUPS prints) makes, the
// same thin boxes: neither nothing nor solid bars.
TEST(ReportPdf, TitlesNoFontCoversAreTheSameBoxesInThePreviewThePdfAndOnThePrinter) {
  const struct {
    const char* name;
    QString title;
    int boxes;
  } kinds[] = {{"khmer", QStringLiteral("ស្រឡាញ់"), 7}, {"emoji", QStringLiteral("🎤👍🏽"), 3}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QTemporaryDir dir;
    const QString uncovered = kind.title;
    const int characters = kind.boxes;
    struct Ink {
      int preview = 0, pdf = 0, printed = 0;
    } ink[2];
    qreal boxSide = 0;  // pixels
    for (int withTitle = 0; withTitle < 2; ++withTitle) {
      const QString title = withTitle ? uncovered : QString();
      Report report(TitlesLayout(QStringLiteral("Loma")));
      report.SetFormula(QStringLiteral("title"), QStringLiteral("รายการเพลง"));
      report.SetFields({QStringLiteral("id"), QStringLiteral("name")});
      report.AppendRecord({QStringLiteral("0001"), title});
      ReportPreview* preview = report.ShowPreview(QStringLiteral("รายงาน"));
      ReportPageView* page = nullptr;
      for (QWidget* child : preview->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<ReportPageView*>(child)) page = view;
      ASSERT_NE(page, nullptr);
      const QImage shown = page->grab().toImage();
      const qreal dpi = page->PixelsPerPoint() * 72;
      boxSide =
          TextShaper::LineHeight(TextShaper::FontAt(QStringLiteral("Loma"), 10, false)) * page->PixelsPerPoint() / 2;
      if (withTitle && !qEnvironmentVariable("TUNORA_SCREENSHOT_DIR").isEmpty())
        shown.save(QDir(qEnvironmentVariable("TUNORA_SCREENSHOT_DIR"))
                       .filePath(QStringLiteral("report-%1-preview.png").arg(QLatin1String(kind.name))));
      preview->close();
      ink[withTitle].preview = DarkPixels(shown);

      const QString pdf = dir.filePath(QStringLiteral("saved%1.pdf").arg(withTitle));
      report.WritePdf(pdf);
      const QImage saved = PdfPage(pdf, dpi);
      ASSERT_FALSE(saved.isNull());
      if (withTitle && !qEnvironmentVariable("TUNORA_SCREENSHOT_DIR").isEmpty())
        saved.save(QDir(qEnvironmentVariable("TUNORA_SCREENSHOT_DIR"))
                       .filePath(QStringLiteral("report-%1-pdf.png").arg(QLatin1String(kind.name))));
      ink[withTitle].pdf = DarkPixels(saved);

      // A printer's job: the report drawn through QPainter on Qt's print
      // engine (a PDF that CUPS prints), kept in a file in place of the
      // spooler. Without a print engine for printers here, the same pages
      // drawn as Report::Print draws them on Qt's PDF engine.
      const QString job = dir.filePath(QStringLiteral("job%1.prn").arg(withTitle));
      QPrinter printer(QPrinter::HighResolution);
      printer.setOutputFileName(job);
      if (printer.outputFormat() == QPrinter::NativeFormat) {
        report.Print(printer);
      } else {
        QPdfWriter writer(job);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        ReportPages pages(report, QPageSize(QPageSize::A4).sizePoints(), ReportPages::Margins());
        QPainter painter(&writer);
        PainterCanvas canvas(painter, writer.resolution() / 72.0);
        pages.Paint(0, canvas);
      }
      const QImage printed = PdfPage(job, dpi);
      ASSERT_FALSE(printed.isNull());
      ink[withTitle].printed = DarkPixels(printed);
    }
    const int solid = int(characters * boxSide * boxSide);
    const struct {
      const char* where;
      int added;
    } added[] = {{"preview", ink[1].preview - ink[0].preview},
                 {"pdf", ink[1].pdf - ink[0].pdf},
                 {"printer", ink[1].printed - ink[0].printed}};
    for (const auto& a : added) {
      SCOPED_TRACE(a.where);
      EXPECT_GT(a.added, characters * boxSide) << "boxes drawn";
      EXPECT_LT(a.added, solid / 2) << "boxes, not bars";
    }
    // The same boxes: the preview's ink within a fifth of the PDF's.
    EXPECT_NEAR(added[0].added, added[1].added, added[1].added / 5);
    EXPECT_NEAR(added[2].added, added[1].added, added[1].added / 5);
  }
}

// MuPDF, Ghostscript and pdfminer read only the fonts' ToUnicode maps:
// titles in scripts no installed font has, an emoji among them and one
// beside Thai, and characters beyond the first plane that no font has
// (alone, with a skin tone, joined into a family), come back from them and
// from Poppler, their characters in order (Ghostscript takes no character
// beyond the first plane from a map, a font's or ours: it gives the rest).
TEST(ReportPdf, ReadersOfTheToUnicodeMapsGiveBackTitlesNoFontCovers) {
  QTemporaryDir dir;
  const QString emoji = QStringLiteral("😀");
  const QStringList titles{QStringLiteral("ស្រឡាញ់"), emoji, QStringLiteral("नमस्ते"), QStringLiteral("ร้าน ស្រឡាញ់"),
                           QStringLiteral("🎤"), QStringLiteral("เพลง 👍🏽"), QStringLiteral("👨‍👩‍👧")};
  const QString pdf = WriteTitles(dir, QStringLiteral("unicode.pdf"), QStringLiteral("Loma"), titles);
  EXPECT_TRUE(QpdfClean(pdf));
  const struct {
    const char* reader;
    pdfcheck::Run run;
  } readers[] = {
      {"pdftotext", Tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})},
      {"mutool", Tool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                 QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), pdf})},
      {"gs", Tool(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                         QStringLiteral("-sDEVICE=txtwrite"), QStringLiteral("-sOutputFile=-"), pdf})},
      {"pdfminer", Tool(QStringLiteral("pdf2txt"), {pdf})},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    // The letters in order, whatever lines and blanks the reader puts between.
    QString letters;
    for (const QChar c : Text(r.run))
      if (!c.isSpace()) letters += c;
    EXPECT_FALSE(letters.contains(QChar(0))) << Text(r.run).toStdString();
    const bool firstPlaneOnly = QByteArray(r.reader) == "gs";
    for (const QString& title : titles) {
      // The title's characters, or for Ghostscript each piece of them
      // between characters beyond the first plane.
      QStringList expected{QString()};
      for (const char32_t c : title.toUcs4()) {
        if (firstPlaneOnly && c > 0xFFFF)
          expected << QString();
        else if (!QChar::isSpace(c))
          expected.last() += QString::fromUcs4(&c, 1);
      }
      for (const QString& piece : expected)
        EXPECT_TRUE(letters.contains(piece)) << title.toStdString() << "\n" << Text(r.run).toStdString();
    }
  }
}

}  // namespace

namespace {

// A TrueType font of 65,535 empty glyphs (the most two-byte codes can
// name), its character map giving " " to "z": no code is left past its
// glyphs for the stand-ins of characters no font has.
QByteArray FontOfEveryGlyph(const QString& family) {
  constexpr int kGlyphs = 65535;
  const auto u16 = [](QByteArray& b, int v) {
    b.append(char((v >> 8) & 0xFF));
    b.append(char(v & 0xFF));
  };
  const auto u32 = [&](QByteArray& b, quint32 v) {
    u16(b, int(v >> 16));
    u16(b, int(v & 0xFFFF));
  };
  QByteArray head;
  u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
  u16(head, 0x000B), u16(head, 1000);
  head.append(16, '\0');  // created, modified
  u16(head, 0), u16(head, -200), u16(head, 1000), u16(head, 800), u16(head, 0), u16(head, 8), u16(head, 2);
  u16(head, 0), u16(head, 0);  // short offsets, glyph data format
  QByteArray hhea;
  u32(hhea, 0x00010000), u16(hhea, 800), u16(hhea, -200), u16(hhea, 0), u16(hhea, 600);
  for (int i = 0; i < 3; ++i) u16(hhea, 0);
  u16(hhea, 600), u16(hhea, 1), u16(hhea, 0), u16(hhea, 0);
  for (int i = 0; i < 5; ++i) u16(hhea, 0);
  u16(hhea, 1);  // one advance for every glyph
  QByteArray maxp;
  u32(maxp, 0x00010000), u16(maxp, kGlyphs);
  for (int i = 0; i < 13; ++i) u16(maxp, i == 4 ? 2 : 0);
  QByteArray hmtx;
  u16(hmtx, 600), u16(hmtx, 0);
  hmtx.append(QByteArray((kGlyphs - 1) * 2, '\0'));
  const QByteArray loca((kGlyphs + 1) * 2, '\0');  // every glyph empty
  const QByteArray glyf(4, '\0');
  QByteArray cmap;  // format 4: " " to "z" as glyphs 1 to 91
  u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
  u16(cmap, 4), u16(cmap, 32), u16(cmap, 0), u16(cmap, 4), u16(cmap, 4), u16(cmap, 1), u16(cmap, 0);
  u16(cmap, 0x7A), u16(cmap, 0xFFFF), u16(cmap, 0), u16(cmap, 0x20), u16(cmap, 0xFFFF);
  u16(cmap, (1 - 0x20) & 0xFFFF), u16(cmap, 1), u16(cmap, 0), u16(cmap, 0);
  QByteArray name;
  const QString postScript = QString(family).remove(QLatin1Char(' '));
  const QList<std::pair<int, QString>> names{{1, family}, {2, QStringLiteral("Regular")}, {4, family}, {6, postScript}};
  QByteArray strings;
  u16(name, 0), u16(name, int(names.size())), u16(name, 6 + 12 * int(names.size()));
  for (const auto& [id, text] : names) {
    u16(name, 3), u16(name, 1), u16(name, 0x409), u16(name, id), u16(name, int(text.size() * 2)),
        u16(name, int(strings.size()));
    for (const QChar c : text) u16(strings, c.unicode());
  }
  name += strings;
  QByteArray post;
  u32(post, 0x00030000), u32(post, 0), u16(post, -100), u16(post, 50);
  post.append(20, '\0');
  const QList<std::pair<const char*, QByteArray>> tables{{"cmap", cmap}, {"glyf", glyf}, {"head", head},
                                                         {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca},
                                                         {"maxp", maxp}, {"name", name}, {"post", post}};
  QByteArray file;
  u32(file, 0x00010000), u16(file, int(tables.size())), u16(file, 128), u16(file, 3), u16(file, 16 * 9 - 128);
  quint32 offset = 12 + 16 * quint32(tables.size());
  QByteArray data;
  for (const auto& [tag, table] : tables) {
    quint32 sum = 0;
    QByteArray padded = table;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    for (qsizetype i = 0; i < padded.size(); i += 4)
      sum += (quint32(quint8(padded[i])) << 24) | (quint32(quint8(padded[i + 1])) << 16) |
             (quint32(quint8(padded[i + 2])) << 8) | quint32(quint8(padded[i + 3]));
    file.append(tag, 4);
    u32(file, sum), u32(file, offset + quint32(data.size())), u32(file, quint32(table.size()));
    data += padded;
  }
  return file + data;
}

}  // namespace

// Characters no font has in a text whose font has 65,535 glyphs: that font
// has no code left for them, so their stand-ins go to a font with room, and
// the readers of the ToUnicode maps give back each of them, not the first
// one for all.
TEST(ReportPdf, CharactersNoFontHasBesideAFontOfEveryGlyphAreGivenBack) {
  const QString family = QStringLiteral("Tunora Every Glyph");
  const int id = QFontDatabase::addApplicationFontFromData(FontOfEveryGlyph(family));
  ASSERT_GE(id, 0) << "the font was refused";
  ASSERT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(family));
  TextShaper shaper;
  const QString khmer = QStringLiteral("ស្រឡាញ់");
  const ShapedText& shaped = shaper.Shape(QStringLiteral("Song ") + khmer, TextShaper::FontAt(family, 12, false),
                                          400, Qt::AlignLeft);
  bool wide = false;
  for (const QGlyphRun& run : shaped.runs) {
    const QByteArray maxp = run.rawFont().fontTable("maxp");
    wide = wide || (maxp.size() >= 6 && quint8(maxp[4]) == 0xFF && quint8(maxp[5]) == 0xFF);
  }
  ASSERT_TRUE(wide) << "the Latin letters were drawn in the font of 65,535 glyphs";
  ASSERT_FALSE(shaped.uncovered.isEmpty());

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("every-glyph.pdf"));
  {
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    PdfWriter writer(out, QStringLiteral("every glyph"), QStringLiteral("test"));
    writer.BeginPage(QSizeF(595, 842));
    writer.Text(shaped, QPointF(50, 50), QRectF(0, 0, 595, 842));
    writer.EndPage();
    ASSERT_TRUE(writer.Finish());
  }
  EXPECT_TRUE(QpdfClean(pdf));
  const struct {
    const char* reader;
    pdfcheck::Run run;
  } readers[] = {
      {"mutool", Tool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                 QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("-"), pdf})},
      {"pdfminer", Tool(QStringLiteral("pdf2txt"), {pdf})},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    ASSERT_EQ(r.run.exitCode, 0) << r.run.err.toStdString();
    QString letters;
    for (const QChar c : Text(r.run))
      if (!c.isSpace()) letters += c;
    EXPECT_TRUE(letters.contains(khmer)) << Text(r.run).toStdString();
  }
}
