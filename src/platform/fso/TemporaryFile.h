#pragma once
// A hidden file written beside the name it takes once whole, and the clean-up
// of such files that killed runs left behind.
//
// The file is made new ("<folder>/<prefix>XXXXXX<suffix>", six random letters
// and digits, never over an existing name) and holds an flock from its
// creation until it is renamed into place or removed. The lock sits on a
// descriptor of its own, so the writer may open, write and close the file
// any way it likes meanwhile (SQLite included). RemoveLeftovers, in any
// process, removes only files whose lock is free, and nothing from a folder
// that a run holds (FolderLock): a file that another run is still writing,
// or that waits there for its name, stays.
#include <QString>
#include <functional>

namespace platform {

class FolderLock;

class TemporaryFile {
 public:
  // Raises 76 when the folder is missing, 70 when no file can be made there.
  TemporaryFile(const QString& folder, const QString& prefix, const QString& suffix = {});
  // A new hidden file in a folder its writer holds (FolderLock, CopyGroup):
  // the folder's lock keeps every clean-up away, so the file takes no lock
  // of its own and is made in one system call, open for writing with the
  // permissions asked (less the umask). Its descriptor goes to the writer
  // (TakeDescriptor). Raises as the constructor above.
  TemporaryFile(const FolderLock& held, const QString& prefix, unsigned permissions);
  // Removes the file (with an SQLite journal beside it) unless it was
  // published; then lets the lock go.
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const QString& path() const { return path_; }

  // Hands the file's descriptor to the writer, who closes it; the file then
  // has none, as after ReleaseLock.
  int TakeDescriptor();

  // Renames the whole file to target, the lock held until it is there: its
  // bytes are synced to the disk first (FileSystem::SyncFile; a failure
  // leaves the name untouched), the folder after the rename (SyncNewNames).
  // Without overwrite a target that exists (or appears meanwhile) is never
  // replaced: 58. Where the file system cannot rename without replacing
  // (exFAT, FAT32, NTFS through FUSE) a name proven free is renamed to, which
  // holds where the caller chose it under its own lock. A file replaced keeps
  // its name in the disk's letters (pathcase::AsOnDisk). Other failures
  // raise the system's number. Not for a file whose lock was released.
  void Publish(const QString& target, bool overwrite);
  // Publish for a file whose bytes a flush of its whole file system has
  // already taken to the disk (CopyGroup), or whose reader proves them whole
  // (a cache with its sum): the rename alone; the caller syncs the folder
  // where it needs to.
  // targetSeenMissing: the caller found no entry under the target's name
  // (in any letters) when the copy began, so the name is taken as given
  // without asking the disk which letters an entry there has.
  void PublishFlushed(const QString& target, bool overwrite, bool targetSeenMissing = false);

  // Lets the lock go while the file stays, for a file that waits whole for
  // its name in a folder its writer holds (FolderLock, CopyGroup): such a
  // file keeps no descriptor open.
  void ReleaseLock();

  // Removes from folder every file whose name is one of ours and whose lock
  // nobody holds, with the journal beside it, and a journal whose file is
  // gone. Returns how many files went.
  static int RemoveLeftovers(const QString& folder, const std::function<bool(const QString& name)>& isOurs);

  // Syncs a folder's entries (its new names) to the disk once they are in
  // place: a failure then is reported (ReportLateFailure), not raised, since
  // the files are whole under their names.
  static void SyncNewNames(const QString& folder);

 private:
  QString path_;
  int lockFd_ = -1;
  bool published_ = false;
};

}  // namespace platform
