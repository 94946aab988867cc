// The shared file-system object, LookAtFile, and the programs' NewFolder and DelFile.
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/aside/AsideWork.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"

namespace platform {

namespace {
// Null means the real backend. fso() loads it and SetFileSystem stores it, so a swap needs no
// lock, and the caller keeps the backend alive.
std::atomic<FileSystem*> g_backend{nullptr};

FileSystem& RealFileSystem() {
  static FileSystem real;
  return real;
}

// Guards the log on both setting and reporting; the log runs under this lock, so it must not call
// SetLateFailureLog or ReportLateFailure itself.
std::mutex g_lateLogMutex;
LateFailureLog g_lateLog;
}  // namespace

void SetLateFailureLog(LateFailureLog log) {
  const std::lock_guard<std::mutex> lock(g_lateLogMutex);
  g_lateLog = std::move(log);
}

void ReportLateFailure(const QString& procedure, const BasicError& error) {
  const std::lock_guard<std::mutex> lock(g_lateLogMutex);
  if (g_lateLog) g_lateLog(procedure, error);
}

FileSystem& fso() {
  FileSystem* backend = g_backend.load();
  return backend ? *backend : RealFileSystem();
}

void SetFileSystem(FileSystem* backend) { g_backend.store(backend); }

void LookAtFile(QObject* asker, const QString& path, int limitMs, std::function<void(FileAnswer)> answer) {
  // Shared, so the aside work and the answer can both reach the result after this call returns.
  auto there = std::make_shared<bool>(false);
  const AsideWork look([there, path] { *there = fso().FileExists(path); }, "file:" + path.toUtf8(),
                       AsideWork::Limit::WholeWork, there);
  // Refused means there is no thread to ask on, so the look is answered here at once and never
  // counts as NoAnswer.
  const bool here = look.refused();
  if (here) *there = fso().FileExists(path);
  look.Then(asker, limitMs, [kept = std::static_pointer_cast<bool>(look.result()), here, answer](bool ended) {
    answer(!ended && !here ? FileAnswer::NoAnswer : *kept ? FileAnswer::There : FileAnswer::Missing);
  });
}

bool NewFolder(const QString& path) {
  if (path.isEmpty()) return false;
  FileSystem& fs = fso();
  if (fs.FolderExists(path)) return true;
  try {
    // Each missing level in turn, from the top, so that a folder of another
    // letter case on the way is reused.
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QString current = absolute ? QStringLiteral("/") : QString();
    // Empty parts are skipped: "/a//b" builds "/a", then "/a/b".
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
      current = FileSystem::BuildPath(current, part);
      if (!fs.FolderExists(current)) fs.CreateFolder(current);
    }
  } catch (const BasicError&) {
    // Levels created before the failure stay.
    return false;
  }
  return fs.FolderExists(path);
}

bool DelFile(const QString& path) {
  FileSystem& fs = fso();
  // An empty path is false; a file that is already missing counts as gone.
  if (path.isEmpty() || !fs.FileExists(path)) return !path.isEmpty();
  try {
    // Forced, so read-only files are deleted too.
    fs.DeleteFile(path, true);
  } catch (const BasicError&) {
    return false;
  }
  return !fs.FileExists(path);
}

}  // namespace platform
