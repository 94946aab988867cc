#pragma once
// A write lease on a file: the kernel grants it only while no other open
// descriptor of the file exists in any process, and while it is held, an
// open of the file by any other process waits until it is let go. So a file
// can be swapped for another under its name (rename) at a moment when no
// program has it open, and every program that opens it afterwards finds the
// new one.
//
// Only the file's owner (or a user with CAP_LEASE) gets one, and not on
// every file system: a lease that is not granted is a plain "no". The
// breaking open is signalled with SIGURG, which nobody handles, so it never
// ends the holder; the lease is let go when the object goes.
#include <QString>
#include <sys/stat.h>

namespace platform {

class FileLease {
 public:
  explicit FileLease(const QString& path);
  ~FileLease();
  FileLease(const FileLease&) = delete;
  FileLease& operator=(const FileLease&) = delete;

  // Whether the lease is held: no other descriptor of the file was open.
  bool held() const { return held_; }
  // The leased file as it was when taken (device, inode, owner, mode).
  const struct stat& status() const { return status_; }
  // The descriptor the lease sits on (read-only); only this one may read
  // the file while the lease is held: an open of it, even in this process,
  // would wait for the lease.
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  struct stat status_ {};
};

}  // namespace platform
