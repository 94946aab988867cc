#pragma once
// Work run aside with a limit, so that the thread that asks (a window's) never
// waits on a file, a share, a disk or mpv: a piece of work on a thread of its
// own, its end handed to the asker's thread as a queued call (never to an
// asker that has gone), or "no answer" once the limit has passed while the
// work waits on the system. The limit runs while the work looks at the system
// (the whole work, or the stretches it marks with Looking); past it, a thread
// that is runnable (a busy machine) is only late and is waited for in short
// steps, one the kernel holds in a call is given up, and nothing waits for it,
// the program's exit neither. Works and looks may be on record by a path while
// they last: a keyed work asked for while one of its key is under way joins
// it, and LookingSince tells since when a path has been looked at, so a share
// that stopped answering holds one thread and is waited for once.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class AsideWork {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kNoLimit = -1;
  // Past its limit, a work only late is looked at again this often.
  static constexpr int kLateStepMs = 50;
  // How the limit runs: over the whole work, or only within its Looking stretches.
  enum class Limit { WholeWork, Stretches };

  // Starts `work` on a thread of its own, or joins the work of `key` under
  // way; `result` is the slot the work fills, kept for those that join it.
  // A refused thread leaves the work not run: refused().
  explicit AsideWork(std::function<void()> work, QByteArrayView key = {}, Limit limit = Limit::WholeWork,
                     std::shared_ptr<void> result = {});
  bool refused() const;
  // The result slot of the work (of the one joined, for a key under way).
  std::shared_ptr<void> result() const;
  // `then(true)` on the asker's thread once the work has ended, or
  // `then(false)` once it is held past limitMs (at once for a refused
  // work); once at most, never once the asker has gone.
  void Then(QObject* asker, int limitMs, std::function<void(bool ended)> then) const;
  // The same, waited for on the calling thread: true once ended.
  bool Wait(int limitMs) const;
  // Whether it is held past limitMs now (never waits).
  bool held(int limitMs) const;

  // A stretch in which a work looks at the system, marked on the work's
  // thread; a look with a key (a path: a trailing "/" or none alike) is on
  // record, as begun at `began`, while it lasts.
  class Looking {
   public:
    explicit Looking(QByteArrayView key = {}, Clock::time_point began = Clock::now());
    ~Looking();
    Looking(const Looking&) = delete;
    Looking& operator=(const Looking&) = delete;

   private:
    std::uint64_t id_ = 0;
  };
  // Since when the oldest look or work of `key` under way began; none when none is.
  static std::optional<Clock::time_point> LookingSince(QByteArrayView key);

 private:
  struct State;
  struct Waiter;
  // Whether the work ended (-1), is held (0), or else when to look again (ms).
  static qint64 Verdict(State& state, int limitMs);
  static void CheckLater(QObject* asker, std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter, int limitMs,
                         qint64 inMs);
  static void MarkStretch(bool looking);
  std::shared_ptr<State> state_;
};

// `work` run aside, its result handed to `answer` on the asker's thread;
// none when it gave no answer within the limit or got no thread (false).
template <class R>
bool RunAside(QObject* asker, int limitMs, std::function<R()> work, std::function<void(std::optional<R>)> answer) {
  auto result = std::make_shared<std::optional<R>>();
  const AsideWork aside([result, work = std::move(work)] { *result = work(); });
  aside.Then(asker, limitMs, [result, answer = std::move(answer)](bool ended) {
    answer(ended ? *result : std::nullopt);
  });
  return !aside.refused();
}

}  // namespace platform
