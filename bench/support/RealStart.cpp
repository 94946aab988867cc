#include "support/RealStart.h"

#include <algorithm>
#include <vector>

namespace bench {

void TimeRealStarts(benchmark::State& state, const std::function<RealStart(tunora::test::XDisplay&)>& start) {
  tunora::test::XDisplay x;
  if (!x.ok()) {
    state.SkipWithError("no X display");
    return;
  }
  tunora::test::WindowManager manager(x);
  if (!manager.ok()) {
    state.SkipWithError(manager.why().toStdString().c_str());
    return;
  }
  // Keys go as fast as a program takes them: the clock is running.
  x.SetKeyPause(0);
  if (const RealStart warm = start(x); !warm.error.isEmpty()) {
    state.SkipWithError(warm.error.toStdString().c_str());
    return;
  }
  std::vector<double> seconds;
  double peak = 0;
  for (auto _ : state) {
    const RealStart timed = start(x);
    if (!timed.error.isEmpty()) {
      state.SkipWithError(timed.error.toStdString().c_str());
      return;
    }
    state.SetIterationTime(timed.seconds);
    seconds.push_back(timed.seconds);
    peak = std::max(peak, timed.peakMegabytes);
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000.0;
  state.counters["peak_MB"] = peak;
}

}  // namespace bench
