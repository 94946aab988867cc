#pragma once
// Work run aside with a limit: a piece of work on a thread of its own, so that
// the thread that asks for it (a window's) never waits on a file, a share, a
// disk or mpv. Its end is handed to the asker's thread as a queued call (never
// to an asker that has gone), or "no answer" once the limit has passed while
// the work waits on the system.
//
// When a work is only late and when the system holds it is decided here alone:
// the limit runs while the work looks at the system (the whole work, or only
// the stretches it marks with Looking); past it, a thread that is runnable
// (running, or waiting for a processor on a busy machine) is only late and is
// waited for in short steps however long that takes, one the kernel holds in a
// call is given up. Nothing waits for a thread so given up, nor does the
// program's exit: it ends whenever the system answers it.
//
// Works and looks may be on record by a key (a file's or a folder's path)
// while they last: asking for a keyed work while one of its key is under way
// joins that one, and LookingSince tells a later asker since when a look at
// the key has been under way, so a share that stopped answering holds one
// thread and is waited for once, not once per ask.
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
  // thread; a look with a key is on record, as begun at `began`, while it lasts.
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
