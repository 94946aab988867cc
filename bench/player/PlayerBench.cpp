// The player window under load: one tick of the playback loop while a song
// plays (target: under 1 ms of CPU), and a key press travelling to its media
// command (target: under 5 ms). Real mpv playing a generated song, silent
// audio output.
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "media/modKara.h"
#include "platform/app/ProgramFolder.h"
#include "platform/mci/Mci.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"
#include "player/window/frmMain.h"

namespace {

// A player window playing a 60-second generated song.
player::frmMain* PlayingPlayer() {
  static player::frmMain* main = nullptr;
  if (main) return main;
  core::SetFlavour(core::Flavour::Player);
  const QString home = platform::ProgramFolder();
  for (const char* folder : {"song", "Picture", "soundFX"}) QDir(home).mkpath(folder);
  const QString db = home + "/karaoke.mdb";
  core::schema::CreateDatabase(db, core::schema::Format::Current);
  mConfig::write_ini("DataBase", "DataBasePath", db);
  modODBC::Set_ODBC();
  modMain::ConnectData();
  const QString song = home + "/song/bench.mp3";
  QProcess::execute("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=60",
                               "-ac", "2", song});
  player::MenuActive = 0;
  player::ShowPlayerWindows();
  main = core::Forms::IfLoaded<player::frmMain>();
  main->Timer1->stop();
  main->showMovie(song, main->PicShow);
  // The song is closed before the application goes away, as the player's quit does.
  qAddPostRoutine([] { modKara::CloseMusic(); });
  return main;
}

void BM_PlaybackTickWhilePlaying(benchmark::State& state) {
  player::frmMain* main = PlayingPlayer();
  if (modKara::GetMusicLength() == 0) {
    state.SkipWithError("the song did not open");
    return;
  }
  for (auto _ : state) main->Timer1_Timer();
  state.counters["position_ms"] = static_cast<double>(modKara::GetMusicPos());
}
BENCHMARK(BM_PlaybackTickWhilePlaying)->Unit(benchmark::kMicrosecond);

void BM_KeyPressToMediaCommand(benchmark::State& state) {
  player::frmMain* main = PlayingPlayer();
  platform::mci::SetCommandLogEnabled(true);
  bool pause = true;
  for (auto _ : state) {
    // F6 pauses, F5 plays: each press ends in one command to the device.
    const Qt::Key key = pause ? Qt::Key_F6 : Qt::Key_F5;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(main->Command1, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(main->Command1, &release);
    pause = !pause;
    if (platform::mci::CommandLog().isEmpty()) state.SkipWithError("no media command was sent");
    platform::mci::ClearCommandLog();
  }
  platform::mci::SetCommandLogEnabled(false);
}
BENCHMARK(BM_KeyPressToMediaCommand)->Unit(benchmark::kMicrosecond);

}  // namespace
