// The queue and hit panels float over a playing video: on a real X server
// their key-blue list background is cut out of the window, so a screen grab
// shows no key-blue pixel inside a panel and the video through its list.
// With TUNORA_SCREENSHOT_DIR set the grabs are saved there.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "media/Form1.h"
#include "media/modKara.h"
#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"
#include "player/queue/QueueEntry.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/frmMain.h"
#include "setup/ProgramFolderLayout.h"
#include "support/TempHome.h"

namespace player {
namespace {

// A green video as wide as the screen's shape (5:3), so that it lies under
// both top corners, where the panels float.
QString GreenVideo() {
  const QString path = tunora::test::ScratchDir() + "/green-5x3.mpg";
  if (QFile::exists(path)) return path;
  QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                               "color=c=0x30c050:size=640x384:rate=25:duration=20", "-c:v", "mpeg1video", "-q:v",
                               "2", path});
  return path;
}

bool Near(QColor a, QColor b, int tolerance = 40) {
  return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
         std::abs(a.blue() - b.blue()) < tolerance;
}

struct Seen {
  int keyBlue = 0;    // pixels of the key colour inside the panel
  double video = 0;   // share of the list area that shows the video's colour
};

Seen Look(const QImage& screen, const QRect& panel, const QRect& list, QColor video) {
  Seen seen;
  for (int y = panel.top(); y <= panel.bottom(); ++y)
    for (int x = panel.left(); x <= panel.right(); ++x)
      if (screen.pixelColor(x, y) == platform::window::kColorKeyBlue) ++seen.keyBlue;
  int hits = 0, total = 0;
  for (int y = list.top(); y <= list.bottom(); y += 2)
    for (int x = list.left(); x <= list.right(); x += 2) {
      ++total;
      if (Near(screen.pixelColor(x, y), video)) ++hits;
    }
  seen.video = total ? double(hits) / total : 0;
  return seen;
}

void Save(const QImage& image, const QString& name) {
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  image.save(dir + "/" + name);
}

QRect ListArea(QWidget* panel, platform::widgets::ListGrid* list) {
  // The part of the list its frame lets through, in screen coordinates.
  const QRect frame = list->parentWidget()->rect().intersected(list->geometry());
  return QRect(list->parentWidget()->mapToGlobal(frame.topLeft()), frame.size()).intersected(panel->geometry());
}

TEST(PanelsOverVideo, NoKeyBluePixelAndTheVideoShowsThroughTheLists) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs X (run under xvfb-run)";
  core::SetFlavour(core::Flavour::Player);
  tunora::test::TempHome home;
  platform::ui::Script::Enable();
  ASSERT_TRUE(setup::LayOutProgramFolder(home.path(), false).ok);
  ASSERT_TRUE(modODBC::Set_ODBC());
  ASSERT_TRUE(modMain::ConnectData());
  platform::mci::UseMpvBackend();
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  MenuActive = 0;
  const QString video = GreenVideo();
  ASSERT_TRUE(QFile::exists(video));

  ShowPlayerWindows();
  frmMain* main = core::Forms::IfLoaded<frmMain>();
  ASSERT_NE(main, nullptr);
  main->Timer1->stop();  // the loop stays out of the way
  ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
  QTest::qWait(300);  // the full-screen size has arrived
  auto* queue = core::Forms::Load<frmPlayList>();
  // The song starts as the loop starts a queued file.
  queue->appendEntry(QueueEntry::OpenedFile(1, video));
  main->Timer1_Timer();
  // The file is looked at and opens aside, the window live meanwhile.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !main->LookingAtSongFile() && !main->StartPending(); }, 60000))
      << "the song never opened";
  ASSERT_GT(modKara::GetMusicLength(), 0);
  for (int i = 0; i < 3; ++i)
    queue->appendEntry(QueueEntry({QString::number(i + 1), QStringLiteral("เพลงที่ %1").arg(i + 1), "a.dat", "1"}));
  auto* hit = core::Forms::Load<frmPlayListHit>();

  struct Panel {
    const char* name;
    QWidget* window;
    platform::widgets::ListGrid* list;
  } panels[] = {{"queue", queue, queue->grdplaylist}, {"hit", hit, hit->grdplaylist}};
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.name);
    // The video's own colour in the list area, before the panel covers it.
    QImage before;
    QColor green;
    for (int i = 0; i < 100; ++i) {  // up to 20 s on a loaded machine
      QTest::qWait(200);
      before = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      green = before.pixelColor(p.window->geometry().center());
      if (green.green() > 150 && green.red() < 100) break;
    }
    ASSERT_GT(green.green(), 150) << "the video plays under the panel";

    p.window->show();
    p.window->raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.window));
    QImage screen;
    Seen seen;
    for (int i = 0; i < 30; ++i) {
      QTest::qWait(300);
      platform::window::RefreshColorKey(p.window);
      screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      seen = Look(screen, p.window->geometry(), ListArea(p.window, p.list), green);
      if (seen.keyBlue == 0 && seen.video > 0.6) break;
    }
    Save(screen, QStringLiteral("panel-%1-over-video.png").arg(p.name));
    EXPECT_EQ(seen.keyBlue, 0);
    EXPECT_GT(seen.video, 0.6);
    p.window->hide();
  }

  modKara::CloseMusic();
  core::Forms::UnloadAll();
  if (media::Form1::IfLoaded()) media::Form1::Unload();
  QTest::qWait(50);
  core::Conn().Close();
  platform::mci::SetExtraMpvOptions({});
}

}  // namespace
}  // namespace player
