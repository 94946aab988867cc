#include "platform/mci/MpvBackend.h"

#include <QFileInfo>
#include <QScreen>
#include <chrono>
#include <cmath>
#include <mpv/client.h>

#include "platform/mci/CdTray.h"
#include "platform/fso/Fso.h"
#include "platform/mci/Mci.h"

namespace platform::mci {

namespace {

bool toLong(const QString& text, long* value) {
  bool ok = false;
  *value = text.toLong(&ok);
  return ok;
}

// Audio filter that routes one source channel to both speakers; "" = stereo.
QString routeFilter(const QString& source) {
  if (source == QLatin1String("left")) return QStringLiteral("@vocal:lavfi=[pan=stereo|c0=c0|c1=c0]");
  if (source == QLatin1String("right")) return QStringLiteral("@vocal:lavfi=[pan=stereo|c0=c1|c1=c1]");
  return {};
}

// In the player the picture box is the whole screen already.
bool coversItsScreen(QWidget* box) {
  const QScreen* screen = box->screen();
  return !screen || QRect(box->mapToGlobal(QPoint(0, 0)), box->size()).contains(screen->geometry());
}

// Sound off and speed go with the device from one instance to the other.
void copyPlaySettings(MpvPlayer& from, MpvPlayer& to) {
  for (const char* name : {"mute", "speed"}) to.setString(name, from.getString(name));
}

}  // namespace

namespace {

// The windows of a closed device, hidden, destroyed once every instance that
// may draw into them has let go of them (on the window's thread).
struct WindowsLetGo {
  QPointer<VideoSurface> surface;
  QPointer<FullScreenWindow> fullScreen;
  ~WindowsLetGo() {
    if (fullScreen) fullScreen->deleteLater();
    delete surface.data();
  }
};

}  // namespace

MpvBackend::Device::~Device() {
  loading.reset();
  if (fullScreen) {
    fullScreen->beforeDestroy = nullptr;
    fullScreen->leaveRequested = nullptr;
    fullScreen->finished = nullptr;
    fullScreen->hide();
  }
  if (surface) {
    surface->beforeDestroy = nullptr;
    surface->hide();
  }
  // mpv lets go of the windows before they are destroyed: the last instance
  // to be destroyed, in place or aside, takes them with it.
  auto windows = std::make_shared<WindowsLetGo>();
  windows->surface = surface;
  windows->fullScreen = fullScreen;
  for (std::unique_ptr<MpvPlayer>* instance : {&player, &parkedPlayer})
    if (*instance) (*instance)->whenLetGo([windows] {});
  windows.reset();
  player.reset();
  parkedPlayer.reset();
}

MpvBackend::~MpvBackend() = default;

int MpvBackend::execute(const MciCommand& command, QString* reply, const QString& openPath) {
  if (command.verb == QLatin1String("open")) return open(command, openPath);
  const QString alias = command.device.toUpper();
  // The CD drive answers without being opened; its tray is all it does here.
  if (alias == QLatin1String("CDAUDIO") && command.verb == QLatin1String("set") && command.has(QStringLiteral("door"))) {
    if (command.has(QStringLiteral("open"))) EjectCdTray();
    return 0;
  }
  auto found = devices_.find(alias);
  if (found == devices_.end()) return error::InvalidDeviceName;
  Device& device = *found.value();
  if (command.verb == QLatin1String("close") && (!device.player || device.refusal != 0)) {
    devices_.erase(found);  // a load under way, or a song stuck on its file, is let go, never waited for
    return 0;
  }
  if (device.loading || device.refusal != 0) {
    const int answer = executeWhileLoading(device, command, reply);
    if (answer >= 0) return answer;
  }
  device.player->drainEvents();
  const QString& verb = command.verb;
  const bool stopsThePlay = verb == QLatin1String("pause") || verb == QLatin1String("stop") ||
                            verb == QLatin1String("seek") ||
                            (verb == QLatin1String("play") && !command.has(QStringLiteral("fullscreen")));
  if (device.fullScreen && stopsThePlay) leaveFullScreen(device);
  if (verb == QLatin1String("close")) {
    // A song that stood still at its last look, or whose file holds a read
    // of mpv's now (a share that stopped answering, or a bad stretch of a
    // local disk, while what mpv cached plays on), may have mpv held by its
    // file: its instances are let go aside, their windows hidden now and
    // destroyed once mpv lets go of them. A song whose reads have all
    // answered closes in place.
    if (device.stallWatch.StandingStill() || MpvReadWaiting(device.file)) {
      device.player->markStuck();
      if (device.parkedPlayer) device.parkedPlayer->markStuck();
    }
    devices_.erase(found);
    return 0;
  }
  if (verb == QLatin1String("play") && command.has(QStringLiteral("fullscreen")) && device.surface &&
      device.hasVideo && !coversItsScreen(device.parent))
    return playFullScreen(found.value(), command);
  if (verb == QLatin1String("play")) return play(device, command);
  if (verb == QLatin1String("pause")) return device.player->setPaused(true) ? 0 : error::Hardware;
  if (verb == QLatin1String("resume")) return resume(device);
  if (verb == QLatin1String("stop")) return device.player->setPaused(true) ? 0 : error::Hardware;
  if (verb == QLatin1String("seek")) return seek(device, command);
  if (verb == QLatin1String("status")) return status(device, command, reply);
  if (verb == QLatin1String("set")) return set(device, command);
  if (verb == QLatin1String("setaudio")) return setaudio(device, command);
  if (verb == QLatin1String("put")) return put(device, command);
  return error::UnrecognizedCommand;
}

int MpvBackend::open(const MciCommand& command, const QString& openPath) {
  QString alias = command.valueAfter(QStringLiteral("alias")).toUpper();
  const QString path = openPath.isEmpty() ? command.device : openPath;
  if (alias.isEmpty()) alias = path.toUpper();
  if (devices_.contains(alias)) return error::InvalidDeviceName;

  // Only local files: an absolute path can never be taken for a network
  // address or another mpv protocol. A stored name in other letters than
  // the disk's opens the file the song list found.
  // A "notify" open looks at the file (and its letters) on the loading
  // thread, not here.
  const bool aside = command.has(QStringLiteral("notify"));
  const QFileInfo file(aside ? path : fso().Resolve(path));
  if (path.isEmpty() || (!aside && !file.isFile())) return error::FileNotFound;

  auto device = std::make_shared<Device>();
  device->path = file.absoluteFilePath();
  const QString parentText = command.valueAfter(QStringLiteral("parent"));
  long parentHandle = 0;
  if (!parentText.isEmpty() && !toLong(parentText, &parentHandle)) return error::UnrecognizedKeyword;
  if (parentHandle != 0) {
    device->parent = WidgetOf(parentHandle);
    if (!device->parent) return error::NoWindow;
    // mpv draws only into a window that is mapped when it embeds itself: the
    // surface is shown at one pixel until the file shows whether it has video.
    device->surface = new VideoSurface(device->parent);
    device->surface->setGeometry(0, 0, 1, 1);
    device->surface->show();
  }

  MpvPlayer::Setup setup;
  setup.video = true;
  setup.wid = device->surface ? device->surface->nativeId() : 0;
  QString why;
  device->player = MpvPlayer::Create(setup, &why);
  if (!device->player) return error::Hardware;
  if (aside) {
    device->loading = std::make_unique<MpvLoad>(std::move(device->player), device->path, kOpenTimeoutMs);
  } else {
    if (!device->player->load(device->path, kOpenTimeoutMs, &why)) return error::FileNotFound;
    device->file = file.canonicalFilePath();
    settle(*device);
  }
  if (device->surface) {
    // The picture box going away (its window closed) closes the device
    // first, so mpv never draws into a destroyed window.
    device->surface->beforeDestroy = [this, alias] {
      auto found = devices_.find(alias);
      if (found == devices_.end()) return;
      std::shared_ptr<Device> gone = found.value();
      devices_.erase(found);
      gone->surface.clear();
    };
  }
  devices_.insert(alias, device);
  return 0;
}

void MpvBackend::settle(Device& device) {
  device.hasVideo = device.player->hasVideoTrack();
  device.channels = device.player->audioChannels();
  if (device.surface && device.hasVideo) {
    device.surface->setGeometry(device.parent->rect());
    device.surface->raise();
  } else if (device.surface) {
    device.surface->hide();
  }
  device.stoppedAt = 0;  // a new device stands stopped at its start
}

int MpvBackend::executeWhileLoading(Device& device, const MciCommand& command, QString* reply) {
  const bool askedMode = command.verb == QLatin1String("status") && command.words == QStringList{QStringLiteral("mode")};
  if (device.loading) {
    switch (device.loading->state()) {
      case MpvLoad::State::Loading:
        if (!askedMode) return error::DeviceNotReady;
        if (reply) *reply = QStringLiteral("not ready");
        return 0;
      case MpvLoad::State::Loaded:
        device.player = device.loading->take();
        device.file = device.loading->file();
        device.loading.reset();
        settle(device);
        return -1;  // the command goes to the loaded device
      case MpvLoad::State::Failed:
        device.refusal = device.loading->timedOut() ? error::DeviceNotReady : error::FileNotFound;
        device.loading.reset();  // an instance stuck on its file is destroyed aside
        if (device.surface) device.surface->hide();
        break;
    }
  }
  return device.refusal;
}

int MpvBackend::play(Device& device, const MciCommand& command) {
  if (command.has(QStringLiteral("fullscreen")) && device.surface && device.hasVideo) {
    device.surface->setGeometry(device.parent->rect());
    device.surface->raise();
  }
  return resume(device);
}

int MpvBackend::playFullScreen(const std::shared_ptr<Device>& shared, const MciCommand& command) {
  Device& device = *shared;
  if (device.fullScreen) return resume(device);
  const long from = positionMs(device);

  // A new instance for a new window: mpv draws nothing into a window moved
  // under another parent after it embedded itself.
  auto* window = new FullScreenWindow(device.parent->screen());
  window->showFullScreen();  // asks a window manager to keep panels off it
  window->raise();
  window->activateWindow();
  MpvPlayer::Setup setup;
  setup.video = true;
  setup.wid = window->nativeId();
  QString why;
  std::unique_ptr<MpvPlayer> player = MpvPlayer::Create(setup, &why);
  if (!player || !player->load(device.path, kOpenTimeoutMs, &why)) {
    // The song still plays, in its picture box.
    player.reset();
    window->hide();
    window->deleteLater();
    return play(device, command);
  }
  if (device.channels >= 2 || device.channels == 0) player->setString("af", routeFilter(device.source));
  copyPlaySettings(*device.player, *player);
  if (from > 0) player->seekExact(from / 1000.0, kSeekTimeoutMs);

  device.player->setPaused(true);
  device.parkedPlayer = std::exchange(device.player, std::move(player));
  device.fullScreen = window;
  std::weak_ptr<Device> weak = shared;
  window->leaveRequested = [this, weak] {
    if (auto device = weak.lock(); device && device->fullScreen) leaveFullScreen(*device);
  };
  window->finished = [weak] {
    auto device = weak.lock();
    if (!device || !device->fullScreen) return false;
    device->player->drainEvents();
    return device->player->eofReached();
  };
  window->beforeDestroy = window->leaveRequested;
  device.stoppedAt.reset();
  device.restartOnPlay = false;
  return resume(device);
}

void MpvBackend::leaveFullScreen(Device& device) {
  MpvPlayer& full = *device.player;
  const bool atEnd = full.eofReached();
  const bool keepPlaying = !atEnd && !full.paused();
  long reached = positionMs(device);
  MpvPlayer& box = *device.parkedPlayer;
  if (device.channels >= 2 || device.channels == 0) box.setString("af", routeFilter(device.source));
  copyPlaySettings(full, box);

  // mpv lets go of the full-screen window before it goes.
  device.player = std::move(device.parkedPlayer);
  FullScreenWindow* window = device.fullScreen;
  device.fullScreen.clear();
  window->leaveRequested = nullptr;
  window->finished = nullptr;
  window->beforeDestroy = nullptr;
  window->hide();
  window->deleteLater();

  // The picture box's instance stands where the full screen stopped, and
  // plays on from there unless the song ended. The two instances may measure
  // a stream without an index differently: the end is the box's end.
  const long length = lengthMs(device);
  if (atEnd || reached > length) reached = length;
  device.player->seekExact(reached / 1000.0, kSeekTimeoutMs);
  device.stoppedAt = reached;
  device.restartOnPlay = true;
  if (keepPlaying) resume(device);
}

int MpvBackend::resume(Device& device) {
  if (!device.player->setPaused(false)) return error::Hardware;
  device.started = true;
  // An output that had run, was paused and then flushed by a seek does not
  // always start again by itself: restart it exactly where the device stands.
  if (device.restartOnPlay && device.stoppedAt) device.player->seekExact(*device.stoppedAt / 1000.0, kSeekTimeoutMs);
  device.restartOnPlay = false;
  device.stoppedAt.reset();
  return 0;
}

int MpvBackend::seek(Device& device, const MciCommand& command) {
  const QString target = command.valueAfter(QStringLiteral("to")).toLower();
  if (target.isEmpty()) return error::MissingParameter;
  const long length = lengthMs(device);
  long position = 0;
  if (target == QLatin1String("start")) position = 0;
  else if (target == QLatin1String("end")) position = length;
  else if (!toLong(target, &position)) return error::UnrecognizedKeyword;
  if (position < 0 || position > length) return error::OutOfRange;
  // A playing device seeks first and stops there; a paused one seeks paused.
  const bool wasPlaying = !device.player->paused();
  if (!device.player->seekExact(position / 1000.0, kSeekTimeoutMs)) return error::Hardware;
  device.player->setPaused(true);
  device.restartOnPlay = device.restartOnPlay || (!wasPlaying && device.started);
  device.stoppedAt = position;
  return 0;
}

long MpvBackend::lengthMs(Device& device) { return std::lround(device.player->duration() * 1000.0); }

long MpvBackend::positionMs(Device& device) {
  if (device.stoppedAt) return *device.stoppedAt;
  const long length = lengthMs(device);
  if (device.player->eofReached()) return length;
  long position = std::lround(device.player->timePos() * 1000.0);
  // Until the end is really reached the position stays below the length, so a
  // caller that compares the two never ends a song early on a short estimate.
  if (length > 0 && position >= length) position = length - 1;
  return std::max(0L, position);
}

bool MpvBackend::StoppedAnswering(Device& device) {
  const bool playing = !device.stoppedAt && !device.player->eofReached() && !device.player->paused();
  const qint64 now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  if (!playing) return device.stallWatch.Stalled(now, false, 0, {});
  if (!device.stallWatch.Stalled(now, true, positionMs(device), MpvReadPlaces(device.file),
                                 MpvReadWaiting(device.file)))
    return false;
  // mpv waits on a read that may never return: any further call may wait
  // with it, and so may destroying it.
  device.refusal = error::DeviceNotReady;
  device.player->markStuck();
  if (device.parkedPlayer) device.parkedPlayer->markStuck();
  if (device.surface) device.surface->hide();
  if (device.fullScreen) device.fullScreen->hide();
  return true;
}

int MpvBackend::status(Device& device, const MciCommand& command, QString* reply) {
  const QString item = command.words.join(QLatin1Char(' '));
  if (item == QLatin1String("mode") && StoppedAnswering(device)) return device.refusal;
  QString answer;
  if (item == QLatin1String("length")) answer = QString::number(lengthMs(device));
  else if (item == QLatin1String("position")) answer = QString::number(positionMs(device));
  else if (item == QLatin1String("window handle"))
    answer = QString::number(device.surface ? device.surface->nativeId() : 0);
  else if (item == QLatin1String("mode"))
    answer = device.stoppedAt || device.player->eofReached() || device.player->paused() ? QStringLiteral("stopped")
                                                                    : QStringLiteral("playing");
  else if (item == QLatin1String("speed"))
    answer = QString::number(std::lround(device.player->getDouble("speed") * 1000.0));
  else if (item.isEmpty())
    return error::MissingParameter;
  else
    return error::UnrecognizedKeyword;
  if (reply) *reply = answer;
  return 0;
}

int MpvBackend::set(Device& device, const MciCommand& command) {
  if (command.words == QStringList{QStringLiteral("time"), QStringLiteral("format"), QStringLiteral("milliseconds")} ||
      command.words == QStringList{QStringLiteral("time"), QStringLiteral("format"), QStringLiteral("ms")})
    return 0;
  if (command.has(QStringLiteral("speed"))) {
    long speed = 0;
    if (!toLong(command.valueAfter(QStringLiteral("speed")), &speed)) return error::MissingParameter;
    if (speed < 10 || speed > 100000) return error::OutOfRange;
    return device.player->setDouble("speed", speed / 1000.0) ? 0 : error::Hardware;
  }
  return error::UnrecognizedKeyword;
}

int MpvBackend::setaudio(Device& device, const MciCommand& command) {
  if (command.words == QStringList{QStringLiteral("off")}) return device.player->setFlag("mute", true) ? 0 : error::Hardware;
  if (command.words == QStringList{QStringLiteral("on")}) return device.player->setFlag("mute", false) ? 0 : error::Hardware;
  if (!command.has(QStringLiteral("source"))) return error::UnrecognizedKeyword;
  const QString source = command.valueAfter(QStringLiteral("to")).toLower();
  if (source != QLatin1String("left") && source != QLatin1String("right") && source != QLatin1String("stereo"))
    return error::MissingParameter;
  // Re-applying the same routing would rebuild the filter chain (an audible
  // gap), and the monitor repeats its choice every tick: only a change acts.
  if (source == device.source) return 0;
  // A one-channel file sounds the same on both speakers whatever is chosen.
  if (device.channels >= 2 || device.channels == 0) {
    if (!device.player->setString("af", routeFilter(source))) return error::Hardware;
    // Sound already decoded and queued for the output still has the old
    // routing: an exact seek to where the device stands flushes it, playing or
    // stopped.
    if (!device.player->eofReached()) {
      const bool playing = !device.player->paused();
      const double at = device.stoppedAt ? *device.stoppedAt / 1000.0 : device.player->timePos();
      device.player->seekExact(at, kSeekTimeoutMs);
      if (!playing) device.restartOnPlay = device.restartOnPlay || device.started;
    }
  }
  device.source = source;
  return 0;
}

int MpvBackend::put(Device& device, const MciCommand& command) {
  if (!command.has(QStringLiteral("window")) && !command.has(QStringLiteral("destination")))
    return error::UnrecognizedKeyword;
  const qsizetype at = command.words.indexOf(QStringLiteral("at"));
  if (at < 0 || at + 4 >= command.words.size()) return error::MissingParameter;
  long values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = std::lround(command.words[at + 1 + i].toDouble(&ok));
    if (!ok) return error::UnrecognizedKeyword;
  }
  if (!device.surface) return error::NoWindow;
  device.surface->setGeometry(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
  return 0;
}

}  // namespace platform::mci
