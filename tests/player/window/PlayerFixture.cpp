/*
 * Sets up and tears down each player test on a temporary program folder, and gives the tests
 * helpers over it. SetUp lays out the folder, checks that config.ini points at the folder's own
 * karaoke.mdb, removes the old log, connects, and switches the media channel to the recording
 * backend with its command log on. TearDown unloads the windows, flushes events, stops the title
 * key fill and closes the connection before the folder is dropped. The helpers add library rows
 * and files, feed and read the queue, set the device's status answers, and read back counts,
 * commands and the log. The free wait functions keep handling events for up to 30 s while the
 * window reports an asynchronous look or read still running.
 */
#include "player/window/PlayerFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include "core/Conn.h"
#include "core/NameKeyFill.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "library/PlayCountQueue.h"
#include "media/Form1.h"
#include "platform/mci/Mci.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/frmMain.h"
#include "setup/ProgramFolderLayout.h"

namespace player::test {

// Three rounds, because a handled event or a deletion can post further events; sendPostedEvents
// with DeferredDelete runs pending deleteLater deletions, which processEvents called outside an
// event loop leaves waiting.
void Flush() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// One pass of the loop, then a wait for the file look the pass asked for, so whatever the pass
// starts is done before the test checks it.
void Tick(frmMain* main) {
  main->Timer1_Timer();
  WaitForSongFileLook(main);
}

// WaitForMoreEvents blocks for up to 50 ms per round, so the loop sleeps while nothing is posted;
// after 30 s it stops and records a failure instead of hanging the test.
void WaitForSongFileLook(frmMain* main) {
  QElapsedTimer failure;
  failure.start();
  while (main->LookingAtSongFile() && failure.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_FALSE(main->LookingAtSongFile()) << "the look at the song's file never answered";
}

// Same bounded wait as WaitForSongFileLook, here on the slideshow's folder listing and picture
// reads.
void WaitForSlides(frmMain* main) {
  QElapsedTimer failure;
  failure.start();
  while (main->ReadingSlides() && failure.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_FALSE(main->ReadingSlides()) << "a slideshow read never answered";
}

// Same bounded wait, on the looks at the cheer slots' files.
void WaitForCheerSounds(frmMain* main) {
  QElapsedTimer failure;
  failure.start();
  while (main->LookingAtCheerSounds() && failure.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_FALSE(main->LookingAtCheerSounds()) << "a cheer slot's look never answered";
}

// The order matters: the layout must exist before config.ini is read, and the ODBC set-up and the
// connection then take the database path from it; the log is removed so that LogText shows only
// this test's entries.
void PlayerFixture::SetUp() {
  core::SetFlavour(core::Flavour::Player);
  home = std::make_unique<tunora::test::TempHome>();
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  // The program folder as installed: shipped settings, empty library, sounds.
  const setup::LayoutResult layout = setup::LayOutProgramFolder(home->path(), false);
  ASSERT_TRUE(layout.ok) << layout.error.toStdString();
  // Confirms that no test touches a library outside its own temp folder.
  ASSERT_EQ(mConfig::read_ini("DataBase", "DataBasePath"), home->file("karaoke.mdb"));
  QFile::remove(mConfig::LogFilePath());
  ASSERT_TRUE(modODBC::Set_ODBC());
  ASSERT_TRUE(modMain::ConnectData());
  // The backend comes back by reference and the fixture does not own it; device only points at it.
  device = &platform::mci::UseRecordingBackend();
  platform::mci::SetCommandLogEnabled(true);
  platform::mci::ClearCommandLog();
  MenuActive = 0;
}

// Windows are unloaded and their deferred deletions flushed before the connection closes; home is
// reset last, so the folder outlives every step above that may use it.
void PlayerFixture::TearDown() {
  core::Forms::UnloadAll();
  if (media::Form1::IfLoaded()) media::Form1::Unload();
  Flush();
  // A title key fill the test began ends with its library.
  core::schema::NameKeyFill::Stop();
  core::Conn().Close();
  platform::mci::SetCommandLogEnabled(false);
  platform::ui::Script::Reset();
  MenuActive = 0;
  home.reset();
}

// The folder is created even when saveData fails; that failure is only recorded as a test failure
// and the folder is still returned.
QString PlayerFixture::AddAlbum(const QString& id, const QString& name) {
  const QString folder = home->file("song/" + name) + "/";
  QDir().mkpath(folder);
  library::clsAlbum album;
  album.id = id;
  album.nameAlbum = name;
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = "pop";
  album.groupSong = "label";
  album.Memmo = "-";
  album.pathFile = folder;
  EXPECT_TRUE(album.saveData(id));
  return folder;
}

// Reads the album back to get its folder, so the path is that folder plus fileName; for album
// "Demo" and "one.mp3" this gives song/Demo/one.mp3 in the temp home. A failed open is recorded
// and the path is still returned.
QString PlayerFixture::AddSong(const QString& id, const QString& albumId, const QString& title,
                               const QString& fileName, const QByteArray& bytes) {
  library::clsAlbum album;
  EXPECT_TRUE(album.GetData(albumId));
  library::clsSong song;
  EXPECT_TRUE(song.saveDataAll(id, albumId, title, "artist", "1", "-", fileName));
  const QString path = album.pathFile + fileName;
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

int PlayerFixture::PlayCount(const QString& songId) {
  // A count that met a lock (the player's own title-key fill on a busy
  // machine) is written aside a moment later: read once it is in.
  EXPECT_TRUE(library::PlayCountQueue::WaitWritten(60000)) << "a kept play count was never written";
  return StoredPlayCount(songId);
}

// A song id with no row gives a null value, and toInt turns it into 0.
int PlayerFixture::StoredPlayCount(const QString& songId) {
  return core::Conn().Scalar("SELECT vote FROM song WHERE id = ?", {songId}).toInt();
}

frmMain* PlayerFixture::StartPlayer() {
  ShowPlayerWindows();
  return core::Forms::IfLoaded<frmMain>();
}

frmPlayList* PlayerFixture::Queue() { return core::Forms::Load<frmPlayList>(); }

void PlayerFixture::Enqueue(const QStringList& cells) { Queue()->appendEntry(QueueEntry(cells)); }

QStringList PlayerFixture::QueueKeys() {
  QStringList keys;
  // Reads cell 3 of each row through Queue, which goes through Forms::Load on each call.
  for (int i = 0; i < Queue()->ListCount(); ++i) keys << Queue()->cell(i, 3);
  return keys;
}

// Takes a snapshot and then clears the log, so two calls in a row never return the same command
// twice.
QStringList PlayerFixture::TakeCommands() {
  QStringList commands = platform::mci::CommandLog();
  platform::mci::ClearCommandLog();
  return commands;
}

// insert replaces any earlier answer for the same key; both values are stored as decimal strings.
void PlayerFixture::SetStatus(long length, long position) {
  device->statusReply.insert("length", QString::number(length));
  device->statusReply.insert("position", QString::number(position));
}

QString PlayerFixture::Ini(const QString& section, const QString& key) { return mConfig::read_ini(section, key); }

// A missing log (SetUp removes it) reads as an empty string, which the tests take to mean nothing
// was logged; otherwise the bytes are decoded as cp874.
QString PlayerFixture::LogText() {
  QFile file(mConfig::LogFilePath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return platform::cp874::Decode(file.readAll());
}

}  // namespace player::test
