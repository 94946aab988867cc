// DataLift_4To6: brings a song database of the older format to the current one
// and points the data source "velmo" at it.
#include <QApplication>

#include "core/Flavour.h"
#include "upgrade/Main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("DataLift_4To6"));
  // The data-source writer takes the drive "C:" as the manager does.
  core::SetFlavour(core::Flavour::Manager);
  upgrade::Main();
  return QApplication::exec();
}
