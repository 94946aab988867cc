// main() of every benchmark: a QApplication on the offscreen platform and a
// private program folder, then Google Benchmark.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <clocale>

int main(int argc, char** argv) {
  QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tunora-bench-XXXXXX"));
  if (!qEnvironmentVariableIsSet("TUNORA_HOME")) qputenv("TUNORA_HOME", home.path().toLocal8Bit());
  if (!qEnvironmentVariableIsSet("TUNORA_REGISTRY"))
    qputenv("TUNORA_REGISTRY", (home.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
  // Lists the benchmarks keep go with their program folder, not the user's cache.
  if (!qEnvironmentVariableIsSet("XDG_CACHE_HOME"))
    qputenv("XDG_CACHE_HOME", (qEnvironmentVariable("TUNORA_HOME") + QStringLiteral("/cache")).toLocal8Bit());
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("TUNORA_AUDIO")) qputenv("TUNORA_AUDIO", "memory");
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
