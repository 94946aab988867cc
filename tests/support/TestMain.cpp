// main() of every test executable. Test discovery runs each binary at build
// time without a display, so nothing is created before the test list is read:
// the QApplication exists only when tests actually run.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <clocale>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  // Tests never touch the user's program folder, registry store, cache or session bus.
  QTemporaryDir processHome(QDir::tempPath() + QStringLiteral("/tunora-test-XXXXXX"));
  qputenv("TUNORA_HOME", processHome.path().toLocal8Bit());
  qputenv("TUNORA_REGISTRY", (processHome.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (processHome.path() + QStringLiteral("/cache")).toLocal8Bit());
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("TUNORA_AUDIO")) qputenv("TUNORA_AUDIO", "memory");

  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  std::setlocale(LC_NUMERIC, "C");
  return RUN_ALL_TESTS();
}
