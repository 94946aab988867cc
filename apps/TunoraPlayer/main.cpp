// TunoraPlayer: the full-screen karaoke player. It takes no arguments; the
// program folder (TUNORA_HOME or the executable's folder) holds its settings,
// its error log and the song database. TUNORA_UI_SCRIPT answers its message
// boxes and dialogs; TUNORA_AUDIO picks the audio backend.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "library/PlayCountQueue.h"
#include "media/modKara.h"
#include "platform/app/EndSignals.h"
#include "platform/app/OpenFileLimit.h"
#include "platform/basic/Basic.h"
#include "platform/db/DatabaseLock.h"
#include "platform/mci/MpvLibrary.h"
#include "platform/window/BlockedWindowKeys.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/window/Main.h"
#include "player/window/PlayerWindows.h"

int main(int argc, char** argv) {
  // A logout (SIGTERM) or a closed terminal (SIGHUP) ends the player as its
  // exit menu's end item does, once its main loop runs: a box of the start
  // waiting for its answer is answered as Esc answers it first.
  platform::EndSignals::Catch();
  core::SetFlavour(core::Flavour::Player);
  // All the open files the system allows: a long run (an export of thousands
  // of songs) may need more than a session gives at start.
  platform::RaiseOpenFileLimit();
  mConfig::LogLateFileFailures();
  // Placing windows and parking the pointer need X11.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  platform::window::PassOnKeysOfBlockedOrGoneWindows();
  QApplication::setApplicationName(core::ProgramTitle());
  platform::EndSignals::Watch(player::EndPlayer);
  // The session's output level starts from the stored volume step.
  modKara::SetVolume(mConfig::ValumeSound());
  modMain::Main();
  // The media library loads aside once the start is over: the song list read
  // and taken by the search overlay, the keys typed meanwhile answered.
  platform::mci::MpvLibrary::LoadWhenQuiet(
      [file = core::Conn().FilePath()] { return !player::TvSongIndexLoad::Begun(file); });
  const int code = platform::EndSignals::RunMainLoop();
  // Plays counted while another program held the library's lock: written
  // now if the lock comes free within a few seconds, else named in log.txt.
  constexpr int kPendingCountsWaitMs = 3000;
  library::PlayCountQueue::Finish(kPendingCountsWaitMs);
  // A song list still being read (a file of a share that stopped answering
  // may hold it in the kernel for good) is not waited for: the program ends
  // here, its files closed by the system, before anything it uses goes. The
  // held thread keeps them open until the share answers: the library's lock
  // is let go first, so that the ended player holds it no longer.
  if (player::TvSongIndexLoad::StillReading()) {
    platform::db::DatabaseLock::LetGoOfAllAtEnd();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
