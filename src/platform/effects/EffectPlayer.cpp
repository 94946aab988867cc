#include "platform/effects/EffectPlayer.h"

#include <QFileInfo>
#include <cmath>

#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/mci/MpvBackend.h"
#include "platform/mci/MpvPlayer.h"

namespace platform::effects {

namespace {
// Guards against a read that hangs, as the media channel's (a busy machine
// is slow, not failing).
constexpr int kOpenTimeoutMs = platform::mci::MpvBackend::kOpenTimeoutMs;
constexpr int kSeekTimeoutMs = platform::mci::MpvBackend::kSeekTimeoutMs;
}  // namespace

EffectPlayer::EffectPlayer() = default;
EffectPlayer::~EffectPlayer() = default;

platform::mci::MpvPlayer& EffectPlayer::graph() {
  if (!mpv_) {
    platform::mci::MpvPlayer::Setup setup;
    setup.video = false;
    setup.volumeFactor = amplitude_;
    QString why;
    mpv_ = platform::mci::MpvPlayer::Create(setup, &why);
    if (!mpv_) Raise(err::InternalError, why);
  }
  return *mpv_;
}

void EffectPlayer::open(const QString& path) {
  auto& g = graph();
  g.unload();
  const QFileInfo file(fso().Resolve(path));  // a stored name in other letters finds its file
  if (path.isEmpty() || !file.isFile()) Raise(err::FileNotFound);
  g.setPaused(true);
  QString why;
  if (!g.load(file.absoluteFilePath(), kOpenTimeoutMs, &why)) Raise(kCannotRender, why);
}

void EffectPlayer::play() {
  auto& g = graph();
  if (!g.loaded()) return;  // an empty graph runs and sounds nothing
  if (!g.setPaused(false)) Raise(err::InternalError);
}

void EffectPlayer::stop() {
  auto& g = graph();
  g.setPaused(true);
  if (!g.loaded()) Raise(err::ObjectVariableNotSet);
  if (!g.seekExact(0.0, kSeekTimeoutMs)) Raise(err::InternalError, QStringLiteral("the rewind did not finish"));
}

void EffectPlayer::setVolume(long hundredthsOfDb) {
  amplitude_ = hundredthsOfDb <= -10000 ? 0.0 : std::pow(10.0, double(hundredthsOfDb) / 2000.0);
  graph().setVolumeFactor(amplitude_);
}

bool EffectPlayer::hasFile() const { return mpv_ && mpv_->loaded(); }

bool EffectPlayer::isSounding() const {
  return mpv_ && mpv_->loaded() && !mpv_->paused() && !mpv_->eofReached();
}

bool EffectPlayer::videoOutputActive() const {
  return mpv_ && mpv_->getString("vo-configured") == QLatin1String("yes");
}

}  // namespace platform::effects
