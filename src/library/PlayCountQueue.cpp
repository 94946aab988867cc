#include "library/PlayCountQueue.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <random>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

#include "core/mConfig.h"
#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "platform/db/LibraryFileState.h"
#include "platform/fso/FileWrites.h"

namespace library {
namespace {

using Clock = std::chrono::steady_clock;

// After a lock that outlasted the wait, or a library that could not be
// opened (being replaced, a share away), the next try comes this much later.
constexpr auto kRetryPause = std::chrono::milliseconds(20);
constexpr auto kReopenPause = std::chrono::milliseconds(250);

const QString kObject = QStringLiteral("clsSong");
constexpr char kThreadName[] = "tunora-counts";
const QString kProcedure = QStringLiteral("saveDataVote");

// One statement, so that a count written meanwhile by another program is
// not lost. Whether it changed exactly one row (none: the song is gone).
bool WriteCount(platform::db::Connection& db, const QString& songId) {
  auto rs = db.Query(QStringLiteral("SELECT rowid, vote FROM song WHERE id = ?1 COLLATE NOCASE LIMIT 1"), {songId});
  if (rs.AtEnd()) return false;
  const QVariant rowid = rs.Value(0);
  if (rs.IsNull(1)) platform::Raise(platform::err::InvalidUseOfNull);
  rs.Close();
  db.Execute(QStringLiteral("UPDATE song SET vote = val(vote) + 1 WHERE rowid = ?1"), {rowid});
  return sqlite3_changes(db.Handle()) == 1;
}

std::mutex watchLock;
PlayCountQueue::CommitWatch& Watch() {
  static auto* watch = new PlayCountQueue::CommitWatch;
  return *watch;
}
std::function<void()>& AfterCommit() {
  static auto* call = new std::function<void()>;
  return *call;
}

// The count in a transaction of its own, the library's state taken under
// its lock before the count and again after the commit; the watch is told
// when the count changed one row and nothing but it came between. The state
// the count left proves nothing while its times lie within the clock's
// grain (a copy put in place then keeps them): the file is watched from
// before the count until that grain has passed, the state read only then,
// and the count told only when nothing else wrote the file meanwhile. The
// writer's next count, or its end, does not wait for that: the count is not
// told then. A count that changed no row commits nothing: a commit of
// another program seen after it is that program's, never taken for the count.
void WriteCountCommitted(platform::db::Connection& db, const QString& songId,
                         const std::function<bool()>& writerHasMore) {
  using platform::db::LibraryFileState;
  platform::FileWrites writes(db.FilePath());
  db.Execute(QStringLiteral("BEGIN IMMEDIATE"));
  const std::optional<LibraryFileState> before = LibraryFileState::WithinTransaction(db);
  const bool counted = WriteCount(db, songId);
  db.Execute(QStringLiteral("COMMIT"));
  writes.Forget();
  PlayCountQueue::CommitWatch watch;
  std::function<void()> afterCommit;
  {
    const std::lock_guard<std::mutex> lock(watchLock);
    watch = Watch();
    afterCommit = AfterCommit();
  }
  if (afterCommit) afterCommit();
  if (!counted || !watch || !before || !writes.QuietUntilSettled(writerHasMore)) return;
  const std::optional<LibraryFileState> after = LibraryFileState::Of(db);
  if (after && LibraryFileState::OneCommitApart(*before, *after)) watch(db.FilePath(), *before, *after);
}

struct Kept {
  QString file;
  QString songId;
};

class Writer {
 public:
  // False when no thread can be started to write it.
  bool Add(const QString& file, const QString& songId) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A writer told to stop ends first (counting goes on after a Finish only in tests).
    if (stop_) changed_.wait(lock, [this] { return !running_; });
    if (!running_) {
      if (thread_.joinable()) thread_.join();
      stop_ = false;
      running_ = true;
      if (!platform::TryStartThread(thread_, [this] { Run(); })) {
        running_ = false;
        return false;
      }
    }
    kept_.push_back({file, songId});
    changed_.notify_all();
    return true;
  }

  int Pending() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(kept_.size());
  }

  bool WaitWritten(Clock::duration wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, wait, [this] { return kept_.empty(); });
  }

  int Finish(Clock::duration wait) {
    WaitWritten(wait);
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
    // A write under way ends at SQLite's next look at the lock; a disk that
    // does not answer is not waited for (the thread is left to it).
    changed_.wait_for(lock, std::chrono::milliseconds(500), [this] { return !running_; });
    if (!running_ && thread_.joinable()) thread_.join();
    const std::deque<Kept> left = std::move(kept_);
    kept_.clear();
    if (left.empty()) return 0;
    QStringList songs;
    for (const Kept& count : left) songs << count.songId;
    lock.unlock();
    mConfig::LogQuietly(kObject, kProcedure,
                        QStringLiteral("-2147467259 '  The library stayed locked by another program: %1 play counts "
                                       "not written (songs %2)")
                            .arg(left.size())
                            .arg(songs.join(QStringLiteral(", "))));
    return static_cast<int>(left.size());
  }

 private:
  enum class Outcome { Written, Dropped, Locked, NotOpened };

  // Waits as long as another program holds the lock, a little at a time,
  // until the writer is told to stop.
  static int OnBusy(void* self, int attempt) {
    auto* writer = static_cast<Writer*>(self);
    {
      const std::lock_guard<std::mutex> lock(writer->mutex_);
      if (writer->stop_) return 0;
    }
    const int ceilingUs = attempt < 20 ? 500 : 4000;
    std::uniform_int_distribution<int> pause(ceilingUs / 4, ceilingUs);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(writer->random_)));
    return 1;
  }

  Outcome WriteOne(platform::db::Connection& db, const Kept& count) {
    try {
      if (!db.IsOpen() || db.FilePath() != count.file) {
        db.OpenFile(count.file);
        sqlite3_busy_handler(db.Handle(), &Writer::OnBusy, this);
      }
    } catch (const platform::BasicError&) {
      db.Close();
      return Outcome::NotOpened;
    }
    try {
      WriteCountCommitted(db, count.songId, [this] {
        const std::lock_guard<std::mutex> lock(mutex_);
        return stop_ || kept_.size() > 1;  // the count written is still the first kept
      });
      return Outcome::Written;
    } catch (const platform::BasicError& failure) {
      const bool locked = db.LastFailureWasLock();
      if (!sqlite3_get_autocommit(db.Handle())) sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      if (locked) return Outcome::Locked;
      mConfig::LogQuietly(kObject, kProcedure, failure.text());
      return Outcome::Dropped;
    }
  }

  void Run() {
    // Named, so that a look at the process (top -H, a debugger, a test)
    // tells that counts wait for the library.
    ::pthread_setname_np(::pthread_self(), kThreadName);
    platform::db::Connection db;
    for (;;) {
      Kept next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return stop_ || !kept_.empty(); });
        if (stop_) break;
        next = kept_.front();
      }
      const Outcome outcome = WriteOne(db, next);
      bool idle = false;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        const bool done = outcome == Outcome::Written || outcome == Outcome::Dropped;
        // Finish may have taken the counts meanwhile.
        if (done && !kept_.empty()) kept_.pop_front();
        idle = kept_.empty();
        changed_.notify_all();
        if (!done) changed_.wait_for(lock, outcome == Outcome::Locked ? kRetryPause : kReopenPause,
                                     [this] { return stop_; });
      }
      // Nothing left to write: the library is let go (a compaction may want it).
      if (idle) db.Close();
    }
    db.Close();
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Kept> kept_;
  bool running_ = false;
  bool stop_ = false;
  std::thread thread_;
  std::minstd_rand random_{static_cast<unsigned>(::getpid())};
};

Writer& TheWriter() {
  // Never destroyed: a writer still waiting on a disk at the program's end
  // keeps what it uses.
  static auto* writer = new Writer;
  return *writer;
}

}  // namespace

void PlayCountQueue::Count(platform::db::Connection& db, const QString& songId) {
  // A library that is not open cannot be handed on: the write fails here, as it would anywhere.
  if (db.IsOpen() && TheWriter().Add(db.FilePath(), songId)) return;
  WriteCount(db, songId);
}

int PlayCountQueue::Pending() { return TheWriter().Pending(); }

bool PlayCountQueue::WaitWritten(int ms) { return TheWriter().WaitWritten(std::chrono::milliseconds(ms)); }

int PlayCountQueue::Finish(int ms) { return TheWriter().Finish(std::chrono::milliseconds(ms)); }

void PlayCountQueue::WatchCommits(CommitWatch watch) {
  const std::lock_guard<std::mutex> lock(watchLock);
  Watch() = std::move(watch);
}

void PlayCountQueue::AfterCommitForTests(std::function<void()> call) {
  const std::lock_guard<std::mutex> lock(watchLock);
  AfterCommit() = std::move(call);
}

}  // namespace library
