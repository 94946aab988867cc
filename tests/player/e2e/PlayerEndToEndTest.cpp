// The real TunoraPlayer, started by its Main on a temp program folder: two
// songs typed into the type-ahead search play in turn and are counted, the
// exit menu ends the program, and a clean run leaves log.txt empty.
// Screenshots of the slideshow and of a playing song land in
// $TUNORA_SCREENSHOTS (default: the temp folder).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef None
#undef KeyPress
#undef KeyRelease
#undef Bool
#undef Status

#include "core/Conn.h"
#include "core/mConfig.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "media/support/TestMedia.h"
#include "platform/app/ProgramFolder.h"
#include "setup/ProgramFolderLayout.h"

namespace {

// The test command's X server: keys typed into whichever window has the
// input focus, and pictures of the whole screen.
class XDisplay {
 public:
  XDisplay() : display_(XOpenDisplay(nullptr)) {}
  ~XDisplay() {
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

  void Tap(KeySym sym, unsigned int state = 0) {
    Send(sym, state, true);
    Send(sym, state, false);
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) Tap(static_cast<KeySym>(*c));
  }
  QImage Grab() {
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, root, &attributes);
    XImage* image = XGetImage(display_, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return {};
    QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
      for (int x = 0; x < attributes.width; ++x) picture.setPixel(x, y, XGetPixel(image, x, y) & 0xffffff);
    XDestroyImage(image);
    return picture;
  }

 private:
  void Send(KeySym sym, unsigned int state, bool press) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    XKeyEvent e{};
    e.type = press ? 2 : 3;  // KeyPress, KeyRelease
    e.display = display_;
    e.window = focus;
    e.root = DefaultRootWindow(display_);
    e.subwindow = 0;
    e.time = CurrentTime;
    e.same_screen = 1;
    e.state = state;
    e.keycode = XKeysymToKeycode(display_, sym);
    XSendEvent(display_, focus, 1, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(display_);
    QThread::msleep(40);
  }
  Display* display_;
};

QString ScreenshotDir() {
  const QString dir = qEnvironmentVariableIsSet("TUNORA_SCREENSHOTS") ? qEnvironmentVariable("TUNORA_SCREENSHOTS")
                                                                      : QDir::tempPath() + "/tunora-screens";
  QDir().mkpath(dir);
  return dir;
}

void Screenshot(XDisplay& display, const QString& name) {
  const QImage picture = display.Grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(ScreenshotDir() + "/" + name));
}

int PlayCount(const QString& db, const QString& id) {
  platform::db::Connection connection;
  connection.OpenFile(db);
  return connection.Scalar("SELECT vote FROM song WHERE id = ?", {id}).toInt();
}

template <class Done>
bool WaitFor(Done done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (done()) return true;
    QCoreApplication::processEvents();
    QThread::msleep(100);
  }
  return done();
}

TEST(PlayerEndToEnd, TwoTypedSongsPlayInTurnAreCountedAndTheProgramEndsCleanly) {
  XDisplay keys;
  ASSERT_TRUE(keys.ok()) << "no X display";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString home = folder.path();
  const setup::LayoutResult layout = setup::LayOutProgramFolder(home, false);
  ASSERT_TRUE(layout.ok) << layout.error.toStdString();

  // The library: one album, two short songs (real media).
  platform::SetProgramFolderOverride(home);
  mConfig::write_ini("display", "votesound", "0");
  mConfig::write_ini("display", "cuttitle", "0");
  const QString db = home + "/karaoke.mdb";
  core::Conn().OpenFile(db);
  const QString albumFolder = home + "/song/Demo/";
  QDir().mkpath(albumFolder);
  library::clsAlbum album;
  album.id = "0001";
  album.nameAlbum = "Demo";
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = "pop";
  album.groupSong = "-";
  album.Memmo = "-";
  album.pathFile = albumFolder;
  ASSERT_TRUE(album.saveData("0001"));
  library::clsSong song;
  ASSERT_TRUE(song.saveDataAll("00010001", "0001", "Alpha", "artist", "1", "-", "alpha.mp3"));
  ASSERT_TRUE(song.saveDataAll("00010002", "0001", "Bravo", "artist", "1", "-", "bravo.mp3"));
  core::Conn().Close();
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::Mp3), albumFolder + "alpha.mp3"));
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::Mp3), albumFolder + "bravo.mp3"));
  platform::SetProgramFolderOverride({});
  QFile::remove(home + "/log.txt");

  QProcess player;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TUNORA_HOME", home);
  env.insert("TUNORA_REGISTRY", home + "/registry.ini");
  env.insert("TUNORA_UI_SCRIPT", home + "/answers.txt");
  env.insert("TUNORA_AUDIO", "memory");
  env.insert("QT_QPA_PLATFORM", "xcb");
  player.setProcessEnvironment(env);
  player.setProcessChannelMode(QProcess::ForwardedChannels);
  player.start(QStringLiteral(TUNORA_BIN_DIR) + "/TunoraPlayer", {});
  ASSERT_TRUE(player.waitForStarted(10000));

  QThread::msleep(9000);  // the slideshow starts on the second idle tick, then every five seconds
  Screenshot(keys, "player-slideshow.png");

  keys.Type("alpha");
  keys.Tap(XK_Return);
  QThread::msleep(1500);
  keys.Type("bravo");
  keys.Tap(XK_Return);
  QThread::msleep(600);
  keys.Tap(XK_Escape);  // the bar comes back over the playing song
  QThread::msleep(700);
  Screenshot(keys, "player-playing.png");

  EXPECT_TRUE(WaitFor([&] { return PlayCount(db, "00010001") == 1 && PlayCount(db, "00010002") == 1; }, 40000))
      << "counts " << PlayCount(db, "00010001") << ", " << PlayCount(db, "00010002");

  keys.Tap(XK_q, ControlMask);
  QThread::msleep(1500);
  Screenshot(keys, "player-exit-menu.png");
  keys.Tap(XK_2);
  EXPECT_TRUE(player.waitForFinished(15000));
  EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(player.exitCode(), 0);
  if (player.state() != QProcess::NotRunning) player.kill();

  QFile log(home + "/log.txt");
  const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
  EXPECT_TRUE(logged.isEmpty()) << logged.toStdString();
  QFile asked(home + "/answers.txt.asked");
  EXPECT_FALSE(asked.exists()) << "a box was asked";
}

}  // namespace
