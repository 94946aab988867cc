// What a user sees of the export window: Thai rows in both lists and the
// video of the previewed song. The picture is saved when
// TUNORA_SCREENSHOT_DIR names a folder.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "ScreenPixels.h"

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "platform/db/Connection.h"
#include "manager/transfer/frmExportMusic.h"
#include "media/modKara.h"
#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/widgets/ListGrid.h"

namespace {

using tunora::test::ManagerTest;

using tunora::test::Colourful;
using tunora::test::DarkPixels;

class ExportScreens : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs X (run under xvfb-run)";
  }
  void TearDown() override {
    modKara::CloseMusic();
    platform::mci::SetExtraMpvOptions({});
    ManagerTest::TearDown();
  }
};

TEST_F(ExportScreens, TheWindowShowsThaiRowsAndTheVideoOfThePreviewedSong) {
  MakeLibrary();
  // Song 10001 is a video CD track.
  const QString video = AlbumFolder("0001") + "/a.mp3";
  QFile::remove(video);
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::VcdDat), video));
  // The export window alone: the main window's preview would close the media
  // channel a second after it opens.
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  platform::mci::UseMpvBackend();
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});

  manager::frmExportMusic window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.optFind2_Click(3);
  window.txtFind->setText("0");
  window.cmdFind_Click();
  ASSERT_EQ(window.grdList->ListCount(), 3);
  window.cmdAddAll_Click();
  window.grdList->SetSelectedRow(0);
  window.grdList_DblClick();

  const QRect area(window.MPshow->mapToGlobal(QPoint(8, 8)), window.MPshow->size() - QSize(16, 16));
  QImage shot;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 8000) {
    QTest::qWait(200);
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (Colourful(shot, area) > 0.3) break;
  }
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) shot.save(QDir(dir).filePath("export-window.png"));
  EXPECT_GT(Colourful(shot, area), 0.3) << "the video frame fills the preview";
  // The Thai title of the first export row is drawn.
  const QRect cell = window.grdMusic->visualRect(window.grdMusic->model()->index(0, 2));
  const QImage title = window.grdMusic->viewport()->grab(cell).toImage();
  EXPECT_GT(DarkPixels(title), 20);
}

}  // namespace
