// read_ini on a config.ini of 200 keys, as the playback loop reads settings
// every second: the whole file is read at each call (nothing is cached).
// Target: under 100 µs per call.
#include <QFile>
#include <benchmark/benchmark.h>

#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/profile/Profile.h"

namespace {

// Writes ten sections of twenty keys each (200 keys, cp874-encoded values, CRLF line ends) to
// config.ini in the program folder. It then appends a second [display] section holding cutka and
// votesoundnum, so the keys the benchmarks look up come last in the file.
void WriteConfig() {
  QByteArray ini;
  const char* sections[] = {"DataBase", "settingGrid", "settingGrid_Main", "settingGrid_Main2", "FX",
                            "menuscreen", "Addfile", "ExportFile", "settingGrid_Default", "display"};
  int written = 0;
  for (const char* section : sections) {
    ini += QByteArray("[") + section + "]\r\n";
    for (int k = 0; k < 20; ++k, ++written)
      ini += "key" + QByteArray::number(k) + "=" +
             platform::cp874::Encode(QStringLiteral("ค่าทดสอบ value %1").arg(written)) + "\r\n";
    ini += "\r\n";
  }
  // "display" is already among the ten sections, so this is a second section of the same name,
  // placed after all 200 generated keys.
  ini += "[display]\r\ncutka=1\r\nvotesoundnum=5\r\n";
  QFile f(platform::ProgramFolder() + QStringLiteral("/config.ini"));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(ini);
}

void BM_read_ini_LastSection(benchmark::State& state) {
  WriteConfig();
  for (auto _ : state) benchmark::DoNotOptimize(mConfig::read_ini(QStringLiteral("display"), QStringLiteral("cutka")));
}
BENCHMARK(BM_read_ini_LastSection)->Unit(benchmark::kMicrosecond);

// Looks up a section and key the file does not hold at all, beside the last-section lookup above.
void BM_read_ini_MissingKey(benchmark::State& state) {
  WriteConfig();
  for (auto _ : state) benchmark::DoNotOptimize(mConfig::read_ini(QStringLiteral("nope"), QStringLiteral("none")));
}
BENCHMARK(BM_read_ini_MissingKey)->Unit(benchmark::kMicrosecond);

// The accessor the playback loop calls; its key is one of the two written at the file's end.
void BM_votesoundnum(benchmark::State& state) {
  WriteConfig();
  for (auto _ : state) benchmark::DoNotOptimize(mConfig::votesoundnum());
}
BENCHMARK(BM_votesoundnum)->Unit(benchmark::kMicrosecond);

}  // namespace
