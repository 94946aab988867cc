// DataLift_4To6: brings a song database of the older format to the current one
// and points the data source "velmo" at it.
#include <QApplication>

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/app/OpenFileLimit.h"
#include "upgrade/Main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("DataLift_4To6"));
  // The data-source writer takes the drive "C:" as the manager does.
  core::SetFlavour(core::Flavour::Manager);
  // All the open files the system allows: a long run (an export of thousands
  // of songs) may need more than a session gives at start.
  platform::RaiseOpenFileLimit();
  mConfig::LogLateFileFailures();
  upgrade::Main();
  return QApplication::exec();
}
