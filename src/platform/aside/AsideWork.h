#pragma once
// Work run aside with a limit: a piece of work on a thread of its own, so that
// the thread that asks for it (a window's) never waits on a file, a share, a
// disk or mpv. The work's end is handed to the asker's thread as a queued
// call, never to an asker that has gone; or "no answer" is handed once the
// limit has passed while the work waits on the system.
//
// When a look is only late and when the system holds it is decided here
// alone: the limit runs while the work looks at the system (the whole work,
// or only the stretches it marks with Looking); past it, a thread that is
// runnable (running, or waiting for a processor on a busy machine) is only
// late and is waited for in short steps however long that takes, while one
// the kernel holds in a call is given up. Nothing waits for a thread so given
// up, nor does the program's exit: it ends whenever the system answers it.
//
// Works may share a key (a file's path): while one of that key has not
// ended, asking again joins it, its limit counted from when it began, so
// that a share that stopped answering holds one thread, not one per ask.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

class AsideWork {
 public:
  static constexpr int kNoLimit = -1;
  // How the limit runs: over the whole work, or only within its Looking stretches.
  enum class Limit { WholeWork, Stretches };

  // Starts `work` on a thread of its own (`key` empty: never shared), with
  // the slot its result goes to, kept for those that join it. A refused
  // thread leaves the work not run: refused().
  explicit AsideWork(std::function<void()> work, const QString& key = {}, Limit limit = Limit::WholeWork,
                     std::shared_ptr<void> result = {});
  bool refused() const;
  bool ended() const;
  // `then(true)` on the asker's thread once the work has ended, or
  // `then(false)` once it is held past limitMs (at once for a refused
  // work). Once at most, nothing once the asker has gone. An asker lives on
  // the window's thread.
  void Then(QObject* asker, int limitMs, std::function<void(bool ended)> then) const;
  // The same, waited for on the calling thread: true once ended.
  bool Wait(int limitMs) const;
  // Whether it is held past limitMs now (never waits).
  bool held(int limitMs) const;

  // Marks a stretch of a Limit::Stretches work in which it looks at the
  // system, on the work's thread.
  class Looking {
   public:
    Looking();
    ~Looking();
    Looking(const Looking&) = delete;
    Looking& operator=(const Looking&) = delete;
  };

  // The result slot of the work (the one joined, for a key under way).
  std::shared_ptr<void> result() const;

 private:
  struct State;
  struct Waiter;
  // Whether the work ended (-1), is held (0), or else when to look again (ms).
  static qint64 Verdict(State& state, int limitMs);
  static void CheckLater(QObject* asker, std::shared_ptr<State> state, std::shared_ptr<Waiter> waiter, int limitMs,
                         qint64 inMs);
  std::shared_ptr<State> state_;
};

// `work` run aside, its result handed to `answer` on the asker's thread;
// none when it gave no answer within the limit or got no thread (false).
template <class R>
bool RunAside(QObject* asker, int limitMs, std::function<R()> work, std::function<void(std::optional<R>)> answer,
              const QString& key = {}) {
  auto result = std::make_shared<std::optional<R>>();
  const AsideWork aside([result, work = std::move(work)] { *result = work(); }, key, AsideWork::Limit::WholeWork,
                        result);
  auto kept = std::static_pointer_cast<std::optional<R>>(aside.result());
  aside.Then(asker, limitMs, [kept, answer = std::move(answer)](bool ended) {
    answer(ended ? *kept : std::nullopt);
  });
  return !aside.refused();
}

}  // namespace platform
