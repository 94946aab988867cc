// "play … fullscreen" from a picture box smaller than the screen: the video
// covers the whole screen (a screenshot shows it outside the box), and comes
// back into the box on Esc, a click or the end of the song, at the position
// the full screen reached.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"

using namespace platform::mci;

namespace {

constexpr int kWaitMs = 10000;  // generous: the suite runs in parallel

// A 20 s video (test pattern, 352x288) with music left and voice right.
QString LongVideo() {
  static const QString path = [] {
    const QString out = tunora::test::ScratchDir() + QStringLiteral("/long video.mpg");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
                  "testsrc=size=352x288:rate=25:duration=20", "-f", "lavfi", "-i",
                  "sine=frequency=440:sample_rate=44100:duration=20", "-f", "lavfi", "-i",
                  "sine=frequency=1000:sample_rate=44100:duration=20", "-filter_complex",
                  "[1:a][2:a]amerge=inputs=2,pan=stereo|c0=c0|c1=c1[a]", "-map", "0:v", "-map", "[a]", "-c:v",
                  "mpeg1video", "-b:v", "1150k", "-c:a", "mp2", "-b:a", "224k", "-f", "mpeg", out});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return QString();
    return out;
  }();
  return path;
}

long Status(const QString& item) {
  QString reply;
  if (mciSendString(QStringLiteral("status KOVELTA ") + item, &reply) != 0) return -999;
  return reply.toLong();
}

QString Mode() {
  QString reply;
  mciSendString(QStringLiteral("status KOVELTA mode"), &reply);
  return reply;
}

// Runs the event loop until the predicate holds or the time is up.
bool WaitFor(const std::function<bool()>& predicate, int timeoutMs = kWaitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!predicate()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(50);
  }
  return true;
}

QWidget* FullScreenVideo() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("mciFullScreenVideo") && widget->isVisible()) return widget;
  return nullptr;
}

QImage Screenshot() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// Share of sampled pixels in the area that are neither black nor green: the
// test pattern's colours.
double PatternShare(const QImage& shot, const QRect& area) {
  int hits = 0, total = 0;
  for (int y = area.top(); y <= area.bottom(); y += 4)
    for (int x = area.left(); x <= area.right(); x += 4) {
      const QColor c = shot.pixelColor(x, y);
      ++total;
      const bool black = c.red() < 20 && c.green() < 20 && c.blue() < 20;
      const bool green = c.red() < 20 && std::abs(c.green() - 128) < 12 && c.blue() < 20;
      if (!black && !green) ++hits;
    }
  return total ? double(hits) / total : 0.0;
}

bool Shows(const QRect& area) {
  return WaitFor([&] { return PatternShare(Screenshot(), area) > 0.5; });
}

class FullScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs X (run under xvfb-run)";
    ASSERT_FALSE(LongVideo().isEmpty()) << "ffmpeg could not make the video";
    UseMpvBackend();
    SetExtraMpvOptions({{"ao", "null"}});
    // A green window with a small picture box in it.
    window_.setAutoFillBackground(true);
    QPalette palette = window_.palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    window_.setPalette(palette);
    window_.setGeometry(40, 40, 640, 400);
    box_ = new QWidget(&window_);
    box_->setGeometry(20, 20, 320, 240);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }
  void TearDown() override {
    mciSendString(QStringLiteral("close KOVELTA"));
    SetExtraMpvOptions({});
    QTest::qWait(50);  // windows given up are destroyed
  }

  int Open() {
    return mciSendString(QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA parent %2 style Child ")
                             .arg(LongVideo())
                             .arg(HandleOf(box_)));
  }
  // The box on the screen, a little inside its edges.
  QRect BoxArea() const { return QRect(box_->mapToGlobal(QPoint(8, 8)), box_->size() - QSize(16, 16)); }
  // Screen centre, far from the box and past the window's right edge.
  static QRect FarFromTheBox() { return QRect(720, 300, 240, 300); }

  // Plays full screen until the screen shows the video outside the box.
  QWidget* EnterFullScreen() {
    EXPECT_EQ(mciSendString(QStringLiteral("play KOVELTA fullscreen")), 0);
    QWidget* full = nullptr;
    EXPECT_TRUE(WaitFor([&] { return (full = FullScreenVideo()) != nullptr; }));
    if (!full) return nullptr;
    EXPECT_EQ(full->geometry(), QGuiApplication::primaryScreen()->geometry()) << "covers the whole screen";
    EXPECT_TRUE(Shows(FarFromTheBox())) << "the video is drawn over the whole screen";
    return full;
  }

  QWidget window_;
  QWidget* box_ = nullptr;
};

TEST_F(FullScreenTest, EscOrAClickBringsTheVideoBackIntoItsBoxPlayingOn) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> leave;
  } cases[] = {
      {"click", [](QWidget* full) { QTest::mouseClick(full, Qt::LeftButton, {}, full->rect().center()); }},
      {"Esc", [](QWidget* full) { QTest::keyClick(full, Qt::Key_Escape); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(mciSendString(QStringLiteral("seek KOVELTA to 3000")), 0);
    QWidget* full = EnterFullScreen();
    ASSERT_TRUE(full);
    EXPECT_TRUE(QTest::qWaitForWindowActive(full)) << "Esc reaches the full-screen window";
    // Status answers from the instance that plays: the position moves on.
    EXPECT_TRUE(WaitFor([] { return Status("position") > 4500; })) << Status("position");
    EXPECT_EQ(Mode(), "playing");

    const long reached = Status("position");
    c.leave(full);
    EXPECT_EQ(FullScreenVideo(), nullptr) << "the full-screen window is gone";
    EXPECT_GE(Status("position"), reached - 100) << "not restarted";
    EXPECT_TRUE(WaitFor([&] { return Status("position") > reached + 1000; })) << "plays on in the box";
    EXPECT_EQ(Mode(), "playing");
    EXPECT_TRUE(Shows(BoxArea())) << "the video is back in its box";
    EXPECT_LT(PatternShare(Screenshot(), FarFromTheBox()), 0.02) << "and nowhere else";
    ASSERT_EQ(mciSendString(QStringLiteral("close KOVELTA")), 0);
  }
}

TEST_F(FullScreenTest, TheEndOfTheSongBringsTheVideoBackStoppedAtTheEnd) {
  ASSERT_EQ(Open(), 0);
  const long length = Status("length");
  ASSERT_GT(length, 19000);
  ASSERT_EQ(mciSendString(QStringLiteral("seek KOVELTA to %1").arg(length - 2000)), 0);
  ASSERT_TRUE(EnterFullScreen());
  EXPECT_TRUE(WaitFor([] { return FullScreenVideo() == nullptr; })) << "the end leaves the full screen";
  EXPECT_EQ(Status("position"), length);
  EXPECT_EQ(Mode(), "stopped");
  EXPECT_TRUE(Shows(BoxArea())) << "the last picture stands in the box";
  // The caller's next play starts from where it seeks to, in the box.
  ASSERT_EQ(mciSendString(QStringLiteral("seek KOVELTA to 0")), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("play KOVELTA")), 0);
  EXPECT_TRUE(WaitFor([] { return Status("position") > 500; }));
  EXPECT_EQ(FullScreenVideo(), nullptr);
}

TEST_F(FullScreenTest, ACommandThatStopsThePlayEndsTheFullScreen) {
  struct Case {
    const char* command;
    long position;  // where the device stands after it; -1: where the full screen was
  } cases[] = {{"seek KOVELTA to 1000", 1000}, {"pause KOVELTA", -1}, {"stop KOVELTA", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(Open(), 0);
    ASSERT_TRUE(EnterFullScreen());
    ASSERT_TRUE(WaitFor([] { return Status("position") > 1000; }));
    const long reached = Status("position");
    ASSERT_EQ(mciSendString(QString::fromLatin1(c.command)), 0);
    EXPECT_EQ(FullScreenVideo(), nullptr);
    EXPECT_EQ(Mode(), "stopped");
    const long standing = Status("position");
    if (c.position >= 0) EXPECT_NEAR(standing, c.position, 60);
    else EXPECT_GE(standing, reached) << "stands where the full screen was";
    QTest::qWait(300);
    EXPECT_EQ(Status("position"), standing) << "and stays there";
    EXPECT_TRUE(Shows(BoxArea()));
    ASSERT_EQ(mciSendString(QStringLiteral("close KOVELTA")), 0);
  }
  // Closing the device takes the full screen with it.
  ASSERT_EQ(Open(), 0);
  ASSERT_TRUE(EnterFullScreen());
  ASSERT_EQ(mciSendString(QStringLiteral("close KOVELTA")), 0);
  EXPECT_EQ(FullScreenVideo(), nullptr);
  EXPECT_TRUE(WaitFor([&] { return PatternShare(Screenshot(), FarFromTheBox()) < 0.02; }));
}

TEST_F(FullScreenTest, TheFullScreenKeepsTheDevicesSoundRoutingAndSpeed) {
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("setaudio KOVELTA source to right")), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("set KOVELTA speed 1500")), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("seek KOVELTA to 14000")), 0);
  // Only the full-screen instance writes its sound, untimed, to a WAV file.
  const QString out = tunora::test::ScratchDir() + QStringLiteral("/full screen.wav");
  QFile::remove(out);
  SetExtraMpvOptions({{"ao", "pcm"}, {"ao-pcm-file", out.toUtf8()}});
  ASSERT_EQ(mciSendString(QStringLiteral("play KOVELTA fullscreen")), 0);
  EXPECT_EQ(Status("speed"), 1500);
  EXPECT_TRUE(WaitFor([] { return FullScreenVideo() == nullptr && Mode() == "stopped"; }));
  EXPECT_EQ(Status("speed"), 1500) << "back in the box at the same speed";

  const auto pcm = tunora::test::ReadWav(out);
  ASSERT_TRUE(pcm.valid());
  EXPECT_NEAR(pcm.samples[0].size() / double(pcm.rate), 6.0 / 1.5, 0.3) << "from 14 s to the end, at 1.5 times";
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_GT(tunora::test::ToneLevel(pcm, channel, tunora::test::kVoiceHz), 0.08) << "channel " << channel;
    EXPECT_LT(tunora::test::ToneLevel(pcm, channel, tunora::test::kMusicHz), 0.01) << "channel " << channel;
  }
}

TEST_F(FullScreenTest, APictureBoxThatIsTheWholeScreenKeepsTheVideo) {
  // The player's case: its picture box already covers the screen.
  QWidget screen;
  screen.setGeometry(QGuiApplication::primaryScreen()->geometry());
  screen.setWindowFlags(Qt::FramelessWindowHint);
  screen.setGeometry(QGuiApplication::primaryScreen()->geometry());
  screen.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
  box_ = &screen;
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(mciSendString(QStringLiteral("play KOVELTA fullscreen")), 0);
  EXPECT_TRUE(Shows(FarFromTheBox())) << "the video fills the box, which is the screen";
  EXPECT_EQ(FullScreenVideo(), nullptr) << "no second window";
  mciSendString(QStringLiteral("close KOVELTA"));
}

}  // namespace
