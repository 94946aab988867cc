#include "support/RealStart.h"

#include <algorithm>
#include <QStringList>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace bench {

namespace {

// Why a benchmark's starts failed, by the caller's start (its type) and
// argument. Once one repetition has failed, every later one of the same
// benchmark fails with it: Google Benchmark 1.7 gives a failed repetition no
// statistics to compute, and computes the aggregates from the first
// repetition's, so a first failed repetition followed by two that pass
// would crash the whole run instead of reporting the failure.
using BenchmarkKey = std::tuple<std::string, std::int64_t, std::int64_t>;

std::map<BenchmarkKey, QString>& FailedBenchmarks() {
  static std::map<BenchmarkKey, QString> failed;
  return failed;
}

}  // namespace

void TimeRealStarts(benchmark::State& state, const std::function<RealStart(tunora::test::XDisplay&)>& start,
                    std::int64_t secondArg) {
  // A failure is reported from inside the timing loop, once it has begun:
  // Google Benchmark's statistics over the repetitions expect every
  // repetition, failed ones included, to count the same iterations, and a
  // repetition that skips before its loop counts none.
  const BenchmarkKey benchmark{start.target_type().name(), state.range(0), secondArg};
  const auto failedBefore = FailedBenchmarks().find(benchmark);
  QString error;
  tunora::test::XDisplay x;
  std::optional<tunora::test::WindowManager> manager;
  if (failedBefore != FailedBenchmarks().end()) {
    error = QStringLiteral("an earlier repetition failed: ") + failedBefore->second;
  } else if (!x.ok()) {
    error = QStringLiteral("no X display");
  } else {
    manager.emplace(x);
    if (!manager->ok()) error = manager->why();
  }
  if (error.isEmpty()) {
    // Keys go as fast as a program takes them: the clock is running.
    x.SetKeyPause(0);
    if (const RealStart warm = start(x); !warm.error.isEmpty()) error = QStringLiteral("warm start: ") + warm.error;
  }
  std::vector<double> seconds, cpuSeconds, settledCpuSeconds;
  double peak = 0, settledPeak = 0;
  QStringList pinned;
  for (auto _ : state) {
    if (error.isEmpty()) {
      const RealStart timed = start(x);
      error = timed.error;
      if (error.isEmpty()) {
        state.SetIterationTime(timed.seconds);
        seconds.push_back(timed.seconds);
        peak = std::max(peak, timed.peakMegabytes);
        settledPeak = std::max(settledPeak, timed.settledPeakMegabytes);
        if (timed.cpuSeconds > 0) cpuSeconds.push_back(timed.cpuSeconds);
        if (timed.settledCpuSeconds > 0) settledCpuSeconds.push_back(timed.settledCpuSeconds);
        if (!timed.pinnedCpus.isEmpty() && !pinned.contains(timed.pinnedCpus)) pinned << timed.pinnedCpus;
        continue;
      }
    }
    FailedBenchmarks().emplace(benchmark, error);
    state.SkipWithError(error.toStdString().c_str());
    break;
  }
  if (!error.isEmpty() || seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
  state.counters["peak_MB"] = peak;
  if (settledPeak > 0) state.counters["settled_peak_MB"] = settledPeak;
  for (auto& [name, values] : {std::pair{"cpu_s", &cpuSeconds}, std::pair{"settled_cpu_s", &settledCpuSeconds}}) {
    if (values->empty()) continue;
    std::sort(values->begin(), values->end());
    state.counters[name] = (*values)[values->size() / 2];
  }
  if (!pinned.isEmpty()) state.SetLabel(("pinned to CPUs " + pinned.join(QStringLiteral(" / "))).toStdString());
}

}  // namespace bench
