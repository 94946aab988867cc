/*
 * Implements the kill, pause, fail and watch points of crash tests. A SQLite VFS shim wraps the
 * default VFS: it counts writes to files whose paths match g_target and raises a signal, or
 * returns an I/O error, at the chosen one, and reports file steps to the single global watcher.
 * InstallShim makes the shim the default VFS, so only connections opened after that go through it.
 * The file-layer hooks go through platform::SetFileSystem instead. The fork helpers run a body in
 * a child and report whether it was killed, stopped or ended normally.
 */
#include "support/KillPoints.h"

#include "platform/fso/Fso.h"

#include <QRegularExpression>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tunora::test {
namespace {

// A VFS that passes everything to the default one, counts writes for a
// kill, and tells a watcher (FileStepWatch) about the steps of the file work.
struct Target {
  // Matched against the full file name at open time only.
  QRegularExpression pattern;
  // The 1-based index of the write to stop at; 0 leaves every file unwatched.
  int n = 0;
  // One count shared by all watched files, so with n = 3, writes to the database, then the
  // journal, then the database stop at the second database write.
  int seen = 0;
  int signal = SIGKILL;  // 0: the write fails instead
};
Target g_target;
// The VFS that was the default at the first install; every shim call forwards to it, and the
// watcher's destructor makes it the default again.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

struct Watcher {
  QRegularExpression pattern;
  std::function<void(const QString&, const QString&)> onStep;
  bool readLocks;
};
// Owned by FileStepWatch and read by every shim callback; null when no watch is alive.
Watcher* g_watcher = nullptr;

// SQLite allocates szOsFile bytes for each file, which is this struct plus the real VFS's file;
// the real file sits directly after it.
struct ShimFile {
  sqlite3_file base;
  bool watched;        // a kill's target
  bool stepsWatched;   // a watcher's
  bool written;        // written since it was opened or synced
  char path[512];
  // this + 1 is the first byte past the shim, where the real VFS's file was opened.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

ShimFile* Shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }

void Step(ShimFile* shim, const char* what) {
  if (shim->stepsWatched && g_watcher) g_watcher->onStep(QString::fromLatin1(what), QString::fromUtf8(shim->path));
}

int Close(sqlite3_file* f) { return Shim(f)->real()->pMethods->xClose(Shim(f)->real()); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Shim(f)->real()->pMethods->xRead(Shim(f)->real(), b, n, o); }
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  // The check runs before the forwarded write, so the chosen write never reaches the file; with
  // signal 0 it returns the error without writing.
  if (Shim(f)->watched && ++g_target.seen == g_target.n) {
    if (g_target.signal == 0) return SQLITE_IOERR_WRITE;
    ::raise(g_target.signal);
  }
  // Only the first write after an open or sync is reported; Sync clears the flag so that the next
  // write is reported again.
  if (!Shim(f)->written) Step(Shim(f), "write");
  Shim(f)->written = true;
  return Shim(f)->real()->pMethods->xWrite(Shim(f)->real(), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) {
  Step(Shim(f), "truncate");
  return Shim(f)->real()->pMethods->xTruncate(Shim(f)->real(), s);
}
int Sync(sqlite3_file* f, int fl) {
  Step(Shim(f), "sync");
  Shim(f)->written = false;
  return Shim(f)->real()->pMethods->xSync(Shim(f)->real(), fl);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return Shim(f)->real()->pMethods->xFileSize(Shim(f)->real(), s); }
int Lock(sqlite3_file* f, int l) {
  // Only the step to a shared lock is reported, and only when the watcher asked for read locks.
  if (l == SQLITE_LOCK_SHARED && g_watcher && g_watcher->readLocks) Step(Shim(f), "read lock");
  return Shim(f)->real()->pMethods->xLock(Shim(f)->real(), l);
}
int Unlock(sqlite3_file* f, int l) { return Shim(f)->real()->pMethods->xUnlock(Shim(f)->real(), l); }
int CheckReserved(sqlite3_file* f, int* r) { return Shim(f)->real()->pMethods->xCheckReservedLock(Shim(f)->real(), r); }
int FileControl(sqlite3_file* f, int op, void* a) { return Shim(f)->real()->pMethods->xFileControl(Shim(f)->real(), op, a); }
int SectorSize(sqlite3_file* f) { return Shim(f)->real()->pMethods->xSectorSize(Shim(f)->real()); }
int Characteristics(sqlite3_file* f) { return Shim(f)->real()->pMethods->xDeviceCharacteristics(Shim(f)->real()); }
// Shared memory (a library in WAL mode) and memory mapping, as the real file has them.
int ShmMap(sqlite3_file* f, int i, int size, int extend, void volatile** p) {
  return Shim(f)->real()->pMethods->xShmMap(Shim(f)->real(), i, size, extend, p);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Shim(f)->real()->pMethods->xShmLock(Shim(f)->real(), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Shim(f)->real()->pMethods->xShmBarrier(Shim(f)->real()); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Shim(f)->real()->pMethods->xShmUnmap(Shim(f)->real(), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Shim(f)->real()->pMethods->xFetch(Shim(f)->real(), o, n, p); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return Shim(f)->real()->pMethods->xUnfetch(Shim(f)->real(), o, p); }

// Version 3 tells SQLite that the shared-memory and fetch entries are present, so WAL and memory
// mapping keep working through the shim.
const sqlite3_io_methods kMethods = {3,         Close,         Read,        Write,      Truncate,        Sync,
                                     FileSize,  Lock,          Unlock,      CheckReserved, FileControl,  SectorSize,
                                     Characteristics, ShmMap,  ShmLock,     ShmBarrier, ShmUnmap,        Fetch,
                                     Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  ShimFile* shim = Shim(f);
  // A null pMethods means SQLite will not call xClose on a file whose open failed.
  shim->base.pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, shim->real(), flags, outFlags);
  if (rc != SQLITE_OK) return rc;
  const QString path = name ? QString::fromUtf8(name) : QString();
  // Files opened without a name, such as temporary ones, are never watched.
  shim->watched = name && g_target.n > 0 && g_target.pattern.match(path).hasMatch();
  shim->stepsWatched = name && g_watcher && g_watcher->pattern.match(path).hasMatch();
  shim->written = false;
  // The path is copied with truncation to fit the 512-byte buffer.
  std::snprintf(shim->path, sizeof shim->path, "%s", name ? name : "");
  // The methods are set only after the real open and the flags have succeeded.
  shim->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* n, int s) {
  // Deletes are reported by the watcher's pattern alone, because no open shim file exists for
  // them.
  if (g_watcher && n && g_watcher->pattern.match(QString::fromUtf8(n)).hasMatch())
    g_watcher->onStep(QStringLiteral("delete"), QString::fromUtf8(n));
  return g_real->xDelete(g_real, n, s);
}
int Access(sqlite3_vfs*, const char* n, int f, int* r) { return g_real->xAccess(g_real, n, f, r); }
int FullPath(sqlite3_vfs*, const char* n, int size, char* out) { return g_real->xFullPathname(g_real, n, size, out); }
void* DlOpen(sqlite3_vfs*, const char* n) { return g_real->xDlOpen(g_real, n); }
void DlError(sqlite3_vfs*, int n, char* m) { g_real->xDlError(g_real, n, m); }
void (*DlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g_real->xDlSym(g_real, h, s); }
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }

}  // namespace

namespace {

void KillNow(sqlite3_context*, int, sqlite3_value**) { ::raise(SIGKILL); }

}  // namespace

void AddKillNowFunction(sqlite3* db) {
  // SQL can call this function with no arguments, and the process dies inside the statement that
  // calls it.
  sqlite3_create_function(db, "kill_now", 0, SQLITE_UTF8, nullptr, KillNow, nullptr, nullptr);
}

// Exceptions from body are swallowed and the child exits with 0, so the result is true only when
// SIGKILL ended the child.
bool KilledInChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    try {
      body();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  // An exit, a different signal, or a failed wait all give false.
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

namespace {

// The shim becomes the default VFS (again) for the files opened from now on.
void InstallShim() {
  // The default VFS is captured once; later calls only register the same shim as the default
  // again.
  if (!g_real) {
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    // Version 1 exposes only the members set here, so SQLite does not look for the later VFS
    // entries.
    g_vfs.iVersion = 1;
    // Makes room for the ShimFile header in front of the real file.
    g_vfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "tunora-kill";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPath;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
  }
  sqlite3_vfs_register(&g_vfs, 1);
}

void StopAtSqliteWrite(const QString& pathPattern, int n, int signal) {
  // Resets the write count, so n counts from this call on.
  g_target = {QRegularExpression(pathPattern), n, 0, signal};
  InstallShim();
}

}  // namespace

void KillAtFileStep(const QString& operation, const QString& pathEnd) {
  // Static because the file system pointer stays in use for the rest of the process; the child
  // never returns to release it.
  static platform::FaultyFileSystem killing;  // the child's for the rest of its life
  killing.Fail({operation, [pathEnd](const QString& path) {
                  // Only the operation and path end decide the kill; the callback always returns
                  // false.
                  if (path.endsWith(pathEnd)) ::raise(SIGKILL);
                  return false;
                },
                0});
  platform::SetFileSystem(&killing);
}

void KillAtSqliteWrite(const QString& pathPattern, int n) { StopAtSqliteWrite(pathPattern, n, SIGKILL); }

void PauseAtSqliteWrite(const QString& pathPattern, int n) { StopAtSqliteWrite(pathPattern, n, SIGSTOP); }

void FailAtSqliteWrite(const QString& pathPattern, int n) { StopAtSqliteWrite(pathPattern, n, 0); }

FileStepWatch::FileStepWatch(const QString& pathPattern,
                             std::function<void(const QString& what, const QString& path)> onStep, bool readLocks)
    : files_(std::make_unique<platform::FaultyFileSystem>()) {
  // Set before InstallShim so that files opened from now on can check the pattern when they open.
  g_watcher = new Watcher{QRegularExpression(pathPattern), std::move(onStep), readLocks};
  InstallShim();
  // The callback reports every file-layer operation as "file layer" and always returns false.
  files_->Fail({QStringLiteral("*"),
                [](const QString& path) {
                  if (g_watcher) g_watcher->onStep(QStringLiteral("file layer"), path);
                  return false;
                },
                0});
  platform::SetFileSystem(files_.get());
}

FileStepWatch::~FileStepWatch() {
  // The file layer is detached before the watcher is freed, so its callback does not run with a
  // watcher that no longer exists.
  platform::SetFileSystem(nullptr);
  delete g_watcher;
  g_watcher = nullptr;
  // The files opened from now on go to the real VFS; those still open keep
  // the shim, which passes everything on.
  sqlite3_vfs_register(g_real, 1);
}

PausedChild::PausedChild(const std::function<void()>& body) {
  pid_ = ::fork();
  if (pid_ < 0) return;
  if (pid_ == 0) {
    // The child exits with 1 when body throws and with 0 otherwise; Resume reads this code.
    int code = 0;
    try {
      body();
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  int status = 0;
  // WUNTRACED makes the wait return when the child stops, not only when it ends.
  if (::waitpid(pid_, &status, WUNTRACED) != pid_) {
    pid_ = -1;
    return;
  }
  paused_ = WIFSTOPPED(status);
  // A child that ended has already been reaped, so pid -1 keeps the destructor from signalling a
  // reused pid.
  if (!paused_) pid_ = -1;  // ended and reaped
}

PausedChild::~PausedChild() {
  // A stopped child still needs SIGKILL and a wait, or it would linger holding its locks and then
  // remain as a zombie.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool PausedChild::Resume() {
  if (pid_ <= 0 || !paused_) return false;
  ::kill(pid_, SIGCONT);
  int status = 0;
  // This wait has no WUNTRACED, so it returns only when the child ends.
  const bool waited = ::waitpid(pid_, &status, 0) == pid_;
  // The child counts as gone after this, so the destructor does nothing.
  pid_ = -1;
  paused_ = false;
  return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tunora::test
