#include "platform/mci/MpvLoad.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"

namespace platform::mci {

// What the window's side and the loading thread share. The thread owns the
// instance until it has ended; then whichever side comes last disposes of it.
struct MpvLoad::Shared {
  std::mutex lock;
  std::unique_ptr<MpvPlayer> player;
  QString path;
  int timeoutMs = 0;
  QElapsedTimer clock;
  std::atomic<bool> letGo{false};
  bool ended = false;  // the thread is done with the instance
  bool loaded = false;
  bool timedOut = false;
  QString error;

  void Run() {
    QString why;
    bool ok = false;
    // A stored name in other letters than the disk's opens the file the
    // song list found.
    const QString found = fso().Resolve(path);
    if (QFileInfo(found).isFile())
      ok = player->startLoad(found, &why) &&
           player->waitLoaded(int(std::max<qint64>(1, timeoutMs - clock.elapsed())), &why, &letGo);
    else
      why = QStringLiteral("not a file");
    std::unique_ptr<MpvPlayer> unwanted;
    {
      const std::lock_guard<std::mutex> guard(lock);
      ended = true;
      loaded = ok;
      if (!ok && error.isEmpty()) error = why;
      if (player && player->stuck()) timedOut = true;
      // Nobody will take it: destroyed here (aside again when stuck).
      if (letGo || !ok) unwanted = std::move(player);
    }
  }
};

MpvLoad::MpvLoad(std::unique_ptr<MpvPlayer> player, const QString& absolutePath, int timeoutMs)
    : shared_(std::make_shared<Shared>()) {
  player->leaveSession();
  shared_->player = std::move(player);
  shared_->path = absolutePath;
  shared_->timeoutMs = timeoutMs;
  shared_->clock.start();
  std::thread loader;
  if (TryStartThread(loader, [shared = shared_] { shared->Run(); })) {
    loader.detach();
    return;
  }
  shared_->ended = true;
  shared_->error = QStringLiteral("no thread to load the file on");
  shared_->player.reset();
}

MpvLoad::~MpvLoad() {
  std::unique_ptr<MpvPlayer> unwanted;
  const std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->letGo = true;
  if (shared_->ended) unwanted = std::move(shared_->player);
}

MpvLoad::State MpvLoad::state() {
  Shared& s = *shared_;
  const std::lock_guard<std::mutex> guard(s.lock);
  if (s.letGo) return State::Failed;
  if (s.ended) return s.loaded && s.player ? State::Loaded : State::Failed;
  if (s.clock.elapsed() < s.timeoutMs) return State::Loading;
  // The thread may be held by the file itself (its look at the path): the
  // load is given up here and the thread disposes of the instance.
  s.letGo = true;
  s.timedOut = true;
  if (s.error.isEmpty()) s.error = QStringLiteral("the file did not load in time");
  return State::Failed;
}

QString MpvLoad::error() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->error;
}

bool MpvLoad::timedOut() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->timedOut;
}

std::unique_ptr<MpvPlayer> MpvLoad::take() {
  std::unique_ptr<MpvPlayer> player;
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    if (!shared_->ended || !shared_->loaded || shared_->letGo) return nullptr;
    player = std::move(shared_->player);
  }
  if (player) player->joinSession();
  return player;
}

}  // namespace platform::mci
