#include "platform/aside/AsideWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/basic/Threads.h"

namespace platform {

namespace {

// Past the limit, a work that is only late is looked at again this often.
constexpr qint64 kLateStepMs = 50;

// Whether the thread `tid` of this process is running or waiting for a
// processor, rather than waiting on the system (procfs answers at once).
bool Runnable(pid_t tid) {
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.read(512);
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) == "R";
}

}  // namespace

// What the asker's side and the work's thread share, whichever ends last.
struct AsideWork::State {
  std::mutex lock;
  std::condition_variable done;
  QString key;
  Limit limit = Limit::WholeWork;
  std::shared_ptr<void> result;
  QElapsedTimer clock;
  pid_t thread = 0;          // once it has begun
  qint64 lookingSince = -1;  // on the clock; -1: not looking
  bool ended = false;
  bool refused = false;
  std::vector<std::shared_ptr<Waiter>> waiters;
};

// An asker's Then, settled once.
struct AsideWork::Waiter {
  QPointer<QObject> asker;
  std::function<void(bool)> then;
  bool settled = false;  // on the asker's thread only
  void Settle(bool ended) {
    if (settled || !asker) return;
    settled = true;
    then(ended);
  }
};

namespace {

// The keyed works not ended yet. Never destroyed: a held thread may outlive
// every static.
struct Keyed {
  std::mutex lock;
  QHash<QString, std::weak_ptr<void>> works;
};
Keyed& KeyedWorks() {
  static auto* keyed = new Keyed;
  return *keyed;
}

thread_local std::shared_ptr<void> t_state;

}  // namespace

AsideWork::AsideWork(std::function<void()> work, const QString& key, Limit limit, std::shared_ptr<void> result) {
  Keyed& keyed = KeyedWorks();
  std::unique_lock<std::mutex> registry(keyed.lock, std::defer_lock);
  if (!key.isEmpty()) {
    registry.lock();
    if (auto joined = std::static_pointer_cast<State>(keyed.works.value(key).lock())) {
      state_ = std::move(joined);
      return;
    }
  }
  state_ = std::make_shared<State>();
  state_->key = key;
  state_->limit = limit;
  state_->result = std::move(result);
  state_->clock.start();
  std::thread thread;
  if (!TryStartThread(thread, [state = state_, work = std::move(work)] {
        t_state = state;
        {
          const std::lock_guard<std::mutex> guard(state->lock);
          state->thread = ::gettid();
          if (state->limit == Limit::WholeWork) state->lookingSince = state->clock.elapsed();
        }
        work();
        t_state.reset();
        if (!state->key.isEmpty()) {
          const std::lock_guard<std::mutex> guard(KeyedWorks().lock);
          KeyedWorks().works.remove(state->key);
        }
        std::vector<std::shared_ptr<Waiter>> waiters;
        {
          const std::lock_guard<std::mutex> guard(state->lock);
          state->ended = true;
          state->lookingSince = -1;
          waiters.swap(state->waiters);
        }
        state->done.notify_all();
        // Handed over through the application, which outlives every asker;
        // the asker is looked at on its own thread. Without one (the program
        // ending) they are kept, never run or destroyed here.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) new std::vector<std::shared_ptr<Waiter>>(std::move(waiters));
        for (const auto& waiter : waiters)
          QMetaObject::invokeMethod(app, [waiter] { waiter->Settle(true); }, Qt::QueuedConnection);
      })) {
    state_->refused = true;
    return;
  }
  thread.detach();
  if (!key.isEmpty()) keyed.works.insert(key, state_);
}

bool AsideWork::refused() const { return state_->refused; }

bool AsideWork::ended() const {
  const std::lock_guard<std::mutex> guard(state_->lock);
  return state_->ended;
}

std::shared_ptr<void> AsideWork::result() const { return state_->result; }

qint64 AsideWork::Verdict(State& state, int limitMs) {
  const std::lock_guard<std::mutex> guard(state.lock);
  if (state.ended) return -1;
  if (state.refused) return 0;
  if (limitMs < 0) return std::numeric_limits<int>::max();
  // Not begun yet, or between its looks: a look begun now ends its limit
  // no sooner than the limit from now.
  if (state.thread == 0 || state.lookingSince < 0) return limitMs > 0 ? limitMs : kLateStepMs;
  const qint64 looked = state.clock.elapsed() - state.lookingSince;
  if (looked < limitMs) return limitMs - looked;
  return Runnable(state.thread) ? kLateStepMs : 0;
}

void AsideWork::CheckLater(QObject* asker, std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter, int limitMs,
                           qint64 inMs) {
  QTimer::singleShot(int(inMs), asker, [asker, state, waiter, limitMs] {
    if (waiter->settled) return;
    const qint64 next = Verdict(*state, limitMs);
    if (next < 0) return;  // its end is on its way
    if (next > 0) return CheckLater(asker, state, waiter, limitMs, next);
    {
      const std::lock_guard<std::mutex> guard(state->lock);
      std::erase(state->waiters, waiter);
    }
    waiter->Settle(false);
  });
}

void AsideWork::Then(QObject* asker, int limitMs, std::function<void(bool ended)> then) const {
  auto waiter = std::make_shared<Waiter>();
  waiter->asker = asker;
  waiter->then = std::move(then);
  bool ended = false;
  {
    const std::lock_guard<std::mutex> guard(state_->lock);
    ended = state_->ended;
    if (!ended && !state_->refused) state_->waiters.push_back(waiter);
  }
  if (ended || state_->refused) {
    QMetaObject::invokeMethod(asker, [waiter, ended] { waiter->Settle(ended); }, Qt::QueuedConnection);
    return;
  }
  if (limitMs >= 0) CheckLater(asker, state_, waiter, limitMs, Verdict(*state_, limitMs));
}

bool AsideWork::held(int limitMs) const { return Verdict(*state_, limitMs) == 0; }

bool AsideWork::Wait(int limitMs) const {
  for (;;) {
    const qint64 next = Verdict(*state_, limitMs);
    if (next <= 0) return next < 0;
    std::unique_lock<std::mutex> held(state_->lock);
    state_->done.wait_for(held, std::chrono::milliseconds(next), [&] { return state_->ended; });
  }
}

AsideWork::Looking::Looking() {
  if (auto* state = static_cast<State*>(t_state.get())) {
    const std::lock_guard<std::mutex> guard(state->lock);
    state->lookingSince = state->clock.elapsed();
  }
}

AsideWork::Looking::~Looking() {
  if (auto* state = static_cast<State*>(t_state.get())) {
    const std::lock_guard<std::mutex> guard(state->lock);
    state->lookingSince = -1;
  }
}

}  // namespace platform
