/*
 * Tests the report layer: a template saved as JSON and loaded back, records ordered by group and
 * then by a Thai sort key, and reports rendered to PDF, sent to a QPrinter and shown in a preview
 * window. The helpers above the tests build a song-list template and song records, and turn a
 * thrown BasicError into its number so tests can compare error codes. The PDF checks run the
 * external pdftotext tool and a qpdf-based check. When a screenshot directory is named in the
 * environment, pdftoppm also saves page images there.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/basic/BasicError.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Ui.h"
#include "support/PdfCheck.h"

using namespace platform::report;

namespace {

// The template that most tests share. The title is a {title} placeholder filled by SetFormula, and
// the footer's {count} is expected to become the record count, so three records give
// "จำนวนเพลงทั้งหมด 3 เพลง". Records are grouped by album and sorted by song name, and the three
// column widths add up to 100.
ReportTemplate SongsByTitle() {
  ReportTemplate t;
  t.title = QStringLiteral("{title}");
  t.subtitle = QStringLiteral("รายงานแบบที่ 2 จัดเรียงจากชื่อเพลง");
  t.footer = QStringLiteral("จำนวนเพลงทั้งหมด {count} เพลง");
  t.sortBy = {QStringLiteral("name")};
  t.groupBy = QStringLiteral("NameAlbum");
  t.columns = {{QStringLiteral("id"), QStringLiteral("รหัส"), 15, Qt::AlignLeft},
               {QStringLiteral("name"), QStringLiteral("ชื่อเพลง"), 45, Qt::AlignLeft},
               {QStringLiteral("namesong"), QStringLiteral("ศิลปิน"), 40, Qt::AlignLeft}};
  return t;
}

// Builds one record under the field names that the template's columns, sort key and group key
// refer to, so a record made here can be used with SongsByTitle.
Record Song(const char* id, const char* name, const char* artist, const char* album) {
  return {{"id", QString::fromUtf8(id)},
          {"name", QString::fromUtf8(name)},
          {"namesong", QString::fromUtf8(artist)},
          {"NameAlbum", QString::fromUtf8(album)}};
}

// Returns the number of a BasicError thrown by the call, or 0 when nothing is thrown. Any other
// exception type passes through to the test.
long ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const platform::BasicError& e) {
    return e.number();
  }
  return 0;
}

TEST(ReportTemplateFile, RoundTripsAndRefusesWhatIsNoTemplate) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("menuMusic2.rpt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(TemplateJson(SongsByTitle()));
  f.close();
  const ReportTemplate loaded = LoadTemplate(path);
  EXPECT_EQ(loaded.subtitle, SongsByTitle().subtitle);
  EXPECT_EQ(loaded.groupBy, QStringLiteral("NameAlbum"));
  ASSERT_EQ(loaded.columns.size(), 3);
  EXPECT_EQ(loaded.columns[1].caption, QStringLiteral("ชื่อเพลง"));
  EXPECT_EQ(loaded.columns[1].width, 45);

  // A file that does not exist must fail with FileNotFound and not return an empty template.
  EXPECT_EQ(ErrorOf([&] { LoadTemplate(dir.filePath(QStringLiteral("none.rpt"))); }), platform::err::FileNotFound);
  QFile crystal(dir.filePath(QStringLiteral("old.rpt")));
  ASSERT_TRUE(crystal.open(QIODevice::WriteOnly));
  crystal.write("\xD0\xCF\x11\xE0 binary Crystal template");
  crystal.close();
  // A file that exists but is binary and not JSON must fail with InvalidPropertyValue, which keeps
  // it apart from the missing-file case.
  EXPECT_EQ(ErrorOf([&] { LoadTemplate(crystal.fileName()); }), platform::err::InvalidPropertyValue);
}

TEST(Report, RecordsSortedInThaiOrderAndGrouped) {
  Report report(SongsByTitle());
  report.SetFormula(QStringLiteral("title"), QStringLiteral("เมนูเพลงร้าน ก"));
  report.SetRecords({Song("0003", "ฝนตกไหม", "ทรี แมน ดาวน์", "อัลบั้ม 2"),
                     Song("0001", "ใจกลางความเหงา", "ก้อง", "อัลบั้ม 1"),
                     Song("0002", "คิดถึงเธอทุกที", "เบิร์ด", "อัลบั้ม 1")});
  // The input is given out of order (0003, 0001, 0002). Album 1 comes before album 2, and within
  // album 1 คิดถึง starts with ค while ใจ sorts by จ, so the expected order is 0002, 0001, 0003.
  const QList<Record> sorted = report.SortedRecords();
  ASSERT_EQ(sorted.size(), 3);
  // Group first, then title in Thai order (the leading vowel of ใจ does not count first).
  EXPECT_EQ(sorted[0].value("id"), QStringLiteral("0002"));
  EXPECT_EQ(sorted[1].value("id"), QStringLiteral("0001"));
  EXPECT_EQ(sorted[2].value("id"), QStringLiteral("0003"));
}

// The text of a PDF as pdftotext gives it, page after page.
QString PdfText(const QString& pdf, const QStringList& options = {}) {
  QProcess p;
  // The "-" argument makes pdftotext write to standard output. If the tool takes longer than 60
  // seconds to finish, the result is an empty string, so the checks that follow fail instead of
  // hanging.
  p.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
  if (!p.waitForFinished(60000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(Report, PdfGivesBackTheTitleHeadingsRowsAndFooterInOrder) {
  QTemporaryDir dir;
  Report report(SongsByTitle());
  report.SetFormula(QStringLiteral("title"), QStringLiteral("เมนูเพลงร้าน ก"));
  report.SetRecords({Song("0003", "ฝนตกไหม", "ทรี แมน ดาวน์", "อัลบั้ม 2"),
                     Song("0001", "ใจกลางความเหงา", "ก้อง", "อัลบั้ม 1"),
                     Song("0002", "คิดถึงเธอทุกที", "เบิร์ด", "อัลบั้ม 1")});
  const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
  report.WritePdf(pdf);
  EXPECT_TRUE(pdfcheck::QpdfClean(pdf));
  const QString text = PdfText(pdf, {QStringLiteral("-layout")});  // a row to a line
  EXPECT_TRUE(text.trimmed().startsWith(QStringLiteral("เมนูเพลงร้าน ก"))) << text.toStdString();
  QStringList inOrder{QStringLiteral("เมนูเพลงร้าน ก"), QStringLiteral("รายงานแบบที่ 2 จัดเรียงจากชื่อเพลง"),
                      QStringLiteral("รหัส"), QStringLiteral("ชื่อเพลง"), QStringLiteral("ศิลปิน"),
                      QStringLiteral("อัลบั้ม 1"), QStringLiteral("0002"), QStringLiteral("คิดถึงเธอทุกที"),
                      QStringLiteral("เบิร์ด"), QStringLiteral("0001"), QStringLiteral("ใจกลางความเหงา"),
                      QStringLiteral("ก้อง"), QStringLiteral("อัลบั้ม 2"), QStringLiteral("0003"),
                      QStringLiteral("ฝนตกไหม"), QStringLiteral("ทรี แมน ดาวน์"),
                      QStringLiteral("จำนวนเพลงทั้งหมด 3 เพลง"), QStringLiteral("1 / 1")};
  // Each expected piece is looked up only after the end of the previous match. This proves their
  // order on the page, not just that they appear: title, subtitle, headings, album 1 rows, album 2
  // rows, footer and then page number.
  qsizetype at = 0;
  for (const QString& part : inOrder) {
    const qsizetype found = text.indexOf(part, at);
    EXPECT_GE(found, 0) << part.toStdString() << " after " << at << " in\n" << text.toStdString();
    // When a piece is missing, the position is left unchanged, so one failure does not hide
    // whether the pieces after it are in order.
    if (found >= 0) at = found + part.size();
  }

  // What the first page looks like.
  const QString shots = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  // Optional: saves page 1 as a PNG at 100 dpi for visual inspection. Its result is not checked.
  if (!shots.isEmpty()) {
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                              QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), pdf, QDir(shots).filePath(QStringLiteral("report-page"))});
    render.waitForFinished(60000);
  }
}

// Thai marks over a consonant, sara am and Latin letters that fonts join
// come back from the PDF's text exactly as they were given.
TEST(Report, PdfTextGivesBackThaiMarksSaraAmAndLigaturesExactly) {
  QTemporaryDir dir;
  const QStringList titles{QStringLiteral("ร้าน"), QStringLiteral("ลูกทุ่ง"), QStringLiteral("น้ำตา"),
                           QStringLiteral("fire"), QStringLiteral("ฝนตกไหมทางนั้น"), QStringLiteral("ปี่ office")};
  // The same text is rendered with each of three Thai fonts, because mark placement and ligatures
  // depend on the font.
  for (const char* font : {"Loma", "Garuda", "Norasi"}) {
    SCOPED_TRACE(font);
    ReportTemplate layout = SongsByTitle();
    layout.font = QString::fromLatin1(font);
    Report report(layout);
    report.SetFormula(QStringLiteral("title"), QStringLiteral("ร้าน น้ำตา ลูกทุ่ง fire"));
    QList<Record> records;
    // The artist column gets the next title, and the last record wraps around to the first title,
    // so every title appears once in each of the two text columns.
    for (int i = 0; i < titles.size(); ++i)
      records << Record{{"id", QString::number(i)}, {"name", titles[i]}, {"namesong", titles[(i + 1) % titles.size()]},
                        {"NameAlbum", QStringLiteral("อัลบั้ม")}};
    report.SetRecords(records);
    const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(font)));
    report.WritePdf(pdf);
    EXPECT_TRUE(pdfcheck::QpdfClean(pdf));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("ร้าน น้ำตา ลูกทุ่ง fire"))) << text.toStdString();
    for (const QString& title : titles) {
      // Every title stands whole on a line of its row.
      EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("(^|\\s)") + QRegularExpression::escape(title) +
                                                   QStringLiteral("(\\s|$)"))))
          << title.toStdString() << "\n" << text.toStdString();
    }
    // Characters in the Unicode private use area or the Latin ligature presentation forms (such as
    // U+FB01 for "fi") in the extracted text would mean glyphs were mapped back to code points
    // wrongly.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{F700}-\\x{F8FF}\\x{FB00}-\\x{FB06}]"))));
    // U+0E4D U+0E32 is the two-character decomposition of sara am. The text must keep the single
    // character U+0E33 exactly as it was given.
    EXPECT_FALSE(text.contains(QStringLiteral("\u0E4D\u0E32"))) << "sara am split in two";
  }

  // A title too long for its column wraps in its cell and still comes back whole.
  // (The artist column is set flush right here.)
  ReportTemplate flushRight = SongsByTitle();
  flushRight.columns[2].align = Qt::AlignRight;
  Report wrapped(flushRight);
  const QString longTitle = QStringLiteral("น้ำตาลูกทุ่งร้านเหล้าฝนตกไหมทางนั้น คิดถึงเธอทุกทีที่ฟ้ามืด fire office ปี่แคน");
  // Song takes UTF-8 C strings, so the QString is converted back to UTF-8 here.
  wrapped.SetRecords({Song("0001", longTitle.toUtf8().constData(), "ศิลปินลูกทุ่ง", "อัลบั้ม"),
                      Song("0002", "สั้น", "ก้อง", "อัลบั้ม")});
  const QString pdf = dir.filePath(QStringLiteral("wrapped.pdf"));
  wrapped.WritePdf(pdf);
  EXPECT_TRUE(pdfcheck::QpdfClean(pdf));
  EXPECT_TRUE(PdfText(pdf).contains(longTitle)) << PdfText(pdf).toStdString();
  // The flush right artist ends at the cell's right edge: the page's width
  // less the 12 mm margin and the cell's padding.
  const QRegularExpressionMatch word = QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>ก้อง<"))
                                           .match(PdfText(pdf, {QStringLiteral("-bbox")}));
  ASSERT_TRUE(word.hasMatch());
  // A4 is 595.28 points wide, and 12 mm is 34.02 points at 72 points per inch. The expected right
  // edge of ก้อง is therefore 595.28 − 34.02 − 3 = 558.26, with 3 points of cell padding and 2
  // points of tolerance.
  EXPECT_NEAR(word.captured(1).toDouble(), 595.28 - 34.02 - 3, 2.0);
  const QString shots = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"),
                                                   QStringLiteral("-singlefile"), pdf,
                                                   QDir(shots).filePath(QStringLiteral("report-wrapped"))});
  }
}

// Counts page objects by looking for "/Type /Page" followed by a newline, space, ">" or "/". This
// leaves out "/Type /Pages", whose next character is "s".
int PdfPages(const QByteArray& pdf) {
  return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
             pdf.count("/Type /Page/"));
}

TEST(Report, PdfHasEveryPage) {
  QTemporaryDir dir;
  QList<Record> many;
  // 300 one-line records are enough to run over several A4 pages.
  for (int i = 0; i < 300; ++i) many << Song(QByteArray::number(i).constData(), "เพลง", "ศิลปิน", "อัลบั้ม");
  Report report(SongsByTitle());
  report.SetRecords(many);
  const QString pdf = dir.filePath(QStringLiteral("เมนู.pdf"));
  report.WritePdf(pdf);
  EXPECT_TRUE(pdfcheck::QpdfClean(pdf));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(PdfPages(bytes), 3);
  // Every page after the first begins with the heading row again.
  const QStringList pages = PdfText(pdf, {QStringLiteral("-layout")}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_GT(pages.size(), 3);
  // Starts at index 1 because the first page begins with the title, not the heading row.
  for (qsizetype p = 1; p < pages.size(); ++p)
    EXPECT_TRUE(pages[p].trimmed().startsWith(QStringLiteral("รหัส"))) << pages[p].left(80).toStdString();
  EXPECT_TRUE(pages.last().contains(QStringLiteral("จำนวนเพลงทั้งหมด 300 เพลง")));
  const QString shots = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                                                   QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                   QStringLiteral("2"), pdf, QDir(shots).filePath(QStringLiteral("report-page2"))});
  }

  // Writing into a directory that does not exist must raise PathNotFound.
  EXPECT_EQ(ErrorOf([&] { report.WritePdf(dir.filePath(QStringLiteral("missing/x.pdf"))); }),
            platform::err::PathNotFound);

  // A printer that prints into a file gets the same pages from our writer.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
  report.Print(printer);
  EXPECT_TRUE(pdfcheck::QpdfClean(printer.outputFileName()));
  QFile printed(printer.outputFileName());
  ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
  // The printer's PDF is compared with the page count of the file written by WritePdf, so both
  // output paths must split the records into the same pages.
  EXPECT_EQ(PdfPages(printed.readAll()), pages.size());
}

TEST(Report, PrinterAndPreview) {
  Report report(SongsByTitle());
  report.SetRecords({Song("0001", "ใจกลางความเหงา", "ก้อง", "อัลบั้ม 1")});
  if (QPrinterInfo::defaultPrinter().isNull()) {
    // The expected number is only checked when the machine has no default printer. With a printer
    // present, Print is not called here.
    EXPECT_EQ(ErrorOf([&] { report.Print(); }), 482);  // no printer: the failure is reported
  }
  ReportPreview* preview = report.ShowPreview(QStringLiteral("รายงานแบบที่ 2  [ Sorvane Tunora 1.011 ]"));
  ASSERT_NE(preview, nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_FALSE(preview->isModal());
  EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("รายงานแบบที่ 2  [ Sorvane Tunora 1.011 ]"));
  // A QPointer becomes null when its object is destroyed, which lets the test see that closing the
  // preview deletes it.
  QPointer<ReportPreview> watch(preview);
  preview->close();
  // qWait runs the event loop, so a deletion queued when the window closes can take place before
  // the check.
  QTest::qWait(50);
  EXPECT_TRUE(watch.isNull());  // closing releases it
}

// The preview draws the page it shows, not the others; its buttons turn the
// pages and save the same report as a PDF.
TEST(Report, PreviewDrawsThePageShownAndSavesThePdf) {
  // The UI script state is enabled and reset so that the file dialog opened by the save button
  // takes the answer set below and records what was asked.
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  QTemporaryDir dir;
  QList<Record> many;
  for (int i = 0; i < 300; ++i)
    many << Song(QByteArray::number(1000 + i).constData(), i == 299 ? "น้ำตาลูกทุ่ง" : "เพลง", "ศิลปิน", "อัลบั้ม");
  Report report(SongsByTitle());
  report.SetRecords(many);
  ReportPreview* preview = report.ShowPreview(QStringLiteral("รายงาน"));
  // grab forces a paint, so PagesDrawn reflects what the preview rendered for display.
  preview->grab();
  const int pages = preview->PageCount();
  ASSERT_GT(pages, 3);
  EXPECT_EQ(preview->lblPages->text(), QStringLiteral("/ %1").arg(pages));
  EXPECT_EQ(preview->CurrentPage(), 0);
  const int drawn = preview->PagesDrawn();
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 2);  // the first page only, not every page
  EXPECT_FALSE(preview->cmdPrevious->isEnabled());

  preview->cmdNext->click();
  EXPECT_EQ(preview->CurrentPage(), 1);
  EXPECT_EQ(preview->txtPage->value(), 2);
  preview->cmdLast->click();
  EXPECT_EQ(preview->CurrentPage(), pages - 1);
  EXPECT_FALSE(preview->cmdNext->isEnabled());
  preview->grab();
  // Jumping to the last page and painting again must draw more pages than before, which shows
  // pages are drawn on demand.
  EXPECT_GT(preview->PagesDrawn(), drawn);
  // The page spin box counts from 1 while CurrentPage counts from 0, so value 3 means index 2.
  preview->txtPage->setValue(3);
  EXPECT_EQ(preview->CurrentPage(), 2);
  const qreal zoom = preview->Zoom();
  preview->cmdZoomIn->click();
  EXPECT_GT(preview->Zoom(), zoom);

  const QString screenshots = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!screenshots.isEmpty()) preview->grab().save(QDir(screenshots).filePath(QStringLiteral("report-preview.png")));

  const QString pdf = dir.filePath(QStringLiteral("saved.pdf"));
  // Queues the path that the save dialog will return, so clicking the save button writes there
  // without any user input.
  platform::ui::Script::Answer(pdf);
  preview->cmdSavePdf->click();
  ASSERT_EQ(platform::ui::Script::Asked().size(), 1);
  EXPECT_EQ(platform::ui::Script::Asked()[0].kind, QStringLiteral("Save"));
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("น้ำตาลูกทุ่ง"))) << text.left(400).toStdString();
  // The page footer reads "N / N" only on the last page, so finding it shows the saved file holds
  // every page.
  EXPECT_TRUE(text.contains(QStringLiteral("%1 / %1").arg(pages)));

  EXPECT_TRUE(pdfcheck::QpdfClean(pdf));
  preview->close();
  QTest::qWait(20);
}

}  // namespace
