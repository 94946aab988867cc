// A song's video is drawn inside the picture box it was opened in: a
// screenshot of the screen shows the test pattern within the box and the
// window's own colour around it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>
#include <iostream>

#include "core/Flavour.h"
#include "media/modKara.h"
#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "support/TempHome.h"

namespace {

// Share of pixels in the rectangle that are neither black nor the given colour.
double PatternShare(const QImage& shot, const QRect& area, QColor background) {
  int hits = 0, total = 0;
  // Only every fourth pixel in each direction is sampled, which is enough to tell pattern from
  // plain colour.
  for (int y = area.top(); y <= area.bottom(); y += 4)
    for (int x = area.left(); x <= area.right(); x += 4) {
      const QColor c = shot.pixelColor(x, y);
      ++total;
      // Dark pixels are not counted as pattern, so black frames or borders do not pass for video.
      const bool black = c.red() < 20 && c.green() < 20 && c.blue() < 20;
      // A pixel within 12 of the background in every channel counts as background.
      const bool bg = std::abs(c.red() - background.red()) < 12 && std::abs(c.green() - background.green()) < 12 &&
                      std::abs(c.blue() - background.blue()) < 12;
      if (!black && !bg) ++hits;
    }
  // An empty rectangle gives 0.
  return total ? double(hits) / total : 0.0;
}

TEST(VideoWindowTest, TheVideoIsDrawnInsideTheParentWidget) {
  // Screen grabs need a real X display, so other platforms skip the test.
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs X (run under xvfb-run)";
  core::SetFlavour(core::Flavour::Player);
  tunora::test::TempHome home;
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});

  // Anything visible that is neither the green window nor black must be the video.
  const QColor green(0, 128, 0);
  QWidget window;
  window.setAutoFillBackground(true);
  QPalette p = window.palette();
  p.setColor(QPalette::Window, green);
  window.setPalette(p);
  window.setGeometry(40, 40, 640, 400);
  QWidget box(&window);
  // The box sits at 160,80 inside the window, and its 352 width matches the test pattern's.
  box.setGeometry(160, 80, 352, 240);
  window.show();
  // The screen is grabbed only once the window is exposed, so the first shot cannot miss it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  ASSERT_EQ(modKara::OpenMusic(tunora::test::MediaFile(tunora::test::Media::VcdDat), &box), -1);
  modKara::setScreenWindown(&box);
  ASSERT_EQ(modKara::PlayMusic(), -1);
  QElapsedTimer clock;
  clock.start();
  QImage shot;
  // The box's area in screen coordinates, 8 pixels in from each edge: 352 - 16 = 336 wide, 240 -
  // 16 = 224 high.
  const QRect inside(window.geometry().topLeft() + box.geometry().topLeft() + QPoint(8, 8), QSize(336, 224));
  // Frames arrive some time after play starts, so the screen is grabbed every 200 ms, for up to 8
  // s, until more than half the samples show pattern.
  while (clock.elapsed() < 8000) {
    QTest::qWait(200);
    // grabWindow(0) grabs the whole screen, including anything drawn outside the window.
    shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (PatternShare(shot, inside, green) > 0.5) break;
  }
  const QString png = QDir::tempPath() + "/tunora-video-in-widget.png";
  shot.save(png);
  std::cout << "screenshot: " << png.toStdString() << std::endl;

  EXPECT_GT(PatternShare(shot, inside, green), 0.5) << "the test pattern fills the picture box";
  // Left is x 10..129, before the box's left edge at 160; below starts at y 340, past the box's
  // bottom at 80 + 240 = 320.
  const QRect left(window.geometry().topLeft() + QPoint(10, 100), QSize(120, 200));
  const QRect below(window.geometry().topLeft() + QPoint(160, 340), QSize(352, 50));
  EXPECT_LT(PatternShare(shot, left, green), 0.02) << "nothing is drawn beside the box";
  EXPECT_LT(PatternShare(shot, below, green), 0.02) << "nothing is drawn below the box";
  modKara::CloseMusic();
  platform::mci::SetExtraMpvOptions({});
}

}  // namespace
