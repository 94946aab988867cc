#include "core/NameKeyFill.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <thread>

#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "core/Schema.h"
#include "platform/db/Connection.h"

namespace core::schema {
namespace {

using Clock = std::chrono::steady_clock;

// How long a step waits after another program's lock before it tries again,
// and how long in all it keeps trying before it leaves the rest to the next start.
constexpr auto kBusyPause = std::chrono::milliseconds(40);
constexpr auto kGiveUpAfter = std::chrono::seconds(120);
// The pause after each step, as long as the step took within these bounds:
// the other program's writers poll for the lock meanwhile.
constexpr auto kLeastPause = std::chrono::milliseconds(5);
constexpr auto kMostPause = std::chrono::milliseconds(50);

enum class Step { Filled, Done, Busy, Failed };

std::atomic<int> songsPerStep{NameKeyFill::kSongsPerStep};

// The fill's steps, each one transaction of its own. The connection has no
// busy handler: a lock held by anyone else ends the step at once and rolls
// it back, so that the fill never holds a lock while it waits for one (a
// commit waiting for readers would keep every new reader out).
//
// With many keys missing (a library of an earlier version or another tool)
// the title index goes first and the songs are walked in table order, each
// step the keys of a run of neighbouring rows; the index is then built once
// from the sorted keys. Written into the index, each key would land on a
// page of its own. A few keys missing (songs added or retitled since) are
// filled through the index, where the missing ones sort first.
class FillSteps {
 public:
  explicit FillSteps(platform::db::Connection& db) : db_(db) {}

  Step Next() {
    try {
      switch (phase_) {
        case Phase::Choose: return InTransaction([this] { return Choose(); });
        case Phase::Walk: return InTransaction([this] { return Walk(); });
        case Phase::MakeIndex: return MakeIndex();
        case Phase::Keyed: return InTransaction([this] { return Keyed(); });
      }
    } catch (const platform::BasicError&) {
      const int code = sqlite3_extended_errcode(db_.Handle()) & 0xFF;
      if (!sqlite3_get_autocommit(db_.Handle())) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      return code == SQLITE_BUSY || code == SQLITE_LOCKED ? Step::Busy : Step::Failed;
    }
    return Step::Failed;
  }

 private:
  enum class Phase { Choose, Walk, MakeIndex, Keyed };

  // Writes happen in a step only once it holds the write lock; the phase and
  // the walk's place move on only once the step committed.
  template <class Work>
  Step InTransaction(Work work) {
    db_.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    const Step step = work();
    db_.Execute(QStringLiteral("COMMIT"));
    phase_ = next_;
    walkedTo_ = walkEnd_;
    return step;
  }

  Step Choose() {
    next_ = Phase::Keyed;
    if (core::schema::HasIndex(db_, QStringLiteral("song_name_key"))) {
      if (!ManyMissing()) return Step::Filled;
      core::schema::DropTitleIndex(db_);
    }
    next_ = Phase::Walk;
    CacheSize(NameKeyFill::kWalkCachePages);
    return Step::Filled;
  }

  // Many: more than a tenth of the songs, where one build of the index
  // costs less than writing the keys into it one by one. The keys missing
  // are counted through the index, and the songs only as far as ten times
  // those: a count of every song reads the whole table, which after a few
  // songs imported cost a start more than their keys.
  bool ManyMissing() {
    const qint64 missing = db_.Scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM song "
                                                     "WHERE nameSortKey IS NULL LIMIT ?1)"),
                                      {kMissingCountedAlone})
                               .toLongLong();
    if (missing < kMissingCountedAlone) {
      const qint64 enough = 10 * missing;
      return db_.Scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM song LIMIT ?1)"), {enough})
                 .toLongLong() < enough;
    }
    const qint64 songs = db_.Scalar(QStringLiteral("SELECT count(*) FROM song")).toLongLong();
    const qint64 many = songs / 10 + 1;
    return db_.Scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM song WHERE nameSortKey IS NULL LIMIT ?1)"),
                      {many})
               .toLongLong() >= many;
  }
  static constexpr qint64 kMissingCountedAlone = 10'000;

  // The keys missing among the next rows in table order; the index is made
  // after the last.
  Step Walk() {
    const QVariant last = db_.Scalar(
        QStringLiteral("SELECT rowid FROM song WHERE rowid > ?1 ORDER BY rowid LIMIT 1 OFFSET ?2"),
        {walkedTo_, NameKeyFill::SongsPerWalkStep() - 1});
    // The last step runs to the table's end.
    const qint64 to = last.isNull() ? std::numeric_limits<qint64>::max() : last.toLongLong();
    db_.Execute(QStringLiteral("UPDATE song SET nameSortKey = thai_sort_key(name) "
                               "WHERE rowid > ?1 AND rowid <= ?2 AND nameSortKey IS NULL"),
                {walkedTo_, to});
    if (last.isNull()) next_ = Phase::MakeIndex;
    else walkEnd_ = to;
    return Step::Filled;
  }

  // One statement, its own transaction: the longest the fill holds the
  // write lock (about half a second at 200,000 songs).
  Step MakeIndex() {
    core::schema::CreateTitleIndex(db_);
    // Keys that went missing during the walk (titles changed behind it).
    phase_ = Phase::Keyed;
    CacheSize(NameKeyFill::kCachePages);
    return Step::Filled;
  }

  Step Keyed() {
    const int changed = db_.Execute(
        QStringLiteral("UPDATE song SET nameSortKey = thai_sort_key(name) WHERE rowid IN "
                       "(SELECT rowid FROM song WHERE nameSortKey IS NULL LIMIT ?1)"),
        {NameKeyFill::SongsPerStep()});
    next_ = Phase::Keyed;
    return changed == 0 ? Step::Done : Step::Filled;
  }

  void CacheSize(int pages) { db_.Execute(QStringLiteral("PRAGMA cache_size = %1").arg(pages)); }

  platform::db::Connection& db_;
  Phase phase_ = Phase::Choose;
  Phase next_ = Phase::Choose;
  qint64 walkedTo_ = std::numeric_limits<qint64>::min();
  qint64 walkEnd_ = std::numeric_limits<qint64>::min();
};

// Set once the filler is gone at the program's end: a song list read still
// running then starts no fill.
std::atomic<bool> fillerGone{false};

class Filler {
 public:
  ~Filler() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    Stop();
    fillerGone.store(true);
  }

  void Start(const QString& file) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_ || (running_ && file == file_)) return;
    if (running_) {
      // Another library is open now: its fill goes on at its next start.
      stop_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !running_; });
    }
    Reap(lock);
    if (running_ || closed_) return;  // started meanwhile by another caller, or the program ends
    stop_ = false;
    running_ = true;
    file_ = file;
    if (!platform::TryStartThread(thread_, [this, file] { Run(file); })) running_ = false;
  }

  bool Running() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return running_;
  }

  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !running_; });
    Reap(lock);
  }

  void Stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    stop_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !running_; });
    Reap(lock);
  }

 private:
  // Joins an ended thread (its last step is over once running_ is false).
  void Reap(std::unique_lock<std::mutex>& lock) {
    if (!thread_.joinable()) return;
    std::thread ended = std::move(thread_);
    lock.unlock();
    ended.join();
    lock.lock();
  }

  // Sleeps up to `pause`; false when asked to stop.
  bool Pause(Clock::duration pause) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, pause, [this] { return stop_; });
    return !stop_;
  }

  void Run(const QString& file) {
    // Behind the windows' threads for the processor.
    platform::threads::LowerThisThread(10);
    try {
      platform::db::Connection db;
      db.OpenFile(file);
      if (!db.IsReadOnly()) {
        sqlite3_busy_handler(db.Handle(), nullptr, nullptr);
        // Room for a step's pages, not for every page the fill passes: the
        // fill runs beside the player's start and must not raise its peak.
        db.Execute(QStringLiteral("PRAGMA cache_size = %1").arg(NameKeyFill::kCachePages));
        // The title index's sort spills to temporary files, not to memory.
        db.Execute(QStringLiteral("PRAGMA temp_store = FILE"));
        FillSteps steps(db);
        Clock::time_point lastProgress = Clock::now();
        for (bool more = true; more;) {
          const Clock::time_point began = Clock::now();
          switch (steps.Next()) {
            case Step::Filled:
              lastProgress = Clock::now();
              more = Pause(std::clamp<Clock::duration>(lastProgress - began, kLeastPause, kMostPause));
              break;
            case Step::Busy:
              more = Clock::now() - lastProgress < kGiveUpAfter && Pause(kBusyPause);
              break;
            case Step::Done:
            case Step::Failed: more = false; break;
          }
        }
      }
    } catch (...) {
      // The file could not be opened: the next search starts again.
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool stop_ = false;
  bool closed_ = false;
  QString file_;
  std::thread thread_;
};

Filler& TheFiller() {
  // Stopped and joined when the program ends.
  static Filler filler;
  return filler;
}

}  // namespace

void NameKeyFill::SetSongsPerStep(int songs) { songsPerStep.store(std::max(songs, 1)); }
int NameKeyFill::SongsPerStep() { return songsPerStep.load(); }

void NameKeyFill::Start(const QString& file) {
  if (!fillerGone.load()) TheFiller().Start(file);
}
bool NameKeyFill::Running() { return !fillerGone.load() && TheFiller().Running(); }
void NameKeyFill::Wait() {
  if (!fillerGone.load()) TheFiller().Wait();
}
void NameKeyFill::Stop() {
  if (!fillerGone.load()) TheFiller().Stop();
}

}  // namespace core::schema
