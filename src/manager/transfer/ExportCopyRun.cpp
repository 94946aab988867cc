#include "manager/transfer/ExportCopyRun.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "core/WriteRefusalText.h"
#include "platform/basic/BasicError.h"
#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"

namespace manager {

namespace {

// Threads copying songs side by side: a source on a share or a slow disk
// keeps each one waiting on its open and its reads. More gain nothing on a
// local disk, where the creates in the one job folder take turns.
constexpr int kCopiers = 2;
// A copier hands its group over to be named once it holds this many songs
// and the namer has nothing to do: the flush of the whole disk is then paid
// once per few hundred small songs at most, beside the copies (the slower
// the flush, the larger the groups), and the last group, named after the
// copies, stays small.
constexpr int kSongsBeforeHandOver = 256;

// Both paths as the disk spells them: a song stored in other letters is its file.
bool SameFile(const QString& a, const QString& b) {
  const QFileInfo first(platform::fso().Resolve(a)), second(platform::fso().Resolve(b));
  if (!first.exists() || !second.exists()) return false;
  return first.canonicalFilePath() == second.canonicalFilePath();
}

// Why the job folder's entry under the target's name cannot be replaced
// by the song's copy, in Thai; "" when the failure is no such refusal.
QString TargetRefusal(const QString& target, const platform::BasicError& failure) {
  if (failure.number() != platform::err::PermissionDenied) return {};
  auto& fs = platform::fso();
  if (fs.FolderExists(target))
    return QStringLiteral("โฟลเดอร์งานมีโฟลเดอร์ชื่อ %1 อยู่แล้ว จึงสร้างไฟล์ชื่อนี้ไม่ได้")
        .arg(platform::FileSystem::GetFileName(target));
  if (!fs.FileExistsAsNamed(target)) return {};
  const platform::WriteRefusal refusal = fs.WhyCannotReplace(target);
  return QStringLiteral("เขียนทับไฟล์เดิมไม่ได้ เพราะ") +
         core::CannotWriteReason(refusal == platform::WriteRefusal::None ? platform::WriteRefusal::Refused : refusal,
                                 target);
}

// How a row ended, as Take hands it on.
enum RowEnd : char { kPending = 0, kTold = 1, kSilent = 2 };

// The runs of the process that have not ended, for WaitForEveryRun.
std::mutex g_runsLock;
std::condition_variable g_runEnded;
int g_runsNotEnded = 0;

}  // namespace

struct ExportCopyRun::Shared {
  explicit Shared(QString folder) : jobFolder(std::move(folder)) {
    const std::lock_guard<std::mutex> guard(g_runsLock);
    ++g_runsNotEnded;
  }
  ~Shared() { Ended(); }

  // Every thread of the run has ended its work (called once finished is set).
  void Ended() {
    {
      const std::lock_guard<std::mutex> guard(g_runsLock);
      if (countedEnded) return;
      countedEnded = true;
      --g_runsNotEnded;
    }
    g_runEnded.notify_all();
  }

  const QString jobFolder;
  std::mutex lock;
  std::condition_variable gates;   // copiers waiting for rows, or held by Pause
  std::condition_variable namer;   // the namer waiting for a group or for the end
  std::condition_variable window;  // Take waiting for the end
  // The rows, sized once to the whole list and given a batch at a time: a
  // row below `available` is read without the lock.
  std::vector<ExportCopyRow> rows;
  bool rowsGiven = false;
  int available = 0;
  bool ready = false;
  bool readyTold = false;
  bool paused = false;
  bool stop = false;
  bool userStop = false;
  int next = 0;
  int copied = 0;
  std::vector<RowOutcome> outcomes;
  std::vector<char> ended;
  int delivered = 0;
  std::deque<std::unique_ptr<platform::CopyGroup>> toName;
  QStringList namedFolders;  // named in by the groups so far, not yet synced
  bool naming = false;
  bool namerAside = false;
  int copiersLeft = 1;  // the first copier counts from the start
  bool finished = false;
  long failureNumber = 0;
  QString failureDescription;
  int failureRow = INT_MAX;
  bool setupFailed = false;
  // Where no thread could be started, the copier the caller runs.
  std::unique_ptr<Copier> onCaller;
  bool copiersAside = false;
  bool callerEnded = false;
  bool countedEnded = false;  // under g_runsLock

  // The job folder made when missing, and the hidden copies killed runs left
  // in it removed.
  void Setup() {
    try {
      auto& fs = platform::fso();
      if (!fs.FolderExists(jobFolder)) fs.CreateFolder(jobFolder.chopped(1));
      platform::FileSystem::RemovePartialCopies(jobFolder);
    } catch (const platform::BasicError& e) {
      const std::lock_guard<std::mutex> guard(lock);
      failureNumber = e.number();
      failureDescription = e.description();
      setupFailed = true;
      stop = true;
    }
    {
      const std::lock_guard<std::mutex> guard(lock);
      ready = true;
    }
    window.notify_all();
  }

  // A copy (row >= 0) or a naming (row INT_MAX) failed: the run ends. The
  // first failure by row is the one told; the namings that fail after it
  // add the songs they left out.
  void Fail(int row, long number, const QString& description) {
    {
      const std::lock_guard<std::mutex> guard(lock);
      if (failureNumber == 0) {
        failureNumber = number;
        failureDescription = description;
        failureRow = row;
      } else if (row == INT_MAX) {
        failureDescription += QStringLiteral("; ") + description;
      } else if (row < failureRow) {
        failureNumber = number;
        failureDescription = description;
        failureRow = row;
      }
      if (row != INT_MAX && row < int(ended.size())) ended[row] = kSilent;
      stop = true;
    }
    gates.notify_all();
  }

  void EndRow(const RowOutcome& outcome, RowEnd how) {
    const std::lock_guard<std::mutex> guard(lock);
    outcomes[outcome.row] = outcome;
    ended[outcome.row] = how;
    if (how == kTold && outcome.copied) ++copied;
  }

  // Whether the copy of row is to be dropped: the user stopped the run, or
  // a song before it failed. Holds the copy here while the run is paused.
  bool HeldOrStopped(int row) {
    std::unique_lock<std::mutex> held(lock);
    gates.wait(held, [&] { return stop || !paused; });
    return userStop || (stop && row > failureRow);
  }

  bool NamerIdle() {
    const std::lock_guard<std::mutex> guard(lock);
    return namerAside && !naming && toName.empty();
  }

  // Flush, then names; the copies that could not take theirs go with the
  // group. The names reach the disk with the next group's flush, which
  // takes everything written before it; the last group's with SyncNames.
  void Name(std::unique_ptr<platform::CopyGroup> group) {
    try {
      group->Publish(platform::CopyGroup::Names::LeftToNextFlush);
    } catch (const platform::BasicError& e) {
      Fail(INT_MAX, e.number(), e.description());
    }
    {
      const std::lock_guard<std::mutex> guard(lock);
      for (const QString& folder : group->NamedFolders())
        if (!namedFolders.contains(folder)) namedFolders << folder;
    }
    group.reset();
  }

  // Once every group is named: the folders named in synced, so that every
  // name is on the disk when the run has finished (one sync of the job
  // folder for the whole run, not one per group).
  void SyncNames() {
    QStringList folders;
    {
      const std::lock_guard<std::mutex> guard(lock);
      folders = std::exchange(namedFolders, {});
    }
    for (const QString& folder : folders) platform::TemporaryFile::SyncNewNames(folder);
  }

  void HandOver(std::unique_ptr<platform::CopyGroup> group) {
    if (!namerAside) return Name(std::move(group));
    {
      const std::lock_guard<std::mutex> guard(lock);
      toName.push_back(std::move(group));
    }
    namer.notify_one();
  }

  // The namer's thread: each group handed over, in turn, until the copiers
  // have all ended and nothing waits.
  void NameGroups() {
    for (;;) {
      std::unique_ptr<platform::CopyGroup> group;
      {
        std::unique_lock<std::mutex> held(lock);
        namer.wait(held, [&] { return !toName.empty() || copiersLeft == 0; });
        if (toName.empty()) break;
        group = std::move(toName.front());
        toName.pop_front();
        naming = true;
      }
      Name(std::move(group));
      const std::lock_guard<std::mutex> guard(lock);
      naming = false;
    }
    // The copiers have all ended and handed their last groups over.
    SyncNames();
    {
      const std::lock_guard<std::mutex> guard(lock);
      finished = true;
    }
    window.notify_all();
    Ended();
  }

  void CopierEnded() {
    bool ended = false;
    {
      const std::lock_guard<std::mutex> guard(lock);
      --copiersLeft;
      ended = copiersLeft == 0 && !namerAside;
    }
    if (ended) {
      // Without the namer, the copiers named their groups themselves.
      SyncNames();
      const std::lock_guard<std::mutex> guard(lock);
      finished = true;
    }
    namer.notify_one();
    window.notify_all();
    if (ended) Ended();
  }
};

// One thread's copies, into a group of its own.
struct ExportCopyRun::Copier {
  Copier(const Copier&) = delete;
  Copier& operator=(const Copier&) = delete;
  explicit Copier(std::shared_ptr<Shared> s) : shared(std::move(s)) {
    hooks.cancelled = [this] { return shared->HeldOrStopped(current); };
    NewGroup();
  }
  void NewGroup() {
    group = std::make_unique<platform::CopyGroup>();
    hooks.group = group.get();
  }

  // Copies the next row; false once none is left or the run stops.
  bool Step() {
    Shared& s = *shared;
    int row;
    {
      std::unique_lock<std::mutex> held(s.lock);
      s.gates.wait(held, [&] {
        return s.stop || (!s.paused && s.rowsGiven && (s.next < s.available || s.available == int(s.rows.size())));
      });
      if (s.stop || s.next >= int(s.rows.size())) return false;
      row = s.next++;
    }
    current = row;
    const ExportCopyRow& r = s.rows[size_t(row)];
    RowOutcome outcome;
    outcome.row = row;
    if (!r.source.isEmpty()) {
      try {
        if (platform::fso().CopyFileChunked(r.source, r.target, true, hooks) ==
            platform::FileSystem::CopyOutcome::Cancelled) {
          s.EndRow(outcome, kSilent);
          return false;
        }
        outcome.copied = true;
      } catch (const platform::BasicError& e) {
        // A song without its file, or a file that is the target itself, is
        // not copied. A target name the job folder holds already and this
        // user cannot replace concerns this song only: it is said, the
        // others go on. Any other failure ends the run at this song.
        if (e.number() != platform::err::FileNotFound && !SameFile(r.source, r.target)) {
          outcome.why = TargetRefusal(r.target, e);
          if (outcome.why.isEmpty()) {
            s.Fail(row, e.number(), e.description());
            return false;
          }
        }
      } catch (const std::exception& e) {
        s.Fail(row, platform::err::InternalError, QString::fromLocal8Bit(e.what()));
        return false;
      }
    }
    s.EndRow(outcome, kTold);
    if (group->Size() >= kSongsBeforeHandOver && s.NamerIdle()) {
      s.HandOver(std::move(group));
      NewGroup();
    }
    return true;
  }

  // The songs copied whole take their names, whatever ended the copies.
  void End() {
    if (group->Size() > 0) s().HandOver(std::move(group));
    group.reset();
    s().CopierEnded();
  }
  Shared& s() { return *shared; }

  std::shared_ptr<Shared> shared;
  std::unique_ptr<platform::CopyGroup> group;
  platform::CopyHooks hooks;
  int current = -1;  // the row being copied
};

ExportCopyRun::ExportCopyRun(const QString& jobFolder) : shared_(std::make_shared<Shared>(jobFolder)) {
  std::thread namer;
  shared_->namerAside = platform::TryStartThread(namer, [s = shared_] { s->NameGroups(); });
  if (shared_->namerAside) namer.detach();
  std::thread first;
  shared_->copiersAside = platform::TryStartThread(first, [s = shared_] {
    s->Setup();
    if (!s->setupFailed) {
      for (int extra = 1; extra < kCopiers; ++extra) {
        {
          const std::lock_guard<std::mutex> guard(s->lock);
          ++s->copiersLeft;
        }
        std::thread copier;
        if (platform::TryStartThread(copier, [s] {
              Copier c(s);
              while (c.Step()) {
              }
              c.End();
            })) {
          copier.detach();
        } else {
          const std::lock_guard<std::mutex> guard(s->lock);
          --s->copiersLeft;
        }
      }
    }
    Copier c(s);
    while (c.Step()) {
    }
    c.End();
  });
  if (shared_->copiersAside) first.detach();
}

ExportCopyRun::~ExportCopyRun() {
  Stop();
  // The copier of this thread (no thread could be started) ends here: its
  // whole copies take their names.
  Shared& s = *shared_;
  if (s.copiersAside || s.callerEnded) return;
  if (s.onCaller) {
    s.onCaller->End();
    s.onCaller.reset();
  } else {
    s.CopierEnded();
  }
  s.callerEnded = true;
}

void ExportCopyRun::Copy(std::vector<ExportCopyRow> rows, int total) {
  Shared& s = *shared_;
  bool first = false;
  {
    std::unique_lock<std::mutex> held(s.lock);
    if (!s.rowsGiven) {
      s.rows.resize(size_t(std::max(total, 0)));
      s.outcomes.resize(s.rows.size());
      s.ended.assign(s.rows.size(), kPending);
      first = true;
    }
    const int from = s.available;
    held.unlock();
    // Rows from `available` on are read by nobody until it moves past them.
    const int count = std::min(int(rows.size()), int(s.rows.size()) - from);
    for (int n = 0; n < count; ++n) s.rows[size_t(from + n)] = std::move(rows[size_t(n)]);
    held.lock();
    s.available = from + count;
    s.rowsGiven = true;
  }
  s.gates.notify_all();
  if (first && !s.copiersAside) s.onCaller = std::make_unique<Copier>(shared_);
}

ExportCopyRun::Progress ExportCopyRun::Take(int waitMs) {
  Shared& s = *shared_;
  if (!s.copiersAside) {
    // No thread: the work runs here, a few milliseconds at a time.
    if (!s.ready) s.Setup();
    if (s.onCaller) {
      QElapsedTimer spent;
      spent.start();
      bool more = true;
      while (more && spent.elapsed() < waitMs) more = s.onCaller->Step();
      if (!more) {
        s.onCaller->End();
        s.onCaller.reset();
        s.callerEnded = true;
      }
    }
    waitMs = 0;
  }
  Progress progress;
  std::unique_lock<std::mutex> held(s.lock);
  if (waitMs > 0)
    s.window.wait_for(held, std::chrono::milliseconds(waitMs),
                      [&] { return s.finished || (s.ready && !s.readyTold); });
  s.readyTold = s.ready;
  progress.ready = s.ready;
  progress.finished = s.finished;
  const int last = std::min(int(s.ended.size()), s.failureRow);
  for (; s.delivered < last && s.ended[size_t(s.delivered)] != kPending; ++s.delivered)
    if (s.ended[size_t(s.delivered)] == kTold) progress.rows.push_back(s.outcomes[size_t(s.delivered)]);
  progress.failureNumber = s.failureNumber;
  progress.failureDescription = s.failureDescription;
  progress.setupFailed = s.setupFailed;
  return progress;
}

void ExportCopyRun::Pause() {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->paused = true;
}

void ExportCopyRun::Resume() {
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->paused = false;
  }
  shared_->gates.notify_all();
}

void ExportCopyRun::Stop() {
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->stop = true;
    shared_->userStop = true;
    shared_->paused = false;
  }
  shared_->gates.notify_all();
}

bool ExportCopyRun::WaitForEveryRun(int waitMs) {
  std::unique_lock<std::mutex> held(g_runsLock);
  return g_runEnded.wait_for(held, std::chrono::milliseconds(waitMs), [] { return g_runsNotEnded == 0; });
}

int ExportCopyRun::Copied() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->copied;
}

}  // namespace manager
