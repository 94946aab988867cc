#include "platform/fso/FileWrites.h"

#include <QFile>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/fso/FolderStamp.h"

namespace platform {

namespace {

// Written, truncated, its times, mode or links changed, moved or removed.
constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
// How long one wait for a change lasts before the clock is asked again.
constexpr int kSliceMs = 250;

}  // namespace

FileWrites::FileWrites(const QString& path) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), kChanges) < 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

FileWrites::~FileWrites() {
  if (fd_ >= 0) ::close(fd_);
}

void FileWrites::Forget() {
  if (fd_ < 0) return;
  alignas(inotify_event) char events[4096];
  while (::read(fd_, events, sizeof events) > 0) {
  }
}

bool FileWrites::Seen(int ms) {
  pollfd waiting{fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&waiting, 1, ms);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;  // an event, or a watch that failed: either proves nothing quiet
}

bool FileWrites::QuietUntilSettled(const std::function<bool()>& giveUp) {
  if (fd_ < 0) return false;
  // The clock the system stamps files with: no time stamped so far lies past it.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  while (!FolderStamp::SettledTime(now.tv_sec))
    if (Seen(kSliceMs) || (giveUp && giveUp())) return false;
  return !Seen(0);
}

}  // namespace platform
