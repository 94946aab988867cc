#include "platform/mci/MpvPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <mpv/client.h>

#include "platform/aside/AsideWork.h"
#include "platform/mci/MpvLibrary.h"

namespace platform::mci {

namespace {

MpvOptions& extraOptions() {
  static MpvOptions options;
  return options;
}

quint16& sessionLevel() {
  static quint16 level = 65535;
  return level;
}

// Never destroyed: a player still open at exit is destroyed with the layer's
// static state, which may go after a function-local static of this file.
QSet<MpvPlayer*>& livePlayers() {
  static auto* players = new QSet<MpvPlayer*>;
  return *players;
}

// The video output the first instance fell back to when the GPU context was
// unusable (software GL under Xvfb). Probing that context again in every new
// instance is not only slow: its teardown closes a file descriptor it does not
// own, which breaks the X connection of another instance or of the program.
QByteArray& fallbackVideoOutput() {
  static QByteArray output;
  return output;
}

const MpvOptions& defaultOptions() {
  static const MpvOptions options = {
      {"config", "no"},
      {"terminal", "no"},
      {"load-scripts", "no"},
      {"load-stats-overlay", "no"},
      {"load-osd-console", "no"},
      {"load-auto-profiles", "no"},
      {"ytdl", "no"},
      {"osc", "no"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"input-cursor", "no"},
      {"osd-level", "0"},
      {"idle", "yes"},
      {"keep-open", "yes"},
      {"hr-seek", "yes"},
      {"pause", "yes"},
      {"force-window", "no"},
      {"audio-display", "no"},
      {"sub-auto", "no"},
      {"resume-playback", "no"},
      {"audio-fallback-to-null", "yes"},
      {"audio-client-name", "Tunora"},
  };
  return options;
}

// Destroys an instance aside, whenever mpv lets go of it, then hands `done`
// to the window's thread. Nothing waits for it. Without a thread the instance
// is left as it is; without an application (the program ending) `done` is
// kept, never run or destroyed: it may own widgets mpv still draws into.
void LetGo(std::shared_ptr<const MpvLibrary> mpv, mpv_handle* handle, std::function<void()> done) {
  const AsideWork destroying([mpv, handle] {
    const char* stop[] = {"stop", nullptr};
    mpv->command(handle, stop);
    mpv->terminate_destroy(handle);
  });
  QCoreApplication* app = QCoreApplication::instance();
  if (done && app && !destroying.refused())
    destroying.Then(app, AsideWork::kNoLimit, [done = std::move(done)](bool) { done(); });
  else if (done)
    new std::function<void()>(std::move(done));
}

}  // namespace

void SetExtraMpvOptions(const MpvOptions& options) { extraOptions() = options; }
MpvOptions ExtraMpvOptions() { return extraOptions(); }

double MpvVolumeFor(double factor, quint16 level) {
  const double gain = std::clamp(factor, 0.0, 1.0) * (double(level) / 65535.0);
  return 100.0 * std::cbrt(gain);
}

void SetSessionLevel(quint16 level) {
  sessionLevel() = level;
  for (MpvPlayer* player : livePlayers()) player->applySessionVolume();
}

quint16 SessionLevel() { return sessionLevel(); }

std::unique_ptr<MpvPlayer> MpvPlayer::Create(const Setup& setup, QString* error) {
  QString why;
  std::shared_ptr<const MpvLibrary> mpv = MpvLibrary::Get(&why);
  if (!mpv) {
    if (error) *error = why;
    return nullptr;
  }
  mpv_handle* handle = mpv->create();
  if (!handle) {
    if (error) *error = QStringLiteral("mpv could not be created");
    return nullptr;
  }
  auto set = [&](const QByteArray& name, const QByteArray& value) {
    const int rc = mpv->set_option_string(handle, name.constData(), value.constData());
    if (rc < 0 && error && error->isEmpty())
      *error = QStringLiteral("option %1: %2").arg(QString::fromUtf8(name), QString::fromUtf8(mpv->error_string(rc)));
  };
  for (const auto& [name, value] : defaultOptions()) set(name, value);
  if (setup.video) {
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const QByteArray& fallback = fallbackVideoOutput();
    set("vo", !x11 ? QByteArray("null") : fallback.isEmpty() ? QByteArray("gpu,x11") : fallback);
    if (setup.wid != 0) set("wid", QByteArray::number(setup.wid));
  } else {
    set("vid", "no");
    set("vo", "null");
  }
  set("volume", QByteArray::number(MpvVolumeFor(setup.volumeFactor, sessionLevel()), 'f', 4));
  for (const auto& [name, value] : extraOptions()) set(name, value);
  if (error) error->clear();  // an unknown option is no reason to play nothing
  const int rc = mpv->initialize(handle);
  if (rc < 0) {
    if (error) *error = QString::fromUtf8(mpv->error_string(rc));
    mpv->terminate_destroy(handle);
    return nullptr;
  }
  std::unique_ptr<MpvPlayer> player(new MpvPlayer(std::move(mpv), handle, setup.volumeFactor));
  return player;
}

MpvPlayer::MpvPlayer(std::shared_ptr<const MpvLibrary> mpv, mpv_handle* handle, double volumeFactor)
    : mpv_(std::move(mpv)), handle_(handle), volumeFactor_(volumeFactor) {
  livePlayers().insert(this);
}

void MpvPlayer::rememberVideoOutput() {
  if (!fallbackVideoOutput().isEmpty()) return;
  const QString output = getString("current-vo");
  if (output == QLatin1String("x11")) fallbackVideoOutput() = output.toUtf8();
}

MpvPlayer::~MpvPlayer() {
  if (inSession_) livePlayers().remove(this);
  if (stuck_) {
    LetGo(mpv_, handle_, std::move(letGo_));
    return;
  }
  if (inSession_) rememberVideoOutput();
  mpv_->terminate_destroy(handle_);
  if (letGo_) letGo_();
}

void MpvPlayer::leaveSession() {
  if (!inSession_) return;
  livePlayers().remove(this);
  inSession_ = false;
}

void MpvPlayer::joinSession() {
  if (inSession_) return;
  livePlayers().insert(this);
  inSession_ = true;
  applySessionVolume();
  if (loaded_) rememberVideoOutput();
}

bool MpvPlayer::load(const QString& absolutePath, int timeoutMs, QString* error) {
  if (!startLoad(absolutePath, error) || !waitLoaded(timeoutMs, error)) return false;
  rememberVideoOutput();
  return true;
}

bool MpvPlayer::startLoad(const QString& absolutePath, QString* error) {
  loaded_ = false;
  drainEvents();
  const QByteArray path = absolutePath.toUtf8();
  const char* args[] = {"loadfile", path.constData(), "replace", nullptr};
  const int rc = mpv_->command(handle_, args);
  if (rc < 0) {
    if (error) *error = QString::fromUtf8(mpv_->error_string(rc));
    return false;
  }
  return true;
}

bool MpvPlayer::waitLoaded(int timeoutMs, QString* error, const std::function<bool()>& keepWaiting) {
  // Waited in short steps when the caller is asked between them.
  constexpr qint64 kStepMs = 100;
  QElapsedTimer clock;
  clock.start();
  while (!keepWaiting || keepWaiting()) {
    qint64 left = timeoutMs < 0 ? kStepMs : timeoutMs - clock.elapsed();
    if (left <= 0) break;
    if (keepWaiting) left = std::min(left, kStepMs);
    mpv_event* event = mpv_->wait_event(handle_, double(left) / 1000.0);
    if (event->event_id == MPV_EVENT_FILE_LOADED) {
      loaded_ = true;
      return true;
    }
    if (event->event_id == MPV_EVENT_END_FILE) {
      const auto* end = static_cast<mpv_event_end_file*>(event->data);
      if (error)
        *error = end && end->reason == MPV_END_FILE_REASON_ERROR ? QString::fromUtf8(mpv_->error_string(end->error))
                                                                : QStringLiteral("no playable stream");
      return false;
    }
  }
  // mpv may be waiting on a read that never returns: any further call may
  // wait with it, so the instance is only ever destroyed aside.
  if (error) *error = QStringLiteral("the file did not load in time");
  stuck_ = true;
  return false;
}

void MpvPlayer::unload() {
  const char* stop[] = {"stop", nullptr};
  mpv_->command(handle_, stop);
  loaded_ = false;
}

bool MpvPlayer::setPaused(bool paused) { return setFlag("pause", paused); }

bool MpvPlayer::paused() {
  int flag = 0;
  mpv_->get_property(handle_, "pause", MPV_FORMAT_FLAG, &flag);
  return flag != 0;
}

bool MpvPlayer::seekExact(double seconds, int timeoutMs) {
  drainEvents();
  const QByteArray target = QByteArray::number(seconds, 'f', 3);
  const char* args[] = {"seek", target.constData(), "absolute+exact", nullptr};
  if (mpv_->command(handle_, args) < 0) return false;
  // A restart that was already on its way belongs to an earlier action: the
  // seek is done at the first restart after mpv announced this seek.
  QElapsedTimer clock;
  clock.start();
  if (!waitForEvent(MPV_EVENT_SEEK, timeoutMs)) return false;
  return waitForEvent(MPV_EVENT_PLAYBACK_RESTART, int(std::max<qint64>(1, timeoutMs - clock.elapsed())));
}

double MpvPlayer::duration() { return getDouble("duration"); }
double MpvPlayer::timePos() { return getDouble("time-pos"); }

bool MpvPlayer::eofReached() {
  int flag = 0;
  if (mpv_->get_property(handle_, "eof-reached", MPV_FORMAT_FLAG, &flag) < 0) return false;
  return flag != 0;
}

bool MpvPlayer::hasVideoTrack() {
  int64_t count = 0;
  mpv_->get_property(handle_, "track-list/count", MPV_FORMAT_INT64, &count);
  for (int64_t i = 0; i < count; ++i) {
    const QByteArray base = "track-list/" + QByteArray::number(qlonglong(i)) + "/";
    if (getString((base + "type").constData()) != QLatin1String("video")) continue;
    int albumArt = 0;
    mpv_->get_property(handle_, (base + "albumart").constData(), MPV_FORMAT_FLAG, &albumArt);
    if (!albumArt) return true;
  }
  return false;
}

int MpvPlayer::audioChannels() {
  // The container's count of the selected audio track is known as soon as the
  // file is loaded, before the output is configured.
  int64_t count = 0;
  mpv_->get_property(handle_, "track-list/count", MPV_FORMAT_INT64, &count);
  for (int64_t i = 0; i < count; ++i) {
    const QByteArray base = "track-list/" + QByteArray::number(qlonglong(i)) + "/";
    if (getString((base + "type").constData()) != QLatin1String("audio")) continue;
    int selected = 0;
    mpv_->get_property(handle_, (base + "selected").constData(), MPV_FORMAT_FLAG, &selected);
    int64_t channels = 0;
    if (selected && mpv_->get_property(handle_, (base + "demux-channel-count").constData(), MPV_FORMAT_INT64,
                                     &channels) >= 0)
      return int(channels);
  }
  int64_t channels = 0;
  if (mpv_->get_property(handle_, "audio-params/channel-count", MPV_FORMAT_INT64, &channels) < 0) return 0;
  return int(channels);
}

bool MpvPlayer::setString(const char* name, const QString& value) {
  return mpv_->set_property_string(handle_, name, value.toUtf8().constData()) >= 0;
}

bool MpvPlayer::setDouble(const char* name, double value) {
  return mpv_->set_property(handle_, name, MPV_FORMAT_DOUBLE, &value) >= 0;
}

bool MpvPlayer::setFlag(const char* name, bool value) {
  int flag = value ? 1 : 0;
  return mpv_->set_property(handle_, name, MPV_FORMAT_FLAG, &flag) >= 0;
}

QString MpvPlayer::getString(const char* name) {
  char* text = mpv_->get_property_string(handle_, name);
  if (!text) return {};
  const QString result = QString::fromUtf8(text);
  mpv_->free(text);
  return result;
}

double MpvPlayer::getDouble(const char* name, bool* ok) {
  double value = 0;
  const bool good = mpv_->get_property(handle_, name, MPV_FORMAT_DOUBLE, &value) >= 0;
  if (ok) *ok = good;
  return good ? value : 0.0;
}

bool MpvPlayer::waitForEvent(int eventId, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (true) {
    const qint64 left = timeoutMs - clock.elapsed();
    if (left <= 0) return false;
    mpv_event* event = mpv_->wait_event(handle_, double(left) / 1000.0);
    if (event->event_id == eventId) return true;
    if (event->event_id == MPV_EVENT_SHUTDOWN) return false;
  }
}

void MpvPlayer::drainEvents() {
  while (mpv_->wait_event(handle_, 0)->event_id != MPV_EVENT_NONE) {
  }
}

void MpvPlayer::setVolumeFactor(double factor) {
  volumeFactor_ = factor;
  applySessionVolume();
}

void MpvPlayer::applySessionVolume() { setDouble("volume", MpvVolumeFor(volumeFactor_, sessionLevel())); }

}  // namespace platform::mci
