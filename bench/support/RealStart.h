#pragma once
// The start benchmarks' common run: under the benchmark's X server and a
// window manager (started when none runs), one untimed start to warm the
// cache, then one timed start per iteration, each measured by the caller from
// the spawn of the real program to its interactive window. Reported as manual
// time with the median start (median_ms) and the highest peak memory of the
// process (peak_MB, its VmHWM when interactive) and, where the caller waits
// for the start's work aside to end, the highest peak then (settled_peak_MB);
// the median processor time the process had spent when interactive (cpu_s)
// and, where waited for, once the work aside had ended (settled_cpu_s). The
// label names the CPUs the program ran on when it was pinned to some.
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <functional>

#include "support/XDisplay.h"

namespace bench {

struct RealStart {
  double seconds = 0;
  double peakMegabytes = 0;
  QString error;  // why the start did not become interactive
  double settledPeakMegabytes = 0;  // once the work aside has ended; 0: not waited for
  double cpuSeconds = 0;            // user and system time when interactive
  double settledCpuSeconds = 0;     // and once the work aside has ended
  QString pinnedCpus;               // the CPUs it was pinned to ("4-5"); empty: not pinned
};

// `secondArg`: the benchmark's second argument, for a benchmark of two
// (a failure is remembered per benchmark and arguments).
void TimeRealStarts(benchmark::State& state, const std::function<RealStart(tunora::test::XDisplay&)>& start,
                    std::int64_t secondArg = 0);

}  // namespace bench
