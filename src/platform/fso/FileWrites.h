#pragma once
// Whether anything wrote a file, changed its attributes (times set back
// included), or moved or removed it since a point: the kernel's own account
// (inotify), for a caller that must know that nothing but itself touched the
// file while its times cannot tell, within the clock's grain of its own
// write (FolderStamp::SettledTime), where a copy put in place keeps them.
//
// Only the system's own local file systems report every write this way;
// the caller trusts none other for times either (FileSystemKind).
#include <QString>
#include <functional>

namespace platform {

class FileWrites {
 public:
  // Watching from now on; Watching() is false when the system refuses.
  explicit FileWrites(const QString& path);
  ~FileWrites();
  FileWrites(const FileWrites&) = delete;
  FileWrites& operator=(const FileWrites&) = delete;

  bool Watching() const { return fd_ >= 0; }
  // Forgets what was seen so far: the caller's own writes.
  void Forget();
  // Waits until every time the file could have been stamped with so far
  // lies beyond the clock's grain (FolderStamp::SettledTime), or until a
  // change is seen, or `giveUp` answers true (asked every quarter second):
  // true when that time came and nothing changed the file.
  bool QuietUntilSettled(const std::function<bool()>& giveUp = {});

 private:
  // Whether a change waits to be read, waiting at most `ms` for one.
  bool Seen(int ms);

  int fd_ = -1;
};

}  // namespace platform
