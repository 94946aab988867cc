#include "platform/aside/AsideWork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "platform/basic/Threads.h"

namespace platform {

// What the asker's side and the work's thread share, whichever ends last.
struct AsideWork::State {
  std::mutex lock;
  std::condition_variable done;
  Limit limit = Limit::WholeWork;
  std::shared_ptr<void> result;
  QElapsedTimer clock;
  pid_t thread = 0;          // once it has begun
  qint64 lookingSince = -1;  // on the clock; -1: not looking
  bool ended = false;
  bool refused = false;
  std::vector<std::shared_ptr<Waiter>> waiters;
};

// An asker's Then, settled once on the asker's thread.
struct AsideWork::Waiter {
  QPointer<QObject> asker;
  std::function<void(bool)> then;
  bool settled = false;
  void Settle(bool ended) {
    if (settled || !asker) return;
    settled = true;
    then(ended);
  }
};

namespace {

// Whether the thread `tid` of this process is only late: running, waiting
// for a processor, or for a lock of the program's own (a futex), rather than
// waiting on the system (procfs answers at once).
bool OnlyLate(pid_t tid) {
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.read(512);
  const qsizetype close = line.lastIndexOf(')');
  if (close >= 0 && line.mid(close + 2, 1) == "R") return true;
  QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
  return call.open(QIODevice::ReadOnly) && call.read(32).split(' ').value(0) == QByteArray::number(SYS_futex);
}

// The keyed looks and works under way, by the order they began. Never
// destroyed: a thread held by the system may outlive every static.
struct OnRecord {
  QByteArray key;
  AsideWork::Clock::time_point began;
  std::weak_ptr<void> work;  // none for a look
};
struct Record {
  std::mutex lock;
  std::uint64_t lastId = 0;
  std::map<std::uint64_t, OnRecord> byId;
};
Record& UnderWay() {
  static auto* record = new Record;
  return *record;
}

thread_local std::shared_ptr<void> t_state;

QByteArray KeyOf(QByteArrayView path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path.toByteArray();
}

}  // namespace

AsideWork::AsideWork(std::function<void()> work, QByteArrayView key, Limit limit, std::shared_ptr<void> result) {
  Record& record = UnderWay();
  const std::lock_guard<std::mutex> guard(record.lock);
  if (!key.isEmpty())
    for (const auto& [id, look] : record.byId)
      if (look.key == KeyOf(key) && (state_ = std::static_pointer_cast<State>(look.work.lock()))) return;
  state_ = std::make_shared<State>();
  state_->limit = limit;
  state_->result = std::move(result);
  state_->clock.start();
  const std::uint64_t id = key.isEmpty() ? 0 : ++record.lastId;
  if (id != 0) record.byId.emplace(id, OnRecord{KeyOf(key), Clock::now(), state_});
  std::thread thread;
  state_->refused = !TryStartThread(thread, [state = state_, work = std::move(work), id] {
    t_state = state;
    {
      const std::lock_guard<std::mutex> guard(state->lock);
      state->thread = ::gettid();
      if (state->limit == Limit::WholeWork) state->lookingSince = state->clock.elapsed();
    }
    work();
    t_state.reset();
    std::vector<std::shared_ptr<Waiter>> waiters;
    {
      const std::lock_guard<std::mutex> guard(state->lock);
      state->ended = true;
      waiters.swap(state->waiters);
    }
    state->done.notify_all();
    if (id != 0) {
      const std::lock_guard<std::mutex> guard(UnderWay().lock);
      UnderWay().byId.erase(id);
    }
    // Handed over through the application, which outlives every asker; the
    // asker is looked at on its own thread. Without one (the program ending)
    // they are kept, never run or destroyed here.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) new std::vector<std::shared_ptr<Waiter>>(std::move(waiters));
    for (const auto& waiter : waiters)
      QMetaObject::invokeMethod(app, [waiter] { waiter->Settle(true); }, Qt::QueuedConnection);
  });
  if (state_->refused) record.byId.erase(id);
  else thread.detach();
}

bool AsideWork::refused() const { return state_->refused; }

std::shared_ptr<void> AsideWork::result() const { return state_->result; }

qint64 AsideWork::Verdict(State& state, int limitMs) {
  pid_t thread = 0;
  {
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.ended) return -1;
    if (state.refused) return 0;
    if (limitMs < 0) return std::numeric_limits<int>::max();
    // Not begun yet, or between its looks: a look begun now ends its limit
    // no sooner than the limit from now.
    if (state.thread == 0 || state.lookingSince < 0) return std::max(limitMs, kLateStepMs);
    const qint64 looked = state.clock.elapsed() - state.lookingSince;
    if (looked < limitMs) return limitMs - looked;
    thread = state.thread;
  }
  // Looked at without the lock, which the thread takes as it ends.
  const bool late = OnlyLate(thread);
  const std::lock_guard<std::mutex> guard(state.lock);
  return state.ended ? -1 : late ? kLateStepMs : 0;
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
  auto waiter = std::make_shared<Waiter>(Waiter{asker, std::move(then)});
  bool ended = false;
  {
    const std::lock_guard<std::mutex> guard(state_->lock);
    ended = state_->ended;
    if (!ended && !state_->refused) state_->waiters.push_back(waiter);
  }
  if (ended || state_->refused)
    QMetaObject::invokeMethod(asker, [waiter, ended] { waiter->Settle(ended); }, Qt::QueuedConnection);
  else if (limitMs >= 0)
    CheckLater(asker, state_, waiter, limitMs, Verdict(*state_, limitMs));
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

void AsideWork::MarkStretch(bool looking) {
  auto* state = static_cast<State*>(t_state.get());
  if (!state || state->limit != Limit::Stretches) return;
  const std::lock_guard<std::mutex> guard(state->lock);
  state->lookingSince = looking ? state->clock.elapsed() : -1;
}

AsideWork::Looking::Looking(QByteArrayView key, Clock::time_point began) {
  MarkStretch(true);
  if (key.isEmpty()) return;
  const std::lock_guard<std::mutex> guard(UnderWay().lock);
  id_ = ++UnderWay().lastId;
  UnderWay().byId.emplace(id_, OnRecord{KeyOf(key), began, {}});
}

AsideWork::Looking::~Looking() {
  MarkStretch(false);
  if (id_ == 0) return;
  const std::lock_guard<std::mutex> guard(UnderWay().lock);
  UnderWay().byId.erase(id_);
}

std::optional<AsideWork::Clock::time_point> AsideWork::LookingSince(QByteArrayView key) {
  std::optional<Clock::time_point> oldest;
  const QByteArray wanted = KeyOf(key);
  const std::lock_guard<std::mutex> guard(UnderWay().lock);
  for (const auto& [id, look] : UnderWay().byId)
    if (look.key == wanted && (!oldest || look.began < *oldest)) oldest = look.began;
  return oldest;
}

}  // namespace platform
