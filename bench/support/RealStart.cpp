#include "support/RealStart.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bench {

void TimeRealStarts(benchmark::State& state, const std::function<RealStart(tunora::test::XDisplay&)>& start) {
  // A failure is reported from inside the timing loop, once it has begun:
  // Google Benchmark's statistics over the repetitions expect every
  // repetition, failed ones included, to count the same iterations, and a
  // repetition that skips before its loop counts none.
  QString error;
  tunora::test::XDisplay x;
  std::optional<tunora::test::WindowManager> manager;
  if (!x.ok()) {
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
  std::vector<double> seconds;
  double peak = 0, settledPeak = 0;
  for (auto _ : state) {
    if (error.isEmpty()) {
      const RealStart timed = start(x);
      error = timed.error;
      if (error.isEmpty()) {
        state.SetIterationTime(timed.seconds);
        seconds.push_back(timed.seconds);
        peak = std::max(peak, timed.peakMegabytes);
        settledPeak = std::max(settledPeak, timed.settledPeakMegabytes);
        continue;
      }
    }
    state.SkipWithError(error.toStdString().c_str());
    break;
  }
  if (!error.isEmpty() || seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
  state.counters["peak_MB"] = peak;
  if (settledPeak > 0) state.counters["settled_peak_MB"] = settledPeak;
}

}  // namespace bench
