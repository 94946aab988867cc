// What a user sees: the import window with a Thai listing and a video frame
// in its preview, and the copier in the middle of a file. The pictures are
// saved when TUNORA_SCREENSHOT_DIR names a folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "ScreenPixels.h"

#include "ImportFixture.h"
#include "core/mConfig.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmFileCopy.h"
#include "media/modKara.h"
#include "media/support/TestMedia.h"
#include "platform/fso/Fso.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

using manager::transfer::frmAddFileAuto;
using manager::transfer::frmFileCopy;
using tunora::test::ImportTest;

// Written only when TUNORA_SCREENSHOT_DIR is set, so runs without it save nothing.
void Save(const QImage& shot, const QString& name) {
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) shot.save(QDir(dir).filePath(name));
}

using tunora::test::Colourful;
using tunora::test::DarkPixels;

// Screen tests for the import window and the copier.
class ImportScreens : public ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    // The grabs need a real X display, so other platforms skip.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs X (run under xvfb-run)";
  }
  void TearDown() override {
    // Closes the loaded window before music, so a preview left playing is stopped with it.
    if (auto* window = frmAddFileAuto::IfLoaded()) delete window;
    modKara::CloseMusic();
    // Clearing the extra mpv options keeps the null audio output from carrying into other tests.
    platform::mci::SetExtraMpvOptions({});
    ImportTest::TearDown();
  }
};

TEST_F(ImportScreens, TheWindowShowsAThaiListingAndTheVideoOfThePreviewedRow) {
  OpenLibrary();
  platform::mci::UseMpvBackend();
  // Audio goes to mpv's null output, so playback needs no sound device.
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  QDir().mkpath(home->file(QStringLiteral("cd")));
  // A video CD track under a Thai "title - artist" name is the row the test previews.
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::VcdDat), Source(QStringLiteral("รักเธอ - นักร้อง.dat"))));
  for (const char* name : {"ยังรักกันอยู่ไหม - ต่าย อรทัย.mp3", "คนบ้านเดียวกัน - ไผ่ พงศธร.mp3", "Hotel California - Eagles.mp3"})
    ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::Mp3), Source(QString::fromUtf8(name))));
  platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                  home->file(QStringLiteral("cd")));
  // With word cutting on, the title is cut from the file name at the separator, leaving "รักเธอ "
  // with its trailing space.
  mConfig::write_ini(QStringLiteral("Addfile"), QStringLiteral("chkCutWord"), QStringLiteral("1"));
  mConfig::write_ini(QStringLiteral("Addfile"), QStringLiteral("ValumeSound"), QStringLiteral("3"));
  frmAddFileAuto* w = frmAddFileAuto::Load();
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  const int row = w->grdMusic->ListCount() - 1;  // Thai names sort after Latin ones
  ASSERT_EQ(w->grdMusic->CellText(row, 3), QStringLiteral("รักเธอ "));
  // Clicking the row starts its preview, and the frame title takes the row's title.
  w->grdMusic_ItemClick(row, 2);
  EXPECT_EQ(w->GradientFrame4->title(), QStringLiteral("รักเธอ "));

  // An 8-pixel inset keeps the preview's border out of the sampled area.
  const QRect video(w->MPshow->mapToGlobal(QPoint(8, 8)), w->MPshow->size() - QSize(16, 16));
  QImage shot;
  QElapsedTimer clock;
  clock.start();
  // Polls every 200 ms for up to 8 seconds, until more than 30% of the sampled pixels are
  // coloured.
  while (clock.elapsed() < 8000) {
    QTest::qWait(200);
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (Colourful(shot, video) > 0.3) break;
  }
  Save(shot, QStringLiteral("import-window.png"));
  EXPECT_GT(Colourful(shot, video), 0.3) << "the video frame fills the preview";
  // The Thai titles are drawn: dark pixels in the title cell of the first row.
  const QRect cell = w->grdMusic->visualRect(w->grdMusic->model()->index(0, 2));
  const QImage title = w->grdMusic->viewport()->grab(cell).toImage();
  // More than 20 dark pixels in the cell means text was drawn there.
  EXPECT_GT(DarkPixels(title), 20);
}

// A disk that slows each chunk a little and takes a picture of the copier
// once it has shown progress.
class PicturingDisk : public platform::FileSystem {
 public:
  // A QPointer becomes null once the copier is deleted, so AfterChunk stops using it after the
  // copier closes.
  QPointer<frmFileCopy> copier;
  QImage shot;
  int value = -1;
  QString percent;
  int chunks = 0;

 protected:
  void AfterChunk(const QString&, qint64) override {
    ++chunks;
    // A 250 ms pause per chunk keeps the copy in progress long enough for the window to repaint
    // between chunks.
    QThread::msleep(250);
    // At the third chunk, the picture, bar value and label are captured together, so they can be
    // compared afterwards.
    if (chunks == 3 && copier) {
      shot = copier->grab().toImage();
      value = copier->ProgressBar->value();
      percent = copier->lblPersent->text();
    }
  }
};

TEST_F(ImportScreens, TheCopierShowsTheSongAndItsProgressMidFile) {
  OpenLibrary();
  const QString album = AlbumFolder(QStringLiteral("0007"));
  QDir().mkpath(album);
  AddAlbum(QStringLiteral("0007"), album);
  // 40 MiB (40 << 20 = 41943040 bytes) spans many chunks, so the third one falls mid-file.
  PutSource(QStringLiteral("AVSEQ01.DAT"), qint64{40} << 20);
  PicturingDisk disk;
  platform::SetFileSystem(&disk);
  auto* copier = new frmFileCopy;
  disk.copier = copier;
  copier->grdMusic->AddRow({QString(), QString(), QStringLiteral("รักเธอ"), QStringLiteral("นักร้อง"), QString(),
                            QString(), Source(QStringLiteral("AVSEQ01.DAT"))});
  copier->IdAlbum = QStringLiteral("0007");
  // The scripted "No" answers the copier's question once copying ends.
  platform::ui::Script::Answer(QStringLiteral("No"));
  copier->show();
  // Waits up to 60 seconds for the copier to be destroyed or hidden.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !copier || !copier->isVisible(); }, 60000));
  // Runs pending deferred deletions, so a copier deleted later is gone before the real file system
  // comes back.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  platform::SetFileSystem(nullptr);
  ASSERT_FALSE(disk.shot.isNull());
  Save(disk.shot, QStringLiteral("import-copier.png"));
  EXPECT_GT(disk.value, 0);
  EXPECT_LT(disk.value, 100);
  // The label must show the same percentage as the bar at that moment.
  EXPECT_EQ(disk.percent, QStringLiteral("กำลังคัดลอกไฟล์  : %1 %").arg(disk.value));
  // The copy is named artist-title with an upper-cased extension and has the source's full size.
  EXPECT_EQ(QFileInfo(album + QStringLiteral("/นักร้อง-รักเธอ.DAT")).size(), qint64{40} << 20);
}

}  // namespace
