#include "platform/effects/EffectPlayer.h"

#include <QFileInfo>
#include <cmath>

#include "platform/mci/MpvBackend.h"
#include "platform/mci/MpvLoad.h"
#include "platform/mci/MpvPlayer.h"

namespace platform::effects {

namespace {
// Guards against a read that hangs, as the media channel's (a busy machine
// is slow, not failing).
constexpr int kOpenTimeoutMs = platform::mci::MpvBackend::kOpenTimeoutMs;
constexpr int kSeekTimeoutMs = platform::mci::MpvBackend::kSeekTimeoutMs;
}  // namespace

EffectPlayer::EffectPlayer() = default;

EffectPlayer::~EffectPlayer() { dropGraph(); }

std::unique_ptr<platform::mci::MpvPlayer> EffectPlayer::NewGraph() const {
  platform::mci::MpvPlayer::Setup setup;
  setup.video = false;
  setup.volumeFactor = amplitude_;
  QString why;
  auto graph = platform::mci::MpvPlayer::Create(setup, &why);
  if (!graph) Raise(err::InternalError, why);
  return graph;
}

platform::mci::MpvPlayer& EffectPlayer::graph() {
  if (!mpv_) mpv_ = NewGraph();
  return *mpv_;
}

void EffectPlayer::dropGraph() {
  load_.reset();  // a load under way is let go, never waited for
  playWhenLoaded_ = false;
  // A file that holds a read of mpv's now (a share gone quiet, a bad
  // stretch of a disk) may hold its destruction too: then it is destroyed
  // aside, where stopping it waits for nobody.
  if (mpv_ && platform::mci::MpvReadWaiting(file_)) mpv_->markStuck();
  mpv_.reset();
  file_.clear();
}

void EffectPlayer::open(const QString& path) {
  dropGraph();
  if (path.isEmpty()) Raise(err::FileNotFound);
  // A stored name in other letters finds its file; that look, and the wait
  // for mpv, run on the load's thread.
  // An absolute path is never taken for a network address or a protocol.
  load_ = std::make_unique<platform::mci::MpvLoad>(NewGraph(), QFileInfo(path).absoluteFilePath(), kOpenTimeoutMs);
  load_->whenDone([this] { settleLoad(); });
}

void EffectPlayer::settleLoad() {
  if (!load_) return;
  using State = platform::mci::MpvLoad::State;
  const State state = load_->state();
  if (state == State::Loading) return;
  if (state == State::Loaded) {
    mpv_ = load_->take();
    file_ = load_->file();
    load_.reset();
    mpv_->setVolumeFactor(amplitude_);
    if (playWhenLoaded_) mpv_->setPaused(false);
    playWhenLoaded_ = false;
    return;
  }
  const QString why = load_->error();
  const long number = why == QLatin1String("not a file") ? err::FileNotFound : kCannotRender;
  load_.reset();  // an instance stuck on its file is destroyed aside
  playWhenLoaded_ = false;
  if (openFailed_) openFailed_(BasicError(number, number == err::FileNotFound ? QString() : why));
}

void EffectPlayer::play() {
  if (load_) {
    playWhenLoaded_ = true;
    return;
  }
  auto& g = graph();
  if (!g.loaded()) return;  // an empty graph runs and sounds nothing
  if (!g.setPaused(false)) Raise(err::InternalError);
}

void EffectPlayer::stop() {
  if (load_) {
    playWhenLoaded_ = false;  // the load ends stopped at the file's start
    return;
  }
  auto& g = graph();
  g.setPaused(true);
  if (!g.loaded()) Raise(err::ObjectVariableNotSet);
  if (!g.seekExact(0.0, kSeekTimeoutMs)) Raise(err::InternalError, QStringLiteral("the rewind did not finish"));
}

void EffectPlayer::setVolume(long hundredthsOfDb) {
  amplitude_ = hundredthsOfDb <= -10000 ? 0.0 : std::pow(10.0, double(hundredthsOfDb) / 2000.0);
  if (mpv_) mpv_->setVolumeFactor(amplitude_);  // a load under way takes it when it ends
}

bool EffectPlayer::hasFile() const { return mpv_ && mpv_->loaded(); }

bool EffectPlayer::isSounding() const {
  return mpv_ && mpv_->loaded() && !mpv_->paused() && !mpv_->eofReached();
}

bool EffectPlayer::videoOutputActive() const {
  return mpv_ && mpv_->getString("vo-configured") == QLatin1String("yes");
}

}  // namespace platform::effects
