// TunoraPlayer: the full-screen karaoke player. It takes no arguments; the
// program folder (TUNORA_HOME or the executable's folder) holds its settings,
// its error log and the song database. TUNORA_UI_SCRIPT answers its message
// boxes and dialogs; TUNORA_AUDIO picks the audio backend.
#include <QApplication>
#include <clocale>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/mci/MpvLibrary.h"
#include "player/window/Main.h"

int main(int argc, char** argv) {
  core::SetFlavour(core::Flavour::Player);
  // Placing windows and parking the pointer need X11.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // The media library loads beside the start, after Qt has loaded its own
  // plugins; the first song or preview waits for it if need be.
  platform::mci::MpvLibrary::LoadInBackground();
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(core::ProgramTitle());
  // The session's output level starts from the stored volume step.
  modKara::SetVolume(mConfig::ValumeSound());
  modMain::Main();
  return app.exec();
}
