// The main window's preview on a real 65-second song (video and two sound
// channels made with ffmpeg): the start mark, the stop mark, full screen,
// and a screenshot of the window with its Thai lists and a video frame.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/mConfig.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "manager/library/Main.h"
#include "manager/library/frmEditList.h"
#include "media/modKara.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "support/TempHome.h"

namespace {

using manager::frmEditList;

// One 65 s song: a test pattern, music on the left channel, voice on the right.
QString MakeSong(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=65", "-f",
                          "lavfi", "-i", "sine=frequency=440:duration=65", "-f", "lavfi", "-i",
                          "sine=frequency=1000:duration=65", "-filter_complex", "[1:a][2:a]amerge=inputs=2[a]", "-map",
                          "0:v", "-map", "[a]", "-c:v", "mpeg1video", "-q:v", "8", "-c:a", "mp2", "-b:a", "96k", path});
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return {};
  return path;
}

class PreviewMedia : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs X (run under xvfb-run)";
    home = std::make_unique<tunora::test::TempHome>();
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    platform::ui::Script::Reset();
    platform::mci::UseMpvBackend();
    platform::mci::SetExtraMpvOptions({{"ao", "null"}});
    // The list style the program folder ships with.
    const std::pair<const char*, QString> style[] = {
        {"Bold", "0"},      {"Italic", "0"},      {"Underline", "0"}, {"Strike", "0"},
        {"FontSize", "11"}, {"fontname", "Loma"}, {"ForeColor", "0"}, {"HeaderForeColor", QString::number(0x800000)},
        {"setBGImg", "0"},  {"BackColor", QString::number(0xFFFFFF)}};
    for (const auto& [key, value] : style) mConfig::write_ini("settingGrid", QString::fromLatin1(key), value);
    const QString db = home->file("karaoke.mdb");
    QString why;
    ASSERT_TRUE(core::schema::CreateDatabase(db, core::schema::Format::Current, &why)) << why.toStdString();
    core::Conn().OpenFile(db);
    library::clsAlbum album;
    album.id = "0001";
    album.nameAlbum = "ลูกทุ่งฮิต ชุดที่ 1";
    album.typeSong = "ลูกทุ่ง";
    album.groupSong = "แกรมมี่";
    album.pathFile = home->file("song/0001");
    QDir().mkpath(album.pathFile);
    ASSERT_TRUE(album.saveData("0001"));
    album.SaveRunAlbum("0001");
    album.id = "0002";
    album.nameAlbum = "เพลงรักอมตะ";
    album.pathFile = home->file("song/0002");
    QDir().mkpath(album.pathFile);
    ASSERT_TRUE(album.saveData("0002"));
    album.SaveRunAlbum("0002");
    ASSERT_FALSE(MakeSong(album.pathFile.replace("0002", "0001") + "/ยังรักกันอยู่ไหม.mpg").isEmpty());
    library::clsSong song;
    ASSERT_TRUE(song.saveDataAll("10001", "0001", "ยังรักกันอยู่ไหม", "ต่าย อรทัย", "1", "-", "ยังรักกันอยู่ไหม.mpg",
                                 "45000", "0"));
    ASSERT_TRUE(song.saveDataAll("10002", "0001", "คนบ้านเดียวกัน", "ไผ่ พงศธร", "1", "-", "ยังรักกันอยู่ไหม.mpg",
                                 "58000", "60000"));
    // A library copied from a Windows computer: album folder and file name
    // stored in other letters than the disk's.
    album.id = "0003";
    album.nameAlbum = "ชุดจากวินโดวส์";
    album.pathFile = home->file("SONG/KARA");
    ASSERT_TRUE(QDir().mkpath(home->file("song/kara")));
    ASSERT_TRUE(QFile::copy(home->file("song/0001/ยังรักกันอยู่ไหม.mpg"), home->file("song/kara/avseq02.dat")));
    ASSERT_TRUE(album.saveData("0003"));
    album.SaveRunAlbum("0003");
    ASSERT_TRUE(song.saveDataAll("10003", "0003", "ใจสั่งมา", "ศิลปิน", "1", "-", "AVSEQ02.DAT", "0", "0"));
    core::Conn().Close();
    manager::Main();
    w = frmEditList::IfLoaded();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // The window's one-shot close runs a second after it was created.
    ASSERT_TRUE(WaitFor([&] { return !w->Timer2.isActive(); }, 5000));
  }
  void TearDown() override {
    if (auto* window = frmEditList::IfLoaded()) window->unloadFrom();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Conn().Close();
    platform::mci::SetExtraMpvOptions({});
    platform::ui::Script::Reset();
    core::SetFlavour(core::Flavour::Player);
    home.reset();
  }
  void Play(int row) {
    w->grdList->SetSelectedRow(row);
    w->grdList_Click();
    w->cmdControl_Click(1);
  }
  // Waits until the condition holds, at most the given time.
  template <class Condition>
  static bool WaitFor(Condition condition, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) QTest::qWait(50);
    return condition();
  }

  std::unique_ptr<tunora::test::TempHome> home;
  frmEditList* w = nullptr;
};

// Share of sampled pixels in the area that are neither black nor grey.
double ColourShare(const QImage& shot, const QRect& area) {
  int hits = 0, total = 0;
  for (int y = area.top(); y <= area.bottom(); y += 4)
    for (int x = area.left(); x <= area.right(); x += 4) {
      const QColor c = shot.pixelColor(x, y);
      ++total;
      if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40) ++hits;
    }
  return total ? double(hits) / total : 0.0;
}

TEST_F(PreviewMedia, AStartMarkOf45000OpensAt45Seconds) {
  Play(0);
  EXPECT_EQ(w->bPlaying, -1);
  EXPECT_GE(modKara::GetMusicPos(), 45000);
  EXPECT_LT(modKara::GetMusicPos(), 47000);
  EXPECT_NEAR(w->lngMusicLength, 65000, 1500);
  w->Timer1_Timer();
  const qint64 shown = w->lblNumber->text().toLongLong();
  EXPECT_GE(shown, 45000);
  EXPECT_LT(shown, 48000);
  EXPECT_NEAR(w->lblStop->text().toLongLong(), 65000, 1500);  // no stop mark: the length
}

TEST_F(PreviewMedia, AStopMarkStopsAtTheFirstTickAtOrPastItWithTheDeviceAt0) {
  Play(1);
  ASSERT_EQ(w->bPlaying, -1);
  ASSERT_TRUE(w->Timer1.isActive());
  // The position timer ticks every second; within a few ticks it passes 60000.
  ASSERT_TRUE(WaitFor([&] { return !w->Timer1.isActive(); }, 10000))
      << w->lblNumber->text().toStdString() << " / " << w->lblStop->text().toStdString();
  EXPECT_GE(w->lblNumber->text().toLongLong(), 60000);
  EXPECT_LT(w->lblNumber->text().toLongLong(), 62500);
  EXPECT_EQ(modKara::GetMusicPos(), 0);
  EXPECT_EQ(w->bPlaying, 0);
  EXPECT_FALSE(w->ShowsPausePicture());
}

// The song list finds the file without regard to letter case; the preview
// opens that very file.
TEST_F(PreviewMedia, ASongStoredInOtherLettersThanTheDiskPlays) {
  int row = -1;
  for (int r = 0; r < w->grdFind->ListCount(); ++r)
    if (w->grdFind->CellText(r, 6) == "0003") row = r;
  ASSERT_GE(row, 0);
  w->grdFind->SetSelectedRow(row);
  w->grdFind_Click();
  ASSERT_EQ(w->grdList->ListCount(), 1);
  Play(0);
  EXPECT_EQ(w->bPlaying, -1);
  EXPECT_NEAR(modKara::GetMusicLength(), 65000, 1500);
  EXPECT_TRUE(WaitFor([&] { return modKara::GetMusicPos() > 0; }, 120000)) << "the song plays";
  EXPECT_TRUE(platform::ui::Script::Asked().isEmpty());
}

TEST_F(PreviewMedia, TheVideoIsDrawnInMPshow) {
  Play(0);
  const QRect box(w->MPshow->mapToGlobal(QPoint(0, 0)), w->MPshow->size());
  QImage shot;
  // The song plays on from its start mark once its first frames are decoded;
  // a frame shows in MPshow when the X server has drawn it.
  EXPECT_TRUE(WaitFor([&] { return modKara::GetMusicPos() > 45000; }, 120000)) << "the song plays";
  EXPECT_TRUE(WaitFor(
      [&] {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return ColourShare(shot, box.adjusted(8, 8, -8, -8)) > 0.3;
      },
      120000))
      << "a video frame in MPshow";
  // The labels as the window draws them now.
  w->repaint();
  shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) shot.save(dir + "/manager-main-window.png");
  EXPECT_EQ(w->lblStart->text(), "45000");
  EXPECT_TRUE(w->cmdStart->isEnabled());
  // Outside the preview box nothing of the video shows.
  const QRect list(w->grdList->mapToGlobal(QPoint(0, 0)) + QPoint(20, 80), QSize(300, 200));
  EXPECT_LT(ColourShare(shot, list), 0.05);
}

}  // namespace
