// The folder scanner: orders, counts, filters, stop.
#include <QFile>
#include <QFileInfo>
#include <ctime>

#include "LibraryFixture.h"
#include "library/cScanPath.h"
#include "platform/fso/Fso.h"

namespace tunora::test {
namespace {

using library::cScanPath;

// Builds a tree under root with files of known sizes, an extension-less file, a hidden file, a
// hidden folder, a read-only file and two subfolders whose names differ in case, then records
// every FileMatch and DirMatch event the scanner sends.
class ScanTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    root = Folder("scan");
    MakeFile(root + "/b.mp3", QByteArray(10, 'b'));
    MakeFile(root + "/A.wma", QByteArray(999, 'a'));
    MakeFile(root + "/c.wav", QByteArray(1000, 'c'));
    MakeFile(root + "/noext");
    MakeFile(root + "/.hidden.mp3");
    MakeFile(root + "/ro.mp3");
    // ro.mp3 is marked read-only so that the read-only switch has a file it can drop.
    platform::fso().SetReadOnly(root + "/ro.mp3", true);
    MakeFile(root + "/sub1/x.mp3");
    MakeFile(root + "/Sub2/y.MP3");
    MakeFile(root + "/Sub2/deep/z.mp3");
    MakeFile(root + "/.hiddendir/w.mp3");
    // A file event is recorded as its folder with root cut off, plus the name, e.g. "/sub1/x.mp3".
    // stopAfterFirstFile lets a test call StopScan from inside the handler, while the scan is
    // still running.
    QObject::connect(&scan, &cScanPath::FileMatch, [this](QString& name, QString& path) {
      events << path.mid(root.size()) + name;
      if (stopAfterFirstFile) scan.StopScan();
    });
    // Folder events are bracketed, e.g. "[/Sub2]", so files and folders can be told apart in one
    // list.
    QObject::connect(&scan, &cScanPath::DirMatch,
                     [this](QString& name, QString& path) { events << "[" + path.mid(root.size()) + name + "]"; });
  }
  // Run clears the earlier events, scans root and returns what this scan reported, so each call
  // stands alone.
  QStringList Run(bool sub, bool sorted) {
    events.clear();
    QString path = root;
    scan.StartScan(path, sub, sorted);
    // StartScan takes the path by reference and rewrites it with a trailing slash.
    EXPECT_EQ(path, root + "/");
    return events;
  }
  QString root;
  cScanPath scan;
  QStringList events;
  bool stopAfterFirstFile = false;
};

TEST_F(ScanTest, SortedWalkListsFilesThenFoldersDepthFirst) {
  // With default settings, noext and the read-only ro.mp3 are reported but .hidden.mp3 and
  // .hiddendir are not. Names sort without regard to case (A before b, sub1 before Sub2), and a
  // folder's files come before its subfolders.
  EXPECT_EQ(Run(false, true), (QStringList{"/A.wma", "/b.mp3", "/c.wav", "/noext", "/ro.mp3", "[/sub1]", "[/Sub2]"}));
  // The five files are A.wma, b.mp3, c.wav, noext and ro.mp3.
  EXPECT_EQ(scan.FileCount(), 5);
  EXPECT_EQ(scan.DirCount(), 0);  // folders entered
  // Each folder event comes just before that folder's own contents, and deep is walked inside Sub2
  // before the walk leaves it.
  EXPECT_EQ(Run(true, true), (QStringList{"/A.wma", "/b.mp3", "/c.wav", "/noext", "/ro.mp3", "[/sub1]", "/sub1/x.mp3",
                                          "[/Sub2]", "/Sub2/y.MP3", "[/Sub2/deep]", "/Sub2/deep/z.mp3"}));
  // Eight is the five root files plus x, y and z. Three is the three folders entered: sub1, Sub2
  // and deep.
  EXPECT_EQ(scan.FileCount(), 8);
  EXPECT_EQ(scan.DirCount(), 3);
}

TEST_F(ScanTest, UnsortedWalkIsBreadthFirstAndCountsEveryFolder) {
  QStringList got = Run(false, false);
  // Unlike the sorted walk, the unsorted walk counts both root subfolders even when it does not go
  // into them.
  EXPECT_EQ(scan.DirCount(), 2);
  EXPECT_EQ(scan.FileCount(), 5);
  got = Run(true, false);
  // Eleven events: eight files and three folders.
  EXPECT_EQ(got.size(), 11);
  EXPECT_EQ(scan.DirCount(), 3);
  EXPECT_EQ(scan.FileCount(), 8);
  // Every root entry comes before the first entry of a subfolder; deep comes last.
  EXPECT_LT(got.indexOf("[/Sub2]"), got.indexOf("/sub1/x.mp3"));
  // deep is the only folder two levels down, so its file is reported last.
  EXPECT_EQ(got.last(), "/Sub2/deep/z.mp3");
}

TEST_F(ScanTest, ExtensionFilterAndAttributeSwitches) {
  // The filter text is trimmed when it is set, and its case is kept until a scan runs.
  scan.setFilter(" mp3; WMA ");
  EXPECT_EQ(scan.Filter(), "mp3; WMA");
  // Only the mp3 and wma files pass, matched without regard to case. Folders are still reported.
  EXPECT_EQ(Run(false, true), (QStringList{"/A.wma", "/b.mp3", "/ro.mp3", "[/sub1]", "[/Sub2]"}));
  // After a scan the filter reads in upper case.
  EXPECT_EQ(scan.Filter(), "MP3; WMA");
  scan.setFilter("*.mp3");
  // Read-only off drops ro.mp3, hidden on adds .hidden.mp3, and folder off stops the folder
  // events.
  scan.setReadOnly(false);
  scan.setHidden(true);
  scan.setFolder(false);
  EXPECT_EQ(Run(false, true), (QStringList{"/.hidden.mp3", "/b.mp3"}));
  MakeFile(root + "/t.p3");  // the tail of a listed extension passes too
  EXPECT_EQ(Run(false, true), (QStringList{"/.hidden.mp3", "/b.mp3", "/t.p3"}));
}

TEST_F(ScanTest, SizeWindowIn64Bits) {
  scan.setFolder(false);
  scan.setMinimumSize(1000);
  // Minimum 1000 keeps only c.wav, which is exactly 1000 bytes, so the lower bound is inclusive.
  EXPECT_EQ(Run(false, true), QStringList{"/c.wav"});
  scan.setMinimumSize(0);
  scan.setMaximumSize(999);
  // Maximum 999 keeps A.wma (999 bytes), b.mp3 (10) and the empty noext and ro.mp3, so the upper
  // bound is inclusive as well.
  EXPECT_EQ(Run(false, true), (QStringList{"/A.wma", "/b.mp3", "/noext", "/ro.mp3"}));
  QFile big(root + "/big.vob");  // sparse, 5 GB
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // 5 GiB is 5368709120 bytes, past any 32-bit size. The file is only resized, so no data is
  // written.
  ASSERT_TRUE(big.resize(qint64(5) * 1024 * 1024 * 1024));
  big.close();
  scan.setMaximumSize(0);
  // A 4 GiB bound is 4294967296, which a 32-bit value would wrap to 0. A maximum of 0 sets no
  // upper bound.
  scan.setMinimumSize(qint64(4) * 1024 * 1024 * 1024);
  EXPECT_EQ(Run(false, true), QStringList{"/big.vob"});
}

TEST_F(ScanTest, DateWindowInLocalTimeToTheMinute) {
  // Thailand is seven hours from UTC: a comparison in UTC would miss by hours.
  const QByteArray oldTz = qgetenv("TZ");
  qputenv("TZ", "Asia/Bangkok");
  // tzset makes the C library's local time follow the new TZ value.
  tzset();
  // The destructor puts TZ back even when an ASSERT below leaves the test early, and unsets it if
  // it had no value before.
  struct RestoreTz {
    QByteArray tz;
    ~RestoreTz() {
      if (tz.isEmpty()) qunsetenv("TZ"); else qputenv("TZ", tz);
      tzset();
    }
  } restore{oldTz};
  const QDate day(2024, 6, 1);
  QFile a(root + "/b.mp3"), b(root + "/c.wav");
  ASSERT_TRUE(a.open(QIODevice::ReadWrite) && b.open(QIODevice::ReadWrite));
  ASSERT_TRUE(a.setFileTime(QDateTime(day, QTime(12, 30, 59)), QFileDevice::FileModificationTime));
  // The two times are one second apart across a minute boundary: 12:30:59 and 12:31:00 local time.
  ASSERT_TRUE(b.setFileTime(QDateTime(day, QTime(12, 31, 0)), QFileDevice::FileModificationTime));
  a.close();
  b.close();
  scan.setFolder(false);
  scan.setFilter("mp3;wav");
  scan.setFromDate(QDateTime(day, QTime(0, 0)));
  scan.setToDate(QDateTime(day, QTime(12, 30)));
  // With the upper bound at 12:30, b.mp3 passes (12:30:59 falls in that minute) and c.wav does
  // not, so times are compared to the minute.
  EXPECT_EQ(Run(false, true), QStringList{"/b.mp3"});
  // An empty date sets no upper bound.
  scan.setToDate(QDateTime());
  EXPECT_EQ(Run(false, true), (QStringList{"/b.mp3", "/c.wav", "/ro.mp3"}));  // ro.mp3 was written today
  scan.setDateType(7);  // no such time: the date 0 fails any lower bound
  EXPECT_TRUE(Run(false, true).isEmpty());
}

TEST_F(ScanTest, StopFromAnEventHandler) {
  stopAfterFirstFile = true;
  // The sorted walk stops right after the first file, so nothing else is reported or counted.
  EXPECT_EQ(Run(true, true), QStringList{"/A.wma"});
  EXPECT_EQ(scan.FileCount(), 1);
  const QStringList got = Run(true, false);
  EXPECT_GE(got.size(), 1);
  // The unsorted walk still reports at least the file that triggered the stop, and it ends before
  // all eight files are counted.
  EXPECT_LT(scan.FileCount(), 8);
}

TEST_F(ScanTest, EmptyOrMissingFolderReportsNothing) {
  const QString empty = Folder("empty");
  QString path = empty;
  scan.StartScan(path, true, true);
  // Even for an empty folder, the path gets its trailing slash and no event or count is produced.
  EXPECT_EQ(path, empty + "/");
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(scan.FileCount() + scan.DirCount(), 0);
  path = home->file("nowhere");
  // A folder that does not exist produces no events and no exception.
  scan.StartScan(path, true, false);
  EXPECT_TRUE(events.isEmpty());
}

}  // namespace
}  // namespace tunora::test
