// The media channel: the command strings it sends (recording backend) and
// what a user gets from real files (mpv backend).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "media/MediaLibraryNotice.h"
#include "media/modKara.h"
#include "media/support/TestMedia.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvLibrary.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/ui/Ui.h"
#include "support/TempHome.h"

using tunora::test::Media;
using tunora::test::MediaFile;

namespace {

// The recording backend stores each command string and answers status queries from statusReply, so
// these tests check exactly what modKara sends without playing anything; TearDown puts mpv back
// for the other suites.
class modKaraRecorded : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    recorder = &platform::mci::UseRecordingBackend();
  }
  void TearDown() override { platform::mci::UseMpvBackend(); }
  // A one-byte file is enough, because only the path's existence and name matter to modKara here.
  QString Existing(const QString& name) { return home.write(name, "x"); }
  tunora::test::TempHome home;
  platform::mci::RecordingBackend* recorder = nullptr;
};

// OpenMusic returns -1 on success and 0 on refusal. A DAT open sends four commands: close the
// alias first, then open with the box's handle as parent, then ask for the window handle, then set
// milliseconds as the time format.
TEST_F(modKaraRecorded, OpenSendsCloseOpenAndTimeFormat) {
  QWidget box;
  const QString dat = Existing("song/AVSEQ01.DAT");
  EXPECT_EQ(modKara::OpenMusic(dat, &box), -1);
  const QString handle = QString::number(platform::mci::HandleOf(&box));
  EXPECT_EQ(recorder->commands,
            (QStringList{"close KOVELTA",
                         "open \"" + dat + "\" type mpegvideo alias KOVELTA parent " + handle + " style Child ",
                         "status KOVELTA window handle", "set KOVELTA time format milliseconds"}));

  // An audio kind is opened the same way but its window is not looked up.
  recorder->commands.clear();
  const QString wav = Existing("a.wav");
  EXPECT_EQ(modKara::OpenMusic(wav, &box), -1);
  // Three commands: the same close, open and time format, without the window-handle query.
  EXPECT_EQ(recorder->commands.size(), 3);
  EXPECT_TRUE(recorder->commands[1].startsWith("open \"" + wav + "\" type mpegvideo"));
  EXPECT_TRUE(recorder->commands[1].endsWith("style Child "));
}

// .rm, .ram and .ra names are turned away before any command is sent, so the song opened before
// them stays open under its alias.
TEST_F(modKaraRecorded, RealPlayerFilesAreRefusedAndTheSongStaysOpen) {
  ASSERT_EQ(modKara::OpenMusic(Existing("a.mp3"), nullptr), -1);
  for (const char* name : {"clip.rm", "list.ram", "radio.ra"}) {
    recorder->commands.clear();
    EXPECT_EQ(modKara::OpenMusic(Existing(name), nullptr), 0) << name;
    EXPECT_TRUE(recorder->commands.isEmpty()) << name;
  }
  EXPECT_TRUE(recorder->openAliases.contains("KOVELTA"));
}

TEST_F(modKaraRecorded, AMissingPathIsARefusedOpen) {
  recorder->refusedVerbs.insert("open");
  // The refused open still sends three commands, returns 0, and leaves length and position reading
  // 0.
  EXPECT_EQ(modKara::OpenMusic(home.file("missing.dat"), nullptr), 0);
  EXPECT_EQ(recorder->commands.size(), 3);
  EXPECT_EQ(modKara::GetMusicLength(), 0);
  EXPECT_EQ(modKara::GetMusicPos(), 0);
  EXPECT_TRUE(home.read("log.txt").isEmpty()) << "a refusal is no error";
}

TEST_F(modKaraRecorded, DeviceKindsByTheLastThreeCharacters) {
  const QList<std::pair<QString, QString>> cases = {
      {"a.mid", "Sequencer"},  {"A.RMI", "Sequencer"},   {"x.kar.idi", "Sequencer"}, {"a.wav", "Waveaudio"},
      {"a.wma", "MPEGVideo2"}, {"a.wm", "MPEGVideo2"},   {"a.asf", "MPEGVideo2"},    {"a.rm", "RealPlayer"},
      {"a.ram", "RealPlayer"}, {"a.ra", "RealPlayer"},   {"a.dat", "MPEGVideo"},     {"a.mp3", "MPEGVideo"},
      {"a.mpe", "MPEGVideo"},  {"", "MPEGVideo"},        {"wm", "MPEGVideo"}};
  // The kind comes from the last three characters in any case: "A.RMI" is a sequencer, "x.kar.idi"
  // ends in "idi" and is one too, "a.wm" ends in ".wm" and is MPEGVideo2, while "wm" and the empty
  // name fall back to MPEGVideo.
  for (const auto& [name, kind] : cases) EXPECT_EQ(modKara::GetDriverID(name), kind) << name.toStdString();
  // The open looks at the 8.3 name: ".rmvb" ends in "RMV" and is played.
  recorder->commands.clear();
  EXPECT_EQ(modKara::OpenMusic(Existing("movie.rmvb"), nullptr), -1);
  EXPECT_FALSE(recorder->commands.isEmpty());
}

TEST_F(modKaraRecorded, TransportCommandsAndWhatDoesNothing) {
  ASSERT_EQ(modKara::OpenMusic(Existing("a.mp3"), nullptr), -1);
  recorder->commands.clear();
  // Six actions give the first four commands below, so two of them send nothing.
  for (long action : {0L, 1L, 2L, 3L, 4L, 5L}) modKara::doPlay(action);
  EXPECT_EQ(modKara::PlayMusic(), -1);
  EXPECT_EQ(modKara::SetMusicPos(30000), -1);
  EXPECT_EQ(modKara::SetSpeed(1500), -1);
  EXPECT_EQ(modKara::SetAudioSource(2), -1);
  // Only some source numbers are accepted: 2 sends "source to right", while 3 and -1 return 0 and
  // send nothing.
  EXPECT_EQ(modKara::SetAudioSource(3), 0);
  EXPECT_EQ(modKara::SetAudioSource(-1), 0);
  EXPECT_EQ(modKara::PlayFullScreen(), -1);
  EXPECT_EQ(recorder->commands,
            (QStringList{"play KOVELTA", "pause KOVELTA", "seek KOVELTA to 0", "resume KOVELTA", "play KOVELTA",
                         "seek KOVELTA to 30000", "set KOVELTA speed 1500", "setaudio KOVELTA source to right",
                         "play KOVELTA fullscreen"}));
  EXPECT_EQ(modKara::CloseMusic(), -1);
  // The first close ends the open song; the second finds nothing open and returns 0.
  EXPECT_EQ(modKara::CloseMusic(), 0);
}

TEST_F(modKaraRecorded, StatusRepliesAreReadAsNumbers) {
  ASSERT_EQ(modKara::OpenMusic(Existing("a.mp3"), nullptr), -1);
  recorder->statusReply.insert("length", "183000.5");
  recorder->statusReply.insert("position", "1234abc");
  recorder->statusReply.insert("window handle", "");
  // Replies are read up to the first character that is not part of a whole number: "183000.5"
  // gives 183000, "1234abc" gives 1234, and an empty reply gives 0.
  EXPECT_EQ(modKara::GetMusicLength(), 183000);
  EXPECT_EQ(modKara::GetMusicPos(), 1234);
  EXPECT_EQ(modKara::GetWindowHandle(), 0);
}

TEST_F(modKaraRecorded, SoundOffIsResetByTheNextOpen) {
  ASSERT_EQ(modKara::OpenMusic(Existing("a.mp3"), nullptr), -1);
  recorder->commands.clear();
  // AudioOff follows the switch: -1 after "setaudio off", 0 after "setaudio on".
  modKara::SetAudioOnOff(-1);
  EXPECT_EQ(modKara::AudioOff, -1);
  modKara::SetAudioOnOff(0);
  EXPECT_EQ(modKara::AudioOff, 0);
  EXPECT_EQ(recorder->commands, (QStringList{"setaudio KOVELTA off", "setaudio KOVELTA on"}));
  modKara::SetAudioOnOff(-1);
  // The next song's device plays with sound on, and the switch says so.
  ASSERT_EQ(modKara::OpenMusic(Existing("b.mp3"), nullptr), -1);
  EXPECT_EQ(modKara::AudioOff, 0);
}

TEST_F(modKaraRecorded, VolumeStepsSetTheSessionLevel) {
  // The session level for steps 0..6 runs from 0 to 65535; step 3, for example, is 31868.
  const quint16 levels[] = {0, 10280, 20560, 31868, 42919, 54227, 65535};
  for (int step = 0; step <= 6; ++step) {
    modKara::SetVolume(step);
    EXPECT_EQ(platform::mci::SessionLevel(), levels[step]) << step;
  }
  modKara::SetVolume(3);
  // Steps 7 and -1 are outside 0..6 and leave the level where step 3 put it.
  modKara::SetVolume(7);
  modKara::SetVolume(-1);
  EXPECT_EQ(platform::mci::SessionLevel(), 31868);
  EXPECT_TRUE(recorder->commands.isEmpty()) << "the volume is no MCI command";
  // The session level is process-wide, so full volume is restored for the tests that follow.
  modKara::SetVolume(6);
}

TEST_F(modKaraRecorded, FitsTheVideoToThePictureBox) {
  ASSERT_EQ(modKara::OpenMusic(Existing("a.dat"), nullptr), -1);
  recorder->commands.clear();
  QWidget box;
  box.resize(800, 600);
  modKara::setScreenWindown(&box);
  // The put command takes its width and height from the box's size, here 800 by 600, with runs of
  // three spaces between its words.
  EXPECT_EQ(recorder->commands, QStringList{"put   KOVELTA   window   at   0   0   800   600"});
}

// These tests use real mpv with null audio; the song is closed in TearDown because modKara keeps
// one channel for the whole process.
class modKaraPlaying : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    platform::mci::UseMpvBackend();
    platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  }
  void TearDown() override {
    modKara::CloseMusic();
    platform::mci::SetExtraMpvOptions({});
    platform::mci::MpvLibrary::UseFileNameForTests({});
  }
  tunora::test::TempHome home;
};

TEST_F(modKaraPlaying, TwoOpensInARowLeaveOneDevice) {
  QWidget box;
  box.resize(320, 240);
  ASSERT_EQ(modKara::OpenMusic(MediaFile(Media::VcdDat), &box), -1);
  // Lengths are in milliseconds: the 4 s DAT reads about 4000, the 3 s MP3 about 3000.
  EXPECT_NEAR(modKara::GetMusicLength(), 4000, 40);
  EXPECT_NE(modKara::GetWindowHandle(), 0);
  ASSERT_EQ(modKara::OpenMusic(MediaFile(Media::Mp3), &box), -1);
  EXPECT_NEAR(modKara::GetMusicLength(), 3000, 60);
  // The second open replaced the first, so only one close finds a song.
  EXPECT_EQ(modKara::CloseMusic(), -1);
  EXPECT_EQ(modKara::CloseMusic(), 0) << "nothing else was open";
  EXPECT_EQ(modKara::GetMusicLength(), 0);
}

TEST_F(modKaraPlaying, AVideoShowsInsideTheBoxAndASongWithoutVideoLeavesItAlone) {
  QWidget box;
  box.resize(320, 240);
  box.show();
  // Video is drawn on a child widget named "mciVideoSurface" inside the box; it is looked up again
  // each time because closing removes it.
  auto surface = [&] { return box.findChild<QWidget*>("mciVideoSurface"); };
  ASSERT_EQ(modKara::OpenMusic(MediaFile(Media::VcdDat), &box), -1);
  ASSERT_NE(surface(), nullptr);
  EXPECT_TRUE(surface()->isVisible());
  EXPECT_EQ(surface()->geometry(), QRect(0, 0, 320, 240));
  box.resize(640, 480);
  modKara::setScreenWindown(&box);
  // setScreenWindown resizes the surface to the box's new size, 640 by 480.
  EXPECT_EQ(surface()->geometry(), QRect(0, 0, 640, 480));
  ASSERT_EQ(modKara::OpenMusic(MediaFile(Media::Mp3), &box), -1);
  ASSERT_NE(surface(), nullptr);
  EXPECT_FALSE(surface()->isVisible()) << "an MP3 keeps the box's picture visible";
  modKara::CloseMusic();
  EXPECT_EQ(surface(), nullptr);
}

TEST_F(modKaraPlaying, ClosingThePictureBoxClosesTheSong) {
  auto* box = new QWidget;
  box->resize(320, 240);
  ASSERT_EQ(modKara::OpenMusic(MediaFile(Media::VcdDat), box), -1);
  ASSERT_EQ(modKara::PlayMusic(), -1);
  // Deleting the box ends the song: the length reads 0, no close is left to do, and the next open
  // succeeds.
  delete box;
  EXPECT_EQ(modKara::GetMusicLength(), 0);
  EXPECT_EQ(modKara::CloseMusic(), 0);
  ASSERT_EQ(modKara::OpenMusic(MediaFile(Media::Mp3), nullptr), -1) << "the channel opens again";
}

TEST_F(modKaraPlaying, VolumeStepsSetTheLevelOfTheSongThatIsOpen) {
  // Each step is heard at its wave-out level, also when it is chosen while
  // the song is already open (as Page Up / Page Down do).
  const QString out = tunora::test::ScratchDir() + "/steps.wav";
  // Each render starts at full volume and changes the step only after the open, then plays to the
  // end into a PCM file and returns the 440 Hz level of the left channel.
  auto render = [&](long step) {
    QFile::remove(out);
    platform::mci::SetExtraMpvOptions({{"ao", "pcm"}, {"ao-pcm-file", out.toUtf8()}});
    modKara::SetVolume(6);
    EXPECT_EQ(modKara::OpenMusic(MediaFile(Media::Wav), nullptr), -1);
    modKara::SetVolume(step);
    EXPECT_EQ(modKara::PlayMusic(), -1);
    QElapsedTimer clock;
    clock.start();
    while (modKara::GetMusicPos() < modKara::GetMusicLength() && clock.elapsed() < 10000) QThread::msleep(20);
    EXPECT_EQ(modKara::GetMusicPos(), modKara::GetMusicLength()) << "step " << step;
    modKara::CloseMusic();
    return tunora::test::ToneLevel(tunora::test::ReadWav(out), 0, tunora::test::kMusicHz);
  };
  const double full = render(6);
  // A tiny full-volume level would make the ratios below meaningless.
  ASSERT_GT(full, 0.08);
  const double levels[] = {0, 10280, 20560, 31868, 42919, 54227};
  for (int step = 0; step <= 5; ++step)
    EXPECT_NEAR(render(step) / full, levels[step] / 65535.0, 0.01) << "step " << step;
  modKara::SetVolume(6);
}

TEST_F(modKaraPlaying, ANameWithADoubleQuoteOpens) {
  const QString odd = home.path() + "/say \"hello\".mp3";
  ASSERT_TRUE(QFile::copy(MediaFile(Media::Mp3), odd));
  EXPECT_EQ(modKara::OpenMusic(odd, nullptr), -1);
  // A double quote in the path does not break the command string: the file opens and reports its 3
  // s length.
  EXPECT_NEAR(modKara::GetMusicLength(), 3000, 60);
}


// The MsgBox questions asked so far.
QVector<platform::ui::Question> Boxes() {
  // Only MsgBox entries count; other kinds of scripted question are left out.
  QVector<platform::ui::Question> boxes;
  for (const platform::ui::Question& q : platform::ui::Script::Asked())
    if (q.kind == "MsgBox") boxes << q;
  return boxes;
}

TEST_F(modKaraPlaying, WithoutItsMediaLibraryEveryOpenFailsAndTheUserIsToldOnce) {
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  media::MediaLibraryNotice::ForgetForTests();
  const QString library = "libtunora-no-such-mpv.so.2";
  // The library name is one that cannot load, so every open fails before any file is read.
  platform::mci::MpvLibrary::UseFileNameForTests(library);
  QWidget window;
  auto* box = new QWidget(&window);
  EXPECT_EQ(modKara::OpenMusic(MediaFile(Media::Mp3), box), 0);
  // The box waits for the caller to finish its own steps.
  EXPECT_TRUE(Boxes().isEmpty());
  QCoreApplication::processEvents();
  // A second failed open, of another kind, must not bring a second box.
  EXPECT_EQ(modKara::OpenMusic(MediaFile(Media::VcdDat), box), 0);
  QCoreApplication::processEvents();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1) << "one word per run, not one per song";
  EXPECT_EQ(boxes[0].prompt, media::MediaLibraryNotice::Text(library));
  // The prompt names the library that failed to load.
  EXPECT_TRUE(boxes[0].prompt.contains(library));
  EXPECT_TRUE(boxes[0].prompt.startsWith(QStringLiteral("ไม่สามารถเล่นเพลงได้")));

  // With the library there, a file that cannot be played is refused without
  // a word about the library, and a song plays.
  platform::mci::MpvLibrary::UseFileNameForTests({});
  // The once-per-run memory is cleared, so a box shown in this half would be seen.
  media::MediaLibraryNotice::ForgetForTests();
  platform::ui::Script::Reset();
  const QString text = home.write("notes.mp3", "this is not a song\n");
  // With the library present, an unplayable file is refused with 0, and no library box follows it.
  EXPECT_EQ(modKara::OpenMusic(text, box), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(modKara::OpenMusic(MediaFile(Media::Mp3), box), -1);
  // The scripted questions are cleared so that later tests do not see this test's answers.
  platform::ui::Script::Reset();
}

}  // namespace
