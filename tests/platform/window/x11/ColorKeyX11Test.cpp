#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/window/Window.h"

namespace {

class Filled : public QWidget {
 public:
  explicit Filled(QColor colour) : colour_(colour) { setWindowFlag(Qt::FramelessWindowHint); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), colour_);
    if (colour_ == platform::window::kColorKeyBlue) p.fillRect(QRect(20, 20, 40, 40), Qt::green);
  }

 private:
  QColor colour_;
};

// On a real X server the key colour shows the window below it.
TEST(WindowColorKeyX11, KeyColourShowsWhatLiesBelow) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "needs X";
  Filled below(Qt::red);
  below.setGeometry(100, 100, 300, 200);
  platform::window::SetKeepOnTop(&below, true);  // other tests share this X server
  below.show();
  Filled panel(platform::window::kColorKeyBlue);
  panel.setGeometry(150, 150, 200, 100);
  platform::window::SetKeepOnTop(&panel, true);
  platform::window::SetColorKey(&panel, platform::window::kColorKeyBlue);
  panel.show();
  // Windows of tests running beside this one may pass over ours for a moment.
  QImage screen;
  for (int attempt = 0; attempt < 5; ++attempt) {
    below.raise();
    panel.raise();
    QTest::qWait(300);
    screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (screen.pixelColor(190, 190) == QColor(Qt::green) && screen.pixelColor(300, 200) == QColor(Qt::red)) break;
  }
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) screen.copy(80, 80, 340, 240).save(dir + QStringLiteral("/colorkey-x11.png"));
  EXPECT_EQ(screen.pixelColor(150 + 40, 150 + 40), QColor(Qt::green));  // the panel's own content
  EXPECT_EQ(screen.pixelColor(150 + 150, 150 + 50), QColor(Qt::red));   // key colour: the window below
}

}  // namespace
