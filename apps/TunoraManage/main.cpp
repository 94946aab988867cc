// TunoraManage: the song library manager. It takes no arguments; the program
// folder (TUNORA_HOME or the executable's folder) holds its settings, its
// error log and the song database Karaoke.mdb. TUNORA_UI_SCRIPT answers its
// message boxes and dialogs; TUNORA_AUDIO picks the audio backend. SIGTERM
// and SIGHUP end it as its exit command does.
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "manager/library/Main.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/ExportCopyRun.h"
#include "platform/app/EndSignals.h"
#include "platform/app/OpenFileLimit.h"
#include "platform/db/DatabaseLock.h"
#include "platform/mci/MpvLibrary.h"
#include "platform/window/BlockedWindowKeys.h"

int main(int argc, char** argv) {
  // A logout (SIGTERM) or a closed terminal (SIGHUP) ends the manager as its
  // exit command does, once its main loop runs: a box of the start waiting
  // for its answer is answered as Esc answers it first, and an import or an
  // export under way stops after the song in hand.
  platform::EndSignals::Catch();
  core::SetFlavour(core::Flavour::Manager);
  // All the open files the system allows: a long run (an export of thousands
  // of songs) may need more than a session gives at start.
  platform::RaiseOpenFileLimit();
  mConfig::LogLateFileFailures();
  // Dragging the borderless window and placing dialogs need X11.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  platform::window::PassOnKeysOfBlockedOrGoneWindows();
  QApplication::setApplicationName(core::ProgramTitle());
  platform::EndSignals::Watch(manager::End);
  manager::Main();
  manager::frmEditList* window = manager::frmEditList::IfLoaded();
  if (!window) return 1;  // the start-up failed before its window (logged)
  QObject::connect(window, &manager::frmEditList::Ended, &app, &QApplication::quit, Qt::QueuedConnection);
  // The media library loads aside once the window is up with its album.
  platform::mci::MpvLibrary::LoadWhenQuiet([] { return true; });
  const int code = platform::EndSignals::RunMainLoop();
  // The songs an export copied whole (its run stopped by the end, or by the
  // export window closed just before) take their names before the program
  // ends. A disk or share that stopped answering holds them: they are not
  // waited for past that time, and the program ends without waiting for the
  // threads held, its library lock let go first.
  constexpr int kExportNamingWaitMs = 10000;
  if (!manager::ExportCopyRun::WaitForEveryRun(kExportNamingWaitMs)) {
    mConfig::LogQuietly(QStringLiteral("TunoraManage"), QStringLiteral("main"),
                        QStringLiteral("-2147467259 '  An export's songs copied whole were not named within %1 s "
                                       "(the disk did not answer): they stay hidden (.tunora-copy-*) in the job "
                                       "folder until the next export into it")
                            .arg(kExportNamingWaitMs / 1000));
    platform::db::DatabaseLock::LetGoOfAllAtEnd();
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}
