#include "platform/app/OpenFileLimit.h"

#include <QProcess>
#include <atomic>
#include <pthread.h>
#include <sys/resource.h>

namespace platform {
namespace {

// 0 until the limit is raised; then the soft limit found before.
std::atomic<rlim_t> startingSoftLimit{0};

}  // namespace

bool RaiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur == limit.rlim_max) return true;
  const rlim_t found = limit.rlim_cur;
  limit.rlim_cur = limit.rlim_max;
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  // A detached start (ours, and the desktop's opener of files and folders,
  // which the toolkit starts on its own) forks without running a process's
  // modifier: every fork gives the limit back in its child. Nothing of ours
  // forks to go on running our own code.
  if (startingSoftLimit.exchange(found) == 0) ::pthread_atfork(nullptr, nullptr, &RestoreStartingOpenFileLimit);
  return true;
}

void RestoreStartingOpenFileLimit() {
  const rlim_t soft = startingSoftLimit.load();
  if (soft == 0) return;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= soft) return;
  limit.rlim_cur = soft;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void StartWithStartingOpenFileLimit(QProcess& process) {
  process.setChildProcessModifier(&RestoreStartingOpenFileLimit);
}

}  // namespace platform
