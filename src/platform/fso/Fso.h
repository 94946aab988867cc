#pragma once
// The one shared file-system service object (the FileSystemObject of the
// programs), with the program's own helpers NewFolder and DelFile.
//
// Paths are native ("/"). Lookups of existing files and folders fall back to a
// case-insensitive match of each path component (Karaoke.mdb = karaoke.mdb,
// Picture = picture); creation uses the spelling given.
// "Read-only" is the owner-write bit off, checked by us, so root sees what a
// user sees. Failures throw platform::BasicError with the classic numbers
// (53 File not found, 58 File already exists, 70 Permission denied,
// 76 Path not found).
//
// Tests swap the backend: FaultyFileSystem fails chosen operations on chosen
// paths (CI runs as root, which ignores permission bits).
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/fso/FolderLock.h"

class QObject;

namespace platform {

class BasicError;
class TemporaryFile;

// Why this user cannot change a file in place, in the system's own words.
enum class WriteRefusal {
  None,               // the file (or the file about to be made) and its folder take writes
  ReadOnlyDisk,       // its disk is mounted read-only (EROFS)
  ReadOnlyFile,       // the file's owner-write bit is off
  OtherOwnersFile,    // the file belongs to another user, who gives this one no write
  FileNotWritable,    // the file is this user's, yet the system refuses the write (EACCES)
  FolderNotWritable,  // the folder refuses new files: no journal or temporary file beside it
  Refused             // the write itself was refused, for a reason the system did not tell
};

// Whole copies that take their names together (a run of many small files):
// syncing each file before its own rename would cost the disk one journal
// commit per file. Each copy waits under its hidden name without a
// descriptor of its own: the group holds each of their folders (FolderLock),
// so that no clean-up removes them meanwhile. Publish flushes their file
// systems once (SyncFileSystem), so that every file's bytes are on the disk
// before any of them is renamed, then renames them in order and syncs their
// folders, or leaves the new names to the next flush of those file systems
// where groups follow one another (a run of groups then syncs the folders
// once, after its last group). Copies not published are removed with the
// group.
class CopyGroup {
 public:
  CopyGroup();
  ~CopyGroup();
  CopyGroup(const CopyGroup&) = delete;
  CopyGroup& operator=(const CopyGroup&) = delete;

  int Size() const;
  // What Publish does once the copies have their names: their folders
  // synced, so that the names are on the disk when it returns; or nothing,
  // for a group followed by others in the same folders, whose flush takes
  // the names of this one to the disk with their bytes.
  enum class Names { Synced, LeftToNextFlush };
  // The flush failing raises and leaves every copy hidden, waiting. A
  // rename failing stops no other: every copy that can take its name takes
  // it; then the first failure's number is raised, its description naming
  // each target left without its copy, whose hidden file is removed.
  void Publish(Names names = Names::Synced);
  // The folders of the copies Publish has named.
  const QStringList& NamedFolders() const { return named_; }

 private:
  friend class FileSystem;
  struct Waiting;
  // The folder a target names, held for the group from its first copy on:
  // its letters resolved and its lock taken once, so that each copy makes
  // its hidden file there in one call. nullptr when it is no folder or
  // cannot be locked (the copy then keeps a lock of its own).
  const FolderLock* HeldFolder(const QString& folder);
  // A copy whose file has its own lock, which goes once its folder is held.
  void Add(std::unique_ptr<TemporaryFile> file, const QString& target, bool overwrite);
  // A copy made in a folder the group holds already.
  void AddInHeldFolder(std::unique_ptr<TemporaryFile> file, const QString& target, bool overwrite,
                       bool targetSeenMissing);
  void HoldFolderOf(TemporaryFile& file);
  // Declared before the copies, so that these go before the folders' locks.
  std::deque<FolderLock> held_;
  QHash<QString, const FolderLock*> heldAs_;  // a folder as the targets name it -> its lock
  std::vector<Waiting> waiting_;
  QStringList named_;
};

// What a chunked copy asks and tells its caller (FileSystem::CopyFileChunked).
struct CopyHooks {
  // Asked before each chunk (the first one included); true stops the copy.
  std::function<bool()> cancelled;
  // Bytes copied and total, at the start, a few times a second and at the end.
  std::function<void(qint64 copied, qint64 total)> progress;
  // When set, the whole copy waits in the group for its name (Complete then
  // means copied, not yet named).
  CopyGroup* group = nullptr;
  // When set, the source's bytes are read through it and the source itself
  // is only stat()ed, never opened: for a file another layer holds open
  // with locks that a descriptor of the copy's own would drop when closed
  // (a library read through SQLite's handle of it). Reads up to length
  // bytes at offset into buffer: the bytes read, 0 at the end, -1 with
  // errno set on a failure.
  std::function<qint64(char* buffer, qint64 length, qint64 offset)> read;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The existing path that matches without regard to case, or the path unchanged.
  virtual QString Resolve(const QString& path) const;

  virtual bool FileExists(const QString& path) const;    // a folder is not a file
  // A file under this very name: the folders looked up without regard to
  // case, the name as the disk finds it (exactly where it tells letter case
  // apart, in any letters on vfat or a Windows share). The test for a file
  // the program is about to create.
  virtual bool FileExistsAsNamed(const QString& path) const;
  virtual bool FolderExists(const QString& path) const;
  virtual void CreateFolder(const QString& path);         // 58 when it exists, 76 when the parent is missing
  virtual void CopyFile(const QString& source, const QString& destination, bool overwrite);
  virtual void MoveFile(const QString& source, const QString& destination);   // 58 when the target exists
  // Gives the file a second name (a hard link) in the spelling given: 58 when
  // that exact name exists (on a file system that ignores letter case, the
  // file's own name in other letters too), 70 where the file system has no
  // hard links.
  virtual void LinkFile(const QString& source, const QString& destination);
  virtual void DeleteFile(const QString& path, bool force = false);            // 70 when read-only and not forced
  virtual void MoveFolder(const QString& source, const QString& destination);
  virtual void DeleteFolder(const QString& path, bool force = false);
  virtual qint64 FileSize(const QString& path) const;                          // 64-bit
  virtual QDateTime DateLastModified(const QString& path) const;               // local time
  virtual bool IsReadOnly(const QString& path) const;                          // owner-write bit off
  virtual void SetReadOnly(const QString& path, bool readOnly);
  // The disk that holds the path (or its nearest existing folder) is mounted
  // read-only (a CD, a stick mounted read-only): nothing there can be written,
  // whatever the owner-write bits say.
  virtual bool IsOnReadOnlyDisk(const QString& path) const;
  // What the system answers to a write of this user to the path (access()
  // with W_OK, and X_OK for a folder): 0, EROFS, EACCES or another errno.
  virtual int WriteAccessError(const QString& path) const;
  // Whether a writer that keeps files beside the one it changes (SQLite's
  // journal, a temporary file renamed over it) can change the file, and when
  // not, why: the disk, then the file (missing is no refusal), then its
  // folder. Decided by what the system refuses, with the owner-write bit as
  // read-only (so root meets what a user meets).
  WriteRefusal WhyCannotWrite(const QString& path) const;
  // WhyCannotWrite for a new file that is to take path's name (a copy
  // renamed over it): also a file of another user in a folder with the
  // sticky bit (a shared folder, /tmp), which only its owner may replace.
  WriteRefusal WhyCannotReplace(const QString& path) const;
  // Names (not paths) of the files / sub-folders of a folder, sorted without
  // regard to case; hidden (dot) entries are left out, as a file list does; patterns
  // like "*.mp3" match without regard to case; empty patterns list everything.
  // A missing folder raises 76, one that may not be read 70.
  virtual QStringList ListFiles(const QString& folder, const QStringList& patterns = {}) const;
  virtual QStringList ListFolders(const QString& folder) const;
  // Whole-file reads and writes for the programs' own files (playlists,
  // exports...). A write goes to a temporary file that replaces the target
  // only once complete, so a failed write never leaves half a file; 76 when
  // the folder is missing, 70 when the target is read-only.
  virtual QByteArray ReadFile(const QString& path) const;
  virtual void WriteFile(const QString& path, const QByteArray& bytes);
  // A new hidden file "<folder>/<prefix>XXXXXX<suffix>", locked while it is
  // written and removed unless it is published (TemporaryFile): for files
  // written elsewhere than through this object (SQLite). 76 when the folder
  // is missing, 70 when nothing can be made there.
  virtual std::unique_ptr<TemporaryFile> CreateTemporaryFile(const QString& folder, const QString& prefix,
                                                             const QString& suffix);
  // The renames that give a whole new file its name (TemporaryFile), as the
  // system answers them: 0, or the errno. RenameNoReplace never replaces an
  // existing name (renameat2 with RENAME_NOREPLACE), which some file systems
  // cannot do at all (EINVAL: exFAT, FAT32, NTFS through FUSE).
  virtual int Rename(const QString& from, const QString& to);
  virtual int RenameNoReplace(const QString& from, const QString& to);

  // A long copy of one file in chunks (copy_file_range where the kernel can,
  // else reads and writes of a few MiB), for windows that show progress and
  // offer a cancel. The target is named exactly (as FileExistsAsNamed tests
  // it). The bytes go to a hidden temporary file in the target's
  // folder that takes the target's name only when complete; an existing
  // target is replaced in that one rename (overwrite true) and never deleted
  // first. A cancel or a failure removes the temporary file and leaves an old
  // target as it was. The file's bytes are synced before its rename and the
  // folder after it (TemporaryFile::Publish).
  // Raises 53 for a missing source, 76 for a missing target folder, 58 for an
  // existing target without overwrite, 70 for a read-only target or a target
  // that is the source itself, 61 when the disk fills.
  using CopyHooks = platform::CopyHooks;
  enum class CopyOutcome { Complete, Cancelled };
  virtual CopyOutcome CopyFileChunked(const QString& source, const QString& destination, bool overwrite,
                                      const CopyHooks& hooks = {});
  // Flushes the whole file system that holds the path (syncfs) to the disk.
  virtual void SyncFileSystem(const QString& path);
  // Flushes one open file's bytes to the disk (fsync) before it takes the
  // name finalName (TemporaryFile::Publish).
  virtual void SyncFile(int fd, const QString& finalName);
  // Flushes a folder's entries (its new names) to the disk; a folder that
  // cannot be synced (EINVAL) counts as synced.
  virtual void SyncFolder(const QString& folder);
  // The hidden temporary name a chunked copy writes before its rename.
  static bool IsPartialCopyName(const QString& fileName);
  // Removes the temporary files of chunked copies that killed runs left in
  // folder; the one a copy in any process is still writing stays.
  static void RemovePartialCopies(const QString& folder);

  // Pure name helpers of FileSystemObject.
  static QString GetFileName(const QString& path);          // "a/b/c.mp3" -> "c.mp3"
  static QString GetBaseName(const QString& path);          // -> "c"
  static QString GetExtensionName(const QString& path);     // -> "mp3"
  static QString GetParentFolderName(const QString& path);  // -> "a/b"
  static QString BuildPath(const QString& folder, const QString& name);
  // The drive part of a path, as a prefix of the path's text:
  //  - Windows text: "X:" for "X:\..." or "X:", "\\server\share" for a
  //    network path;
  //  - an absolute POSIX path: the longest mount point (MountTable) other
  //    than "/" that is a whole-component prefix; where only "/" covers the
  //    path, the removable-disk folder it lies in, whose disk may not be
  //    mounted: /media/cdrom*, /media/usb*, /media/floppy* (Debian's own
  //    mount points), /media/<user>/<label>, /run/media/<user>/<label> or
  //    /mnt/<name>; else "/";
  //  - anything else (a relative path, ""): "".
  static QString GetDriveName(const QString& path);

 protected:
  // Called after each chunk a chunked copy has written (a test backend's hook).
  virtual void AfterChunk(const QString& target, qint64 copied);

 private:
  struct CopySource;  // the source of a copy, open, and what its fstat told
  // The chunks of one copy to out, with the hooks' cancel and progress: the
  // bytes copied, -1 when cancelled.
  qint64 CopyChunks(const CopySource& source, int out, const QString& target, const CopyHooks& hooks);
  // A grouped copy into a folder the group holds: the hidden file made in
  // one call, the target looked at once.
  CopyOutcome CopyIntoHeldFolder(const FolderLock& held, const CopySource& source, const QString& destination,
                                 bool overwrite, const CopyHooks& hooks);
};

// A backend that fails on demand: each rule names an operation ("CopyFile",
// "MoveFile", "DeleteFile", "CreateFolder", "ListFiles", "Read", "*"...), a
// path test, and the error number it raises.
class FaultyFileSystem : public FileSystem {
 public:
  struct Rule {
    QString operation;
    std::function<bool(const QString&)> matches;
    long errorNumber;
  };
  void Fail(const QString& operation, const QString& pathContains, long errorNumber);
  void Fail(Rule rule);
  void Clear();

  // "CopyChunk" rules fail a chunked copy after its first chunk is written;
  // "Sync" rules fail SyncFileSystem; "SyncFile" rules fail the sync of a
  // file about to take a matching name; "SyncFolder" rules fail SyncFolder.

  void CreateFolder(const QString& path) override;
  void CopyFile(const QString& source, const QString& destination, bool overwrite) override;
  void MoveFile(const QString& source, const QString& destination) override;
  void LinkFile(const QString& source, const QString& destination) override;  // "LinkFile"
  void DeleteFile(const QString& path, bool force = false) override;
  void MoveFolder(const QString& source, const QString& destination) override;
  void DeleteFolder(const QString& path, bool force = false) override;
  QStringList ListFiles(const QString& folder, const QStringList& patterns = {}) const override;
  QStringList ListFolders(const QString& folder) const override;
  QByteArray ReadFile(const QString& path) const override;   // "Read"
  void WriteFile(const QString& path, const QByteArray& bytes) override;  // "Write"
  std::unique_ptr<TemporaryFile> CreateTemporaryFile(const QString& folder, const QString& prefix,
                                                     const QString& suffix) override;  // "Write"
  qint64 FileSize(const QString& path) const override;       // "Read"
  void SetReadOnly(const QString& path, bool readOnly) override;
  // "ReadOnlyDisk" rules put the matching paths on a disk mounted read-only
  // (their error number is not used).
  bool IsOnReadOnlyDisk(const QString& path) const override;
  // "WriteAccess" rules make access() answer their error number, an errno
  // (EACCES: this user may not write there; EROFS: a read-only disk).
  int WriteAccessError(const QString& path) const override;
  CopyOutcome CopyFileChunked(const QString& source, const QString& destination, bool overwrite,
                              const CopyHooks& hooks = {}) override;
  // "Rename" and "RenameNoReplace" rules, matched on the target, make the
  // system answer their error number, an errno (EINVAL: RenameNoReplace as
  // exFAT and FAT32 answer it).
  int Rename(const QString& from, const QString& to) override;
  int RenameNoReplace(const QString& from, const QString& to) override;
  void SyncFileSystem(const QString& path) override;
  void SyncFile(int fd, const QString& finalName) override;
  void SyncFolder(const QString& folder) override;

 protected:
  void AfterChunk(const QString& target, qint64 copied) override;

 private:
  void Check(const QString& operation, const QString& path) const;
  // The errno of the first rule of operation matching path; 0 for none.
  int SystemAnswer(const QString& operation, const QString& path) const;
  QVector<Rule> rules_;
};

// The shared object, created on first use.
FileSystem& fso();
// Swaps the backend (tests); nullptr restores the real one. Not owned.
void SetFileSystem(FileSystem* backend);

// Failures that come once the work they concern is done (a folder's sync
// after the new names are in place): the files are whole under their names,
// so nothing raises; the programs log these. Dropped until a log is set.
using LateFailureLog = std::function<void(const QString& procedure, const BasicError& error)>;
void SetLateFailureLog(LateFailureLog log);
void ReportLateFailure(const QString& procedure, const BasicError& error);

// The refusal in a log's words, after the file's name: "is on a read-only
// disk", "is read-only", "belongs to another user"...; "" for None.
QString CannotWriteText(WriteRefusal refusal);
// Whether path is another user's entry in a folder with the sticky bit that
// is not this user's either: this user (unless root) may neither remove it
// nor rename another file over it.
bool IsStickyProtected(const QString& path);
// The file a write of path changes: the file a symbolic link leads to, else
// path itself. Its folder is where a writer keeps its journal or new file.
QString WrittenFile(const QString& path);

// The login name of the user who owns the path; the number when the system
// knows no name for it; "" when the path cannot be read.
QString OwnerOf(const QString& path);

// Whether a file is there (FileExists), asked aside (AsideWork) and answered
// on the asker's thread: NoAnswer once the system has held the look past
// limitMs. A look at a path whose look has not answered yet joins it. With no
// thread to ask on, the file is asked on the asker's thread.
enum class FileAnswer { There, Missing, NoAnswer };
void LookAtFile(QObject* asker, const QString& path, int limitMs, std::function<void(FileAnswer)> answer);

// Creates a folder and any missing parents; true when it exists afterwards.
bool NewFolder(const QString& path);
// Deletes a file when it exists (read-only files too); true when it is gone.
bool DelFile(const QString& path);

}  // namespace platform
