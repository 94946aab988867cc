#include "media/clsSTMovie.h"

#include <algorithm>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "platform/effects/EffectPlayer.h"

namespace {
const QString kObject = QStringLiteral("clsSTMovie");
}

clsSTMovie::clsSTMovie() = default;
clsSTMovie::~clsSTMovie() = default;

void clsSTMovie::ST_OpenFile(const QString& Filename, long, long, long, long, long) {
  core::Guard(kObject, QStringLiteral("ST_OpenFile"), [&] {
    // Releasing the previous graph ends its sound before the new file loads.
    graph_ = std::make_unique<platform::effects::EffectPlayer>();
    // The file loads aside; a load that ends without it is logged then.
    graph_->whenOpenFails([](const platform::BasicError& failure) {
      core::Guard(kObject, QStringLiteral("ST_OpenFile"), [&] { throw failure; });
    });
    graph_->open(Filename);
  });
}

void clsSTMovie::ST_Play() {
  core::Guard(kObject, QStringLiteral("ST_Play"), [&] {
    if (!graph_) graph_ = std::make_unique<platform::effects::EffectPlayer>();
    graph_->play();
  });
}

void clsSTMovie::ST_Stop() {
  auto body = [&] {
    if (!graph_) graph_ = std::make_unique<platform::effects::EffectPlayer>();
    graph_->stop();
  };
  if (core::IsManager()) {
    // The manager's copy keeps its own failures to itself.
    try {
      body();
    } catch (...) {
    }
    return;
  }
  core::Guard(kObject, QStringLiteral("ST_Stop"), body);
}

void clsSTMovie::ST_SetVolume(long& newVolume) {
  core::Guard(kObject, QStringLiteral("ST_SetVolume"), [&] {
    newVolume = std::clamp(newVolume, -10000L, 0L);
    if (!graph_) graph_ = std::make_unique<platform::effects::EffectPlayer>();
    graph_->setVolume(newVolume);
  });
}

bool clsSTMovie::isSounding() const { return graph_ && graph_->isSounding(); }
