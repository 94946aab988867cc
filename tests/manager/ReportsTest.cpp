// The library reports from the reports panel: headings, filter lists, the
// rows and their order per kind, the heading and filters as plain bound text,
// PDFs whose text gives back the Thai heading and titles exactly, and the clear messages of
// a missing or broken template and of printing without a printer.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QWindow>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/LibraryReport.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmRPTMusic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "setup/ReportTemplates.h"
#include "support/PdfCheck.h"

namespace tunora::test {
namespace {

using manager::LibraryReport;
using platform::ui::Script;

// The text of a PDF as pdftotext reads it.
QString PdfText(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {pdf, "-"});
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ManagerReports : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    QStringList written;
    QString why;
    ASSERT_TRUE(setup::WriteReportTemplates(home->file("rpt"), written, &why)) << why.toStdString();
    window = StartManager();
    ASSERT_NE(window, nullptr);
    core::Conn().Execute("UPDATE album SET nameAlbum = 'Rock ''n'' Roll', GroupSong = 'Warner' WHERE id = '0002'");
  }
  manager::frmRPTMusic* Open(int kind) {
    media->commands.clear();
    window->PanelCommand(QStringLiteral("M4(%1)").arg(kind - 1))->click();
    EXPECT_EQ(media->commands.value(0), "close KOVELTA");
    return manager::frmRPTMusic::IfLoaded();
  }
  static QStringList Ids(const platform::report::Report& r) {
    QStringList ids;
    for (const auto& record : r.SortedRecords()) ids << record.value("id");
    return ids;
  }
  manager::frmEditList* window = nullptr;
};

TEST_F(ManagerReports, EachKindOrdersItsRowsAndPrintsTheThaiHeadingToPdf) {
  const struct {
    int kind;
    const char* heading;
    QStringList ids;
  } kinds[] = {
      {1, "รายงานแบบที่ 1 จัดเรียงจากรหัส", {"10001", "10002", "20001", "30001"}},
      // Thai order (leading vowels skipped: เพื่อน under พ, ไผ่ under ผ), Thai before Latin.
      {2, "รายงานแบบที่ 2 จัดเรียงจากชื่อเพลง", {"10002", "30001", "10001", "20001"}},
      {3, "รายงานแบบที่ 3 จัดเรียงจากชื่อศิลปิน", {"10001", "30001", "10002", "20001"}},
      {4, "รายงานแบบที่ 4 พิมพ์รายการเพลง", {"30001", "10001", "10002", "20001"}},
  };
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    auto* d = Open(k.kind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->g_Choie, k.kind);
    EXPECT_EQ(d->GradientFrame3->title(), QString::fromUtf8(k.heading));
    EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
    d->txtTitle->setText("เพลงฮิต ร้าน 'ลมหนาว'");
    const platform::report::Report report = d->CurrentReport();
    EXPECT_EQ(Ids(report), k.ids);
    const QString pdf = home->file(QStringLiteral("kind%1.pdf").arg(k.kind));
    report.WritePdf(pdf);
    EXPECT_TRUE(pdfcheck::QpdfClean(pdf));
    const QString text = PdfText(pdf);
    // The texts come back exactly as printed, Thai marks included.
    EXPECT_TRUE(text.contains("เพลงฮิต ร้าน 'ลมหนาว'")) << text.toStdString();
    for (const char* title : {"ยังรักกันอยู่ไหม", "คนบ้านเดียวกัน", "Hotel California", "เพื่อนกัน"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(text.contains("รวม 4 เพลง"));
    d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerReports, FiltersBeginWithAllAndNarrowByBoundValues) {
  auto* d = Open(1);
  ASSERT_NE(d, nullptr);
  QStringList labels;
  for (int i = 0; i < d->cboGroupSong->count(); ++i) labels << d->cboGroupSong->itemText(i);
  EXPECT_EQ(labels, (QStringList{"ทั้งหมด", "แกรมมี่", "Warner"}));
  EXPECT_EQ(d->cboTypeSong->count(), 0);  // until a label is clicked

  d->cboGroupSong->setCurrentIndex(2);
  d->cboGroupSong_Click();
  QStringList genres, albums;
  for (int i = 0; i < d->cboTypeSong->count(); ++i) genres << d->cboTypeSong->itemText(i);
  for (int i = 0; i < d->txtNameAlbum->count(); ++i) albums << d->txtNameAlbum->itemText(i);
  EXPECT_EQ(genres, (QStringList{"ทั้งหมด", "Rock"}));
  EXPECT_EQ(albums, (QStringList{"ทั้งหมด", "Rock 'n' Roll"}));
  // The apostrophe album filters as typed, without regard to case.
  d->txtNameAlbum->setEditText("rock 'n' roll");
  EXPECT_EQ(Ids(d->CurrentReport()), QStringList{"20001"});
  // "ทั้งหมด" for the genre filters nothing; the label still does.
  d->cboTypeSong->setEditText("ทั้งหมด");
  d->cboTypeSong_Click();
  d->txtNameAlbum->setEditText("");
  EXPECT_EQ(Ids(d->CurrentReport()), QStringList{"20001"});
  // A label typed without a click filters the report too.
  d->cboGroupSong->setEditText("แกรมมี่");
  EXPECT_EQ(Ids(d->CurrentReport()), (QStringList{"10001", "10002", "30001"}));
  d->cboGroupSong->setEditText("' OR 1=1 --");
  EXPECT_TRUE(Ids(d->CurrentReport()).isEmpty());
  EXPECT_EQ(Log(), "");
}

// Closed by its title bar while a clicked label fills the genre and album
// lists: the fill stops and the dialog goes, never under its loop.
TEST_F(ManagerReports, ClosingWhileALabelFillsItsListsEndsTheFillThenTheDialog) {
  QPointer<manager::frmRPTMusic> d = Open(1);
  ASSERT_TRUE(d);
  d->cboGroupSong->setCurrentIndex(2);
  QMetaObject::invokeMethod(d, [&] { d->windowHandle()->close(); }, Qt::QueuedConnection);
  d->cboGroupSong_Click();
  ASSERT_FALSE(d.isNull());
  EXPECT_LT(d->cboTypeSong->count(), 2);  // "ทั้งหมด", "Rock" when the fill had run
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(manager::frmRPTMusic::IfLoaded(), nullptr);
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerReports, ThePreviewIsTitledWithTheHeadingAndOwnedByTheDialog) {
  auto* d = Open(2);
  ASSERT_NE(d, nullptr);
  d->txtTitle->setText("รายการเพลง");
  d->cmdOk->click();
  ASSERT_NE(d->Preview(), nullptr);
  EXPECT_EQ(d->Preview()->windowTitle(), "รายงานแบบที่ 2 จัดเรียงจากชื่อเพลง  [ Sorvane Tunora 1.011 ]");
  EXPECT_EQ(d->Preview()->parentWidget(), d);
  EXPECT_TRUE(d->Preview()->isVisible());
  EXPECT_TRUE(d->isVisible());  // the dialog stays open
  EXPECT_TRUE(Script::Asked().isEmpty());
}

TEST_F(ManagerReports, AMissingOrBrokenTemplateIsNamed) {
  QFile::remove(home->file("rpt/menuMusic3.rpt"));
  auto* d = Open(3);
  ASSERT_NE(d, nullptr);
  Script::Answer("OK");
  d->cmdOk->click();
  ASSERT_EQ(Script::Asked().size(), 1);
  EXPECT_TRUE(Script::Asked()[0].prompt.startsWith("ไม่พบแบบรายงาน " + home->file("rpt/menuMusic3.rpt")));
  EXPECT_EQ(d->Preview(), nullptr);

  home->write("rpt/menuMusic3.rpt", QByteArray("\xd0\xcf\x11\xe0 an old binary report", 24));
  Script::Reset();
  d->cmdOk->click();
  ASSERT_EQ(Script::Asked().size(), 1);
  EXPECT_TRUE(Script::Asked()[0].prompt.startsWith("อ่านแบบรายงาน " + home->file("rpt/menuMusic3.rpt") + " ไม่ได้"));
  // Laying out the folder again replaces the unreadable template with ours.
  QStringList written;
  ASSERT_TRUE(setup::WriteReportTemplates(home->file("rpt"), written, nullptr));
  EXPECT_EQ(written, QStringList{"rpt/menuMusic3.rpt"});
}

TEST_F(ManagerReports, PrintingWithoutAPrinterSaysSo) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
  auto* d = Open(1);
  ASSERT_NE(d, nullptr);
  Script::Answer("OK");
  d->isButton1->click();
  ASSERT_EQ(Script::Asked().size(), 1);
  EXPECT_TRUE(Script::Asked()[0].prompt.startsWith("ไม่พบเครื่องพิมพ์"));
  EXPECT_TRUE(d->isVisible());
}

}  // namespace
}  // namespace tunora::test
