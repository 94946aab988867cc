// Timings of the media engine on real files (made with ffmpeg at start-up),
// on mpv's timed null audio output:
//   - open to playing: open a local MPEG file and play until its position moves;
//   - channel switch: from "setaudio ... source to left/right" to the new
//     routing in the output chain (the call returns once it is);
//   - one monitor tick of Form1 with a scripted capture buffer (CPU time).
// Run with --benchmark_repetitions=N to see medians.
#include <QElapsedTimer>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>

#include "core/Flavour.h"
#include "media/Form1.h"
#include "media/VocalCut.h"
#include "media/support/TestMedia.h"
#include "platform/audio/MemoryCapture.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"
#include "platform/mci/RecordingBackend.h"

namespace {

using platform::mci::mciSendString;

long Position() {
  QString reply;
  mciSendString(QStringLiteral("status KOVELTA position"), &reply);
  return reply.toLong();
}

void BM_OpenToPlaying(benchmark::State& state) {
  platform::mci::UseMpvBackend();
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  const QString file = tunora::test::MediaFile(tunora::test::Media::VcdDat);
  const QString open = QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA parent 0 style Child ").arg(file);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (mciSendString(open) != 0 || mciSendString(QStringLiteral("play KOVELTA")) != 0) {
      state.SkipWithError("open refused");
      break;
    }
    while (Position() <= 0) QThread::usleep(500);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    mciSendString(QStringLiteral("close KOVELTA"));
  }
  platform::mci::SetExtraMpvOptions({});
}
BENCHMARK(BM_OpenToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChannelSwitch(benchmark::State& state) {
  platform::mci::UseMpvBackend();
  platform::mci::SetExtraMpvOptions({{"ao", "null"}});
  const QString file = tunora::test::MediaFile(tunora::test::Media::LongMp3);
  mciSendString(QStringLiteral("open \"%1\" type mpegvideo alias KOVELTA parent 0 style Child ").arg(file));
  mciSendString(QStringLiteral("play KOVELTA"));
  bool left = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    mciSendString(left ? QStringLiteral("setaudio KOVELTA source to left")
                       : QStringLiteral("setaudio KOVELTA source to right"));
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    left = !left;
    if (Position() > 10000) mciSendString(QStringLiteral("seek KOVELTA to 0")), mciSendString(QStringLiteral("play KOVELTA"));
  }
  mciSendString(QStringLiteral("close KOVELTA"));
  platform::mci::SetExtraMpvOptions({});
}
BENCHMARK(BM_ChannelSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_MonitorTick(benchmark::State& state) {
  core::SetFlavour(core::Flavour::Player);
  auto& recorder = platform::mci::UseRecordingBackend();
  mciSendString(QStringLiteral("open \"/song.dat\" type mpegvideo alias KOVELTA parent 0 style Child "));
  platform::audio::memory::ResetCapture();
  media::VocalCut().lblCutKara = QStringLiteral("7");
  media::VocalCut().lblOpenKara = QStringLiteral("5");
  media::VocalCut().sldTime = 50;
  media::VocalCut().g_cutka = 0;
  media::Form1* form = media::Form1::Load();
  form->Timer1.stop();
  int peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::audio::memory::PushCapturePeak(peak);
    peak = (peak + 37) % 129;
    recorder.commands.clear();
    state.ResumeTiming();
    form->Timer1_Timer();
  }
  media::Form1::Unload();
  platform::mci::UseMpvBackend();
}
BENCHMARK(BM_MonitorTick)->Unit(benchmark::kMicrosecond);

}  // namespace
