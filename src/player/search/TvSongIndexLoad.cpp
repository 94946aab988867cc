#include "player/search/TvSongIndexLoad.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>
#include <pthread.h>

#include "core/ErrorGuard.h"
#include "core/WriteRefusalText.h"
#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "player/search/TvSongIndex.h"

namespace player {

namespace {

// The read runs a step below the program's own priority: the window's
// thread goes first while the list is read (keys typed meanwhile show at
// once), and the read still gets its share beside other programs of that
// priority, which a host waits for on a busy computer.
constexpr int kReadStepsBelow = 1;

struct Reading {
  QString file;
  std::future<std::unique_ptr<TvSongIndex>> list;
};

// The read in flight. Waited for when the program ends, so that no read
// outlives what it uses.
struct Pending {
  std::mutex lock;
  std::unique_ptr<Reading> reading;
  ~Pending() {
    if (reading && reading->list.valid()) reading->list.wait();
  }
};

Pending& Current() {
  static Pending pending;
  return pending;
}

struct Hold {
  std::mutex lock;
  std::condition_variable changed;
  bool on = false;
};

Hold& Holding() {
  static Hold hold;
  return hold;
}

std::atomic<bool> g_heldByAnother{false};

// Another program holding the library past a statement's wait (a database
// browser's open transaction) is waited out, and the list is read whole once
// it lets go: each attempt waits a second at most, so that the overlay soon
// says why the typed search waits. Any other failure ends the read.
constexpr int kAttemptWaitMs = 1000;

void ReadOnceFree(const QString& file, TvSongIndex& list) {
  for (;;) {
    try {
      platform::db::Connection db;
      db.SetBusyBudget(kAttemptWaitMs);
      db.OpenFile(file);
      list.Read(db);
      db.Close();
      g_heldByAnother = false;
      return;
    } catch (const platform::BasicError& e) {
      if (!core::IsInUse(e)) {
        g_heldByAnother = false;
        throw;
      }
      g_heldByAnother = true;
      list.Clear();
    }
  }
}

std::unique_ptr<TvSongIndex> ReadList(const QString& file) {
  // The threads this one starts inherit its priority and its name (which
  // shows in a thread listing such as top -H), given once it has that priority.
  platform::threads::LowerThisThread(kReadStepsBelow);
  pthread_setname_np(pthread_self(), "song list");
  auto list = std::make_unique<TvSongIndex>();
  ReadOnceFree(file, *list);
  TvSongIndex::ReleaseFreedMemory();
  Hold& hold = Holding();
  std::unique_lock<std::mutex> held(hold.lock);
  hold.changed.wait(held, [&] { return !hold.on; });
  return list;
}

}  // namespace

void TvSongIndexLoad::Start(const QString& file) {
  TvSongIndex::KeepLargeBlocksApart();
  Pending& pending = Current();
  const std::lock_guard<std::mutex> guard(pending.lock);
  if (pending.reading && pending.reading->list.valid()) pending.reading->list.wait();
  pending.reading.reset();
  // Without a thread for it, the overlay reads the list itself when it opens.
  if (platform::threads::StartRefused()) return;
  try {
    pending.reading = std::make_unique<Reading>(Reading{file, std::async(std::launch::async, ReadList, file)});
  } catch (const std::system_error&) {
  }
}

bool TvSongIndexLoad::Begun(const QString& file) {
  Pending& pending = Current();
  const std::lock_guard<std::mutex> guard(pending.lock);
  return pending.reading && pending.reading->file == file;
}

bool TvSongIndexLoad::Ready() {
  Pending& pending = Current();
  const std::lock_guard<std::mutex> guard(pending.lock);
  return pending.reading &&
         pending.reading->list.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

bool TvSongIndexLoad::HeldByAnotherProgram() { return g_heldByAnother && StillReading(); }

bool TvSongIndexLoad::StillReading() {
  Pending& pending = Current();
  const std::lock_guard<std::mutex> guard(pending.lock);
  return pending.reading && pending.reading->list.valid() &&
         pending.reading->list.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool TvSongIndexLoad::Take(const QString& file, TvSongIndex& into) {
  std::unique_ptr<Reading> reading;
  {
    Pending& pending = Current();
    const std::lock_guard<std::mutex> guard(pending.lock);
    if (!pending.reading || pending.reading->file != file) return false;
    reading = std::move(pending.reading);
  }
  into.Clear();
  core::Guard(QStringLiteral("frmFindMusicTV"), QStringLiteral("Form_Load"), [&] {
    std::unique_ptr<TvSongIndex> list = reading->list.get();
    into = std::move(*list);
  });
  return true;
}

void TvSongIndexLoad::HoldReads(bool hold) {
  Hold& h = Holding();
  {
    const std::lock_guard<std::mutex> guard(h.lock);
    h.on = hold;
  }
  h.changed.notify_all();
}

}  // namespace player
