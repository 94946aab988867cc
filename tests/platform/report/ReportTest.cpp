#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "platform/basic/BasicError.h"
#include "platform/report/Report.h"

using namespace platform::report;

namespace {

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

Record Song(const char* id, const char* name, const char* artist, const char* album) {
  return {{"id", QString::fromUtf8(id)},
          {"name", QString::fromUtf8(name)},
          {"namesong", QString::fromUtf8(artist)},
          {"NameAlbum", QString::fromUtf8(album)}};
}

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

  EXPECT_EQ(ErrorOf([&] { LoadTemplate(dir.filePath(QStringLiteral("none.rpt"))); }), platform::err::FileNotFound);
  QFile crystal(dir.filePath(QStringLiteral("old.rpt")));
  ASSERT_TRUE(crystal.open(QIODevice::WriteOnly));
  crystal.write("\xD0\xCF\x11\xE0 binary Crystal template");
  crystal.close();
  EXPECT_EQ(ErrorOf([&] { LoadTemplate(crystal.fileName()); }), platform::err::InvalidPropertyValue);
}

TEST(Report, RecordsSortedInThaiOrderGroupedAndTitled) {
  Report report(SongsByTitle());
  report.SetFormula(QStringLiteral("title"), QStringLiteral("เมนูเพลงร้าน ก"));
  report.SetRecords({Song("0003", "ฝนตกไหม", "ทรี แมน ดาวน์", "อัลบั้ม 2"),
                     Song("0001", "ใจกลางความเหงา", "ก้อง", "อัลบั้ม 1"),
                     Song("0002", "คิดถึงเธอทุกที", "เบิร์ด", "อัลบั้ม 1")});
  const QList<Record> sorted = report.SortedRecords();
  ASSERT_EQ(sorted.size(), 3);
  // Group first, then title in Thai order (the leading vowel of ใจ does not count first).
  EXPECT_EQ(sorted[0].value("id"), QStringLiteral("0002"));
  EXPECT_EQ(sorted[1].value("id"), QStringLiteral("0001"));
  EXPECT_EQ(sorted[2].value("id"), QStringLiteral("0003"));

  const QString text = report.Document()->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("เมนูเพลงร้าน ก"))) << text.toStdString();
  EXPECT_LT(text.indexOf(QStringLiteral("อัลบั้ม 1")), text.indexOf(QStringLiteral("คิดถึงเธอทุกที")));
  EXPECT_LT(text.indexOf(QStringLiteral("ใจกลางความเหงา")), text.indexOf(QStringLiteral("อัลบั้ม 2")));
  EXPECT_TRUE(text.contains(QStringLiteral("จำนวนเพลงทั้งหมด 3 เพลง")));

  // What the first page looks like.
  const QString shots = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!shots.isEmpty()) {
    auto doc = report.Document();
    doc->setTextWidth(600);
    QImage page(600, int(doc->size().height()) + 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    doc->drawContents(&p);
    p.end();
    page.save(QDir(shots).filePath(QStringLiteral("report-page.png")));
  }
}

int PdfPages(const QByteArray& pdf) {
  return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page>") +
             pdf.count("/Type /Page/"));
}

TEST(Report, PdfHasEveryPage) {
  QTemporaryDir dir;
  QList<Record> many;
  for (int i = 0; i < 300; ++i) many << Song(QByteArray::number(i).constData(), "เพลง", "ศิลปิน", "อัลบั้ม");
  Report report(SongsByTitle());
  report.SetRecords(many);
  const QString pdf = dir.filePath(QStringLiteral("เมนู.pdf"));
  report.WritePdf(pdf);
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(PdfPages(bytes), 3);

  EXPECT_EQ(ErrorOf([&] { report.WritePdf(dir.filePath(QStringLiteral("missing/x.pdf"))); }),
            platform::err::PathNotFound);
}

TEST(Report, PrinterAndPreview) {
  Report report(SongsByTitle());
  report.SetRecords({Song("0001", "ใจกลางความเหงา", "ก้อง", "อัลบั้ม 1")});
  if (QPrinterInfo::defaultPrinter().isNull()) {
    EXPECT_EQ(ErrorOf([&] { report.Print(); }), 482);  // no printer: the failure is reported
  }
  QPrintPreviewDialog* preview = report.ShowPreview(QStringLiteral("รายงานแบบที่ 2  [ Sorvane Tunora 1.011 ]"));
  ASSERT_NE(preview, nullptr);
  QTest::qWait(50);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_FALSE(preview->isModal());
  EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(preview->windowTitle(), QStringLiteral("รายงานแบบที่ 2  [ Sorvane Tunora 1.011 ]"));
  QPointer<QPrintPreviewDialog> watch(preview);
  preview->close();
  QTest::qWait(50);
  EXPECT_TRUE(watch.isNull());  // closing releases it
}

}  // namespace
