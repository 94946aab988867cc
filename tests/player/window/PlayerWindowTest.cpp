// The player window: load order, cheer slots, slideshow, captions, key help.
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QThread>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <thread>
#include <csignal>
#include <atomic>
#include <gtest/gtest.h>

#include "core/mConfig.h"
#include "media/clsSTMovie.h"
#include "media/support/TestMedia.h"
#include "support/WaitFor.h"
#include "platform/fso/Fso.h"
#include "player/queue/frmBarMusicControl.h"
#include "player/queue/frmPlayList.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/PlayerFixture.h"
#include "platform/fso/FuseFolder.h"
#include "player/window/frmHelp.h"
#include "player/window/frmMain.h"

namespace player::test {
namespace {

// Writes a 64×48 picture in one colour, creating its folders first; QImage::save picks the format
// from the file's suffix.
class PlayerWindow : public PlayerFixture {
 protected:
  QString Picture(const QString& name, const QColor& colour) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = home->file(name);
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path));
    return path;
  }
};

// Beyond being loaded, the windows must come in order: the hit panel right after frmMain, then the
// bar, the queue and, last, the overlay.
TEST_F(PlayerWindow, LoadCreatesEveryPlayerWindowAndStartsTheLoop) {
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  for (const char* name : {"frmPlayListHit", "frmBarMusicControl", "frmPlayList", "frmFindMusicTV"})
    EXPECT_TRUE(core::Forms::IsLoaded(name)) << name;
  // The hit panel comes first, the type-ahead overlay last.
  const QStringList order = core::Forms::Loaded();
  EXPECT_LT(order.indexOf("frmPlayListHit"), order.indexOf("frmBarMusicControl"));
  EXPECT_LT(order.indexOf("frmBarMusicControl"), order.indexOf("frmPlayList"));
  EXPECT_LT(order.indexOf("frmPlayList"), order.indexOf("frmFindMusicTV"));
  EXPECT_EQ(order.indexOf("frmPlayListHit"), order.indexOf("frmMain") + 1);
  EXPECT_TRUE(main->Timer1->isActive());
  EXPECT_EQ(main->windowTitle(), "Sorvane Tunora Player 1.011");
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(core::Forms::IfLoaded<frmBarMusicControl>()->isVisible());
  // The queue window is loaded but stays hidden.
  EXPECT_FALSE(core::Forms::IfLoaded<frmPlayList>()->isVisible());
  EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
}

// Thirteen slots, 0 to 12; slots 3 and 7 are empty, and the only spare sounds are a.wav and b.wav,
// so the empty slots take them in turn: slot 3 gets a and slot 7 gets b.
TEST_F(PlayerWindow, MissingCheerSlotsTakeTheSoundFxFilesInTurn) {
  // The shipped soundFX folder is removed so that a.wav and b.wav are the only spares.
  QDir(home->file("soundFX")).removeRecursively();
  const QString a = home->write("soundFX/a.wav", "x");
  const QString b = home->write("soundFX/b.wav", "x");
  for (int n = 0; n <= 12; ++n) {
    if (n == 3 || n == 7) {
      mConfig::write_ini("FX", QString::number(n), "");
      continue;
    }
    mConfig::write_ini("FX", QString::number(n), home->write(QString("fx/%1.wav").arg(n), "x"));
  }
  frmMain* main = StartPlayer();
  WaitForCheerSounds(main);
  ASSERT_EQ(main->FileFX.size(), 13);
  EXPECT_EQ(main->FileFX[3], a);
  EXPECT_EQ(main->FileFX[7], b);
  EXPECT_EQ(main->FileFX[0], home->file("fx/0.wav"));

  // With b deleted and only a.wav listed as a spare, a refresh leaves slot 3 on a and slot 7
  // empty: there is no spare left for it.
  QFile::remove(b);
  main->FileFX2 = QStringList{"a.wav"};
  main->RefreshFileFX();
  WaitForCheerSounds(main);
  EXPECT_EQ(main->FileFX[3], a);
  EXPECT_EQ(main->FileFX[7], QString());
}

// A cheer slot on a share whose look-ups stop: the window loads and answers
// keys meanwhile, the slot counts as missing (a spare sound stands in), the
// other slots keep their files, and the slot holds its file once the share
// answers.
TEST_F(PlayerWindow, ACheerSlotWhoseLookNeverAnswersHoldsNeitherTheLoadNorTheOtherSlots) {
  // The files live in share-source and are seen through a FUSE mount at share, whose look-ups of
  // cheer.wav stall until LetGo.
  const QString source = home->file("share-source"), mount = home->file("share");
  ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
  QFile shared(source + "/cheer.wav");
  ASSERT_TRUE(shared.open(QIODevice::WriteOnly) && shared.write("x") == 1);
  shared.close();
  QDir(home->file("soundFX")).removeRecursively();
  const QString a = home->write("soundFX/a.wav", "x");
  const QString b = home->write("soundFX/b.wav", "x");
  platform::test::FuseFolder fs(source, mount, {"--stall-stat", "cheer.wav"});
  ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
  QStringList slotFiles;
  for (int n = 0; n <= 12; ++n) {
    // Slot 2 points at the stalled share, slot 5 is empty, and every other slot gets its own local
    // file.
    slotFiles << (n == 2 ? mount + "/cheer.wav" : n == 5 ? QString() : home->write(QString("fx/%1.wav").arg(n), "x"));
    mConfig::write_ini("FX", QString::number(n), slotFiles.last());
  }
  // ReturnsWhileHeld checks that the window's load returns while the share's look-up is still
  // stalled.
  ASSERT_TRUE(fs.ReturnsWhileHeld([] { ShowPlayerWindows(); })) << "the player window's load waited on the share";
  frmMain* main = core::Forms::IfLoaded<frmMain>();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(fs.Await("stalled ")) << "the slot's file was never looked at";

  // While the look is stalled, slot 2 counts as missing and takes the first spare, a, and slot 5
  // takes b.
  QStringList held = slotFiles;
  held[2] = a;
  held[5] = b;
  QElapsedTimer failure;
  failure.start();
  // The slots are filled asynchronously, so this polls for up to 30 s.
  while (main->FileFX != held && failure.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(main->FileFX, held);
  EXPECT_TRUE(main->LookingAtCheerSounds());
  auto* bar = core::Forms::IfLoaded<frmBarMusicControl>();
  ASSERT_TRUE(bar->isVisible());
  // Esc hiding the bar shows that the window still handles keys while the look is stalled.
  QTest::keyClick(main->Command1, Qt::Key_Escape);
  EXPECT_FALSE(bar->isVisible()) << "the window did not answer Esc";

  fs.LetGo();
  WaitForCheerSounds(main);
  // Once the share answers, slot 2 keeps its share file, which frees the first spare, a, for slot
  // 5; b is not used any more.
  QStringList answered = slotFiles;
  answered[5] = a;
  EXPECT_EQ(main->FileFX, answered);
}

// A cheer sound on a share whose reads stop: Ctrl+F1 returns at once and
// the window answers the next key; once the share answers, the cheer sounds.
TEST_F(PlayerWindow, ACheerWhoseFileDoesNotAnswerLeavesTheKeysWorking) {
  const QString source = home->file("share-source"), mount = home->file("share");
  ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
  // A long MP3 is used, so the cheer is still sounding when the key's release is checked.
  ASSERT_TRUE(QFile::copy(tunora::test::MediaFile(tunora::test::Media::LongMp3), source + "/cheer.mp3"));
  platform::test::FuseFolder fs(source, mount, {"--stall-read", "cheer.mp3"});
  ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
  mConfig::write_ini("FX", "0", mount + "/cheer.mp3");
  frmMain* main = StartPlayer();
  WaitForCheerSounds(main);
  ASSERT_EQ(main->FileFX.value(0), mount + "/cheer.mp3");
  ASSERT_TRUE(fs.ReturnsWhileHeld([&] { main->Form_KeyDown(112, 2); }))  // Ctrl+F1
      << "the cheer key waited on the share";
  ASSERT_TRUE(fs.Await("stalled ")) << "the cheer's file was never read";
  EXPECT_TRUE(main->FXPlaying());
  auto* bar = core::Forms::IfLoaded<frmBarMusicControl>();
  ASSERT_TRUE(bar->isVisible());
  main->Form_KeyDown(27, 0);
  EXPECT_FALSE(bar->isVisible()) << "the window did not answer Esc";
  // While the read is stalled, nothing sounds yet.
  EXPECT_FALSE(main->OBJSong().isSounding());

  fs.LetGo();
  // Polls for up to 30 s until the released read lets the cheer sound.
  EXPECT_TRUE(tunora::test::WaitFor([&] { return main->OBJSong().isSounding(); }, 30000));
  main->Form_KeyUp(112, 0);
  EXPECT_FALSE(main->OBJSong().isSounding()) << "the key's release ends the cheer";
  // Another cheer lets go of the share's file before it is unmounted.
  main->OBJSong().ST_OpenFile(tunora::test::MediaFile(tunora::test::Media::Wav));
}

// Three slides; successive Timer2 ticks show p2, p3, p1 and then p2 again.
TEST_F(PlayerWindow, SlideshowShowsTheSecondPictureFirstAndWraps) {
  Picture("slides/p1.jpg", Qt::red);
  Picture("slides/p2.jpg", Qt::green);
  Picture("slides/p3.jpg", Qt::blue);
  mConfig::write_ini("display", "PathPicSlide", home->file("slides") + "/");
  frmMain* main = StartPlayer();
  WaitForSlides(main);
  // Timer1 is stopped so the loop cannot change TimeShowPic; -1 is the idle state in which slides
  // advance.
  main->Timer1->stop();
  main->TimeShowPic = -1;
  QStringList shown;
  for (int i = 0; i < 4; ++i) {
    main->Timer2_Timer();
    WaitForSlides(main);
    shown << QFileInfo(main->ShownPicture()).fileName();
  }
  EXPECT_EQ(shown, (QStringList{"p2.jpg", "p3.jpg", "p1.jpg", "p2.jpg"}));
  // During a song the last picture stays.
  main->TimeShowPic = 0;
  main->Timer2_Timer();
  WaitForSlides(main);
  EXPECT_EQ(QFileInfo(main->ShownPicture()).fileName(), "p2.jpg");
}

// A slideshow picture on a share whose reads stop: the window goes on, and
// nothing it or another thread reads as a picture waits behind that read.
TEST_F(PlayerWindow, ASlideWhoseReadNeverAnswersHoldsNoOtherPicture) {
  const QString source = home->file("share-source"), mount = home->file("share");
  ASSERT_TRUE(QDir().mkpath(source) && QDir().mkpath(mount));
  QImage slide(32, 24, QImage::Format_RGB32);
  slide.fill(Qt::red);
  ASSERT_TRUE(slide.save(source + "/p1.jpg") && slide.save(source + "/p2.jpg"));
  const QString local = Picture("local.jpg", Qt::green);
  // Every .jpg read on the share stalls, but listing the folder does not, so File1 still fills.
  platform::test::FuseFolder fs(source, mount, {"--stall-read", "*.jpg"});
  ASSERT_TRUE(fs.Await("ready")) << "the FUSE folder could not be mounted";
  mConfig::write_ini("display", "PathPicSlide", mount + "/");
  frmMain* main = StartPlayer();
  main->Timer1->stop();
  main->TimeShowPic = -1;
  QElapsedTimer listed;
  listed.start();
  while (main->File1.isEmpty() && listed.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(main->File1.size(), 2);
  main->Timer2_Timer();
  ASSERT_TRUE(fs.Await("stalled ")) << "the slide was never read";
  // A picture read on another thread meanwhile (as the window's own are).
  std::atomic<bool> read{false};
  // A local picture is read on another thread while the slide's read is stalled; the atomic flag
  // is polled every 20 ms for up to 20 s.
  std::thread reader([&] { read = !QImageReader(local).read().isNull(); });
  QElapsedTimer waited;
  waited.start();
  while (!read && waited.elapsed() < 20000) QThread::msleep(20);
  EXPECT_TRUE(read) << "a local picture waited behind the stalled slide";
  // LetGo comes before join, so the join cannot hang if the reader is stuck behind the stalled
  // read.
  fs.LetGo();
  reader.join();
}

// With no slide pictures to show, a Timer2 tick in the idle state shows title.jpg from the program
// folder.
TEST_F(PlayerWindow, EmptySlideFolderShowsTheTitlePicture) {
  const QString title = Picture("title.jpg", Qt::yellow);
  frmMain* main = StartPlayer();
  WaitForSlides(main);
  main->TimeShowPic = -1;
  main->Timer2_Timer();
  WaitForSlides(main);
  EXPECT_EQ(main->ShownPicture(), title);
}

// Every ListFiles call fails, so the slide list and the spare sounds come out empty, yet the
// window loads, the overlay exists, the loop runs and all 13 cheer slots are still there.
TEST_F(PlayerWindow, FoldersThatCannotBeListedCountAsEmptyAndTheLoadGoesOn) {
  platform::FaultyFileSystem faulty;
  faulty.Fail("ListFiles", "", 76);
  // faulty is a local, so the override is removed before the checks and before faulty goes out of
  // scope.
  platform::SetFileSystem(&faulty);
  frmMain* main = StartPlayer();
  ASSERT_NE(main, nullptr);
  WaitForSlides(main);
  platform::SetFileSystem(nullptr);
  EXPECT_TRUE(main->File1.isEmpty());
  EXPECT_TRUE(main->FileFX2.isEmpty());
  EXPECT_TRUE(core::Forms::IsLoaded("frmFindMusicTV"));
  EXPECT_TRUE(main->Timer1->isActive());
  EXPECT_EQ(main->FileFX.size(), 13);
}

// The caption box is 70 pixels wide, or the text's advance plus 8 when that is wider, and sits
// flush with PicShow's right edge; "F" fits within 70. With MenuActive -1, a Timer3 tick leaves
// the caption up; at 0 it hides the caption, clears its text and stops Timer3.
TEST_F(PlayerWindow, CaptionShowsTopRightAndHidesAfterItsTimer) {
  frmMain* main = StartPlayer();
  main->setCaptionTitle("เล่นเพลง", 70);
  EXPECT_TRUE(main->picTitle->isVisible());
  // 70 pixels, or wider when the text needs it (it shows whole), at the right edge.
  EXPECT_EQ(main->picTitle->width(),
            std::max(70, main->lblTitle->fontMetrics().horizontalAdvance(main->lblTitle->text()) + 8));
  EXPECT_EQ(main->picTitle->x(), main->PicShow->width() - main->picTitle->width());
  main->setCaptionTitle("F", 70);
  EXPECT_EQ(main->picTitle->width(), 70);
  EXPECT_EQ(main->picTitle->x(), main->PicShow->width() - 70);
  MenuActive = -1;
  main->Timer3_Timer();  // suspended: stays
  EXPECT_TRUE(main->picTitle->isVisible());
  MenuActive = 0;
  main->Timer3_Timer();
  EXPECT_FALSE(main->picTitle->isVisible());
  EXPECT_TRUE(main->lblTitle->text().isEmpty());
  EXPECT_FALSE(main->Timer3->isActive());
}

TEST_F(PlayerWindow, KeyHelpHasItsTwentyNineLinesUntilClicked) {
  frmMain* main = StartPlayer();
  const QString text = main->SetHelp(main->lblSetHelp);
  const QStringList lines = text.split('\r');
  // Splitting 29 lines that each end in '\r' gives 30 parts, the last one empty.
  ASSERT_EQ(lines.size(), 30);  // 29 lines, each followed by a carriage return
  EXPECT_TRUE(lines[0].startsWith(" F1...."));
  EXPECT_TRUE(lines[13].contains("Ctrl+Q"));
  EXPECT_TRUE(lines[12].isEmpty());
  EXPECT_TRUE(lines[28].contains("เสียงเชียร์ขณะร้องเพลง"));
  EXPECT_TRUE(main->lblSetHelp->isVisible());
  main->lblSetHelp_Click();
  EXPECT_FALSE(main->lblSetHelp->isVisible());
}

// The help window reads key.txt from the program folder, stays on top, and unloads itself on OK.
TEST_F(PlayerWindow, HelpWindowShowsKeyTxtAndCloses) {
  home->write("key.txt", "F1 help");
  frmHelp* help = core::Forms::Load<frmHelp>();
  EXPECT_EQ(help->HelpFile(), home->file("key.txt"));
  EXPECT_TRUE(help->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(help->txtHelp->toPlainText(), "F1 help");
  help->cmdOk_Click();
  EXPECT_FALSE(core::Forms::IsLoaded("frmHelp"));
}

}  // namespace
}  // namespace player::test
