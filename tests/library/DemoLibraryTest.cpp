// The demo album made at setup: real media, registered through the classes.
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QProcess>
#include <QRegularExpression>

#include "LibraryFixture.h"
#include "core/Conn.h"
#include "library/DemoLibrary.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"

namespace tunora::test {
namespace {

// Starts the program, waits up to 60 seconds for it to end, and returns stdout and stderr merged
// into one UTF-8 text. The tests read results from that text: ffmpeg and ffprobe print their
// reports there.
QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAll());
}

// The loudest sample of left minus right, in dB: far below 0 when both channels carry the same.
double ChannelDifferenceDb(const QString& file) {
  // The pan filter mixes the first channel minus the second into one mono channel, and
  // volumedetect prints that channel's peak as "max_volume"; the null muxer writes no file.
  const QString out = RunTool("ffmpeg", {"-hide_banner", "-i", file, "-af", "pan=mono|c0=c0-c1,volumedetect", "-f",
                                     "null", "-"});
  const auto m = QRegularExpression("max_volume: (-?[0-9.]+) dB").match(out);
  // With no "max_volume" line (tool missing, file unreadable), -1000 comes back, so the test's
  // "greater than -20" check fails instead of passing.
  return m.hasMatch() ? m.captured(1).toDouble() : -1000;
}

class DemoTest : public LibraryTest {};

TEST_F(DemoTest, MakesAndRegistersFourSongsOnce) {
  // Closing first also checks that CreateDemoLibrary opens and closes a connection of its own:
  // afterwards none is left open.
  core::Conn().Close();  // the setup tool calls it without an open connection
  QString why;
  QStringList ids;
  ASSERT_TRUE(library::demo::CreateDemoLibrary(home->path(), &why, &ids)) << why.toStdString();
  EXPECT_EQ(ids, (QStringList{"10001", "10002", "10003", "10004"}));
  EXPECT_FALSE(core::Conn().IsOpen());

  // The connection is reopened only to inspect what the setup registered.
  core::Conn().OpenFile(home->file("karaoke.mdb"));
  library::clsAlbum album;
  ASSERT_TRUE(album.GetDataName(library::demo::DemoAlbumName()));
  EXPECT_EQ(album.id, "0001");
  EXPECT_EQ(album.pathFile, home->file("song/0001"));
  // The album counter now holds 0001, so the next album identifier handed out is 0002.
  EXPECT_EQ(album.GetRunAlbum(), "0002");

  platform::widgets::ListGrid grid;
  library::clsSong song;
  ASSERT_TRUE(song.GetDataGrd("0001", grid));
  ASSERT_EQ(grid.ListCount(), 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(grid.CellPicture(r, 1), 4) << r;  // every file is there
  EXPECT_EQ(grid.CellText(3, 6), "0004.mp3");
  // Only with TUNORA_SCREENSHOTS set: the grid is drawn and saved, and ffmpeg saves one frame
  // taken 5 seconds into the second song's video.
  const QString shots = qEnvironmentVariable("TUNORA_SCREENSHOTS");
  if (!shots.isEmpty()) {  // a look at what a newcomer sees
    grid.setFont(QFont("Loma", 11));
    grid.resize(1000, 180);
    grid.show();
    QCoreApplication::processEvents();
    grid.grab().save(shots + "/demo-song-list.png");
    RunTool("ffmpeg", {"-loglevel", "error", "-y", "-ss", "5", "-i", home->file("song/0001/0002.dat"), "-frames:v",
                       "1", shots + "/demo-frame.png"});
  }
  EXPECT_TRUE(song.getInfoSong("10001").startsWith(QStringLiteral("เพลง:ลมหนาว /  ศิลปิน :ทูโนรา แบนด์")));
  // Four songs were numbered in album 0001, so the next run number is 0005.
  EXPECT_EQ(song.GetRunSong("0001"), "0005");

  const QString video = home->file("song/0001/0001.dat");
  const QString probe = RunTool("ffprobe", {"-hide_banner", video});
  EXPECT_TRUE(probe.contains("mpeg1video")) << probe.toStdString();
  EXPECT_TRUE(probe.contains("stereo")) << probe.toStdString();
  // A peak difference above -20 dB means the two channels carry different sound; identical
  // channels would cancel to near silence.
  EXPECT_GT(ChannelDifferenceDb(video), -20.0);  // music left, melody right
  EXPECT_TRUE(RunTool("ffprobe", {"-hide_banner", home->file("song/0001/0004.mp3")}).contains("mp3"));

  // A second run finds the album and adds nothing.
  ASSERT_TRUE(library::demo::CreateDemoLibrary(home->path(), &why)) << why.toStdString();
  // Still four songs after the second run, so nothing was registered twice, and the empty log
  // shows no error was written.
  EXPECT_EQ(song.GetDataCount(), "4");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

// Without karaoke.mdb the setup must fail with a reason and must not leave a new database file
// behind.
TEST_F(DemoTest, MissingDatabaseIsReportedNotCreated) {
  core::Conn().Close();
  QFile::remove(home->file("karaoke.mdb"));
  QString why;
  EXPECT_FALSE(library::demo::CreateDemoLibrary(home->path(), &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(home->file("karaoke.mdb")));
}

}  // namespace
}  // namespace tunora::test
