// FileSystem::WhyCannotWrite and the access() answer it is made of.
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"

namespace platform {
namespace {

bool OwnedByAnother(const QString& path) {
  struct stat info {};
  // False when stat fails; otherwise compares the file's owner with the effective user.
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_uid != ::geteuid();
}

WriteRefusal FromAccessError(int error, WriteRefusal otherwise) {
  // A read-only file system is reported as such whichever refusal the caller would give otherwise.
  if (error == 0) return WriteRefusal::None;
  if (error == EROFS) return WriteRefusal::ReadOnlyDisk;
  return otherwise;
}

}  // namespace

int FileSystem::WriteAccessError(const QString& path) const {
  const QString target = Resolve(path);
  // A folder needs write and search rights for a new entry to be made in it; a file needs write
  // alone.
  const int mode = QFileInfo(target).isDir() ? (W_OK | X_OK) : W_OK;
  // Returns 0 when access is granted, else the errno of the refusal.
  return ::access(QFile::encodeName(target).constData(), mode) == 0 ? 0 : errno;
}

QString WrittenFile(const QString& path) {
  const QFileInfo info(path);
  // canonicalFilePath is empty for a dangling link, so the path itself is kept then.
  const QString real = info.isSymLink() ? info.canonicalFilePath() : QString();
  return real.isEmpty() ? path : real;
}

WriteRefusal FileSystem::WhyCannotWrite(const QString& path) const {
  // A link is written through: the journal or the new file goes beside the
  // file it leads to, so that file's disk and folder decide.
  const QString file = WrittenFile(Resolve(path));
  // Both the path and the file its link leads to must be on writable disks.
  if (IsOnReadOnlyDisk(path) || (file != path && IsOnReadOnlyDisk(file))) return WriteRefusal::ReadOnlyDisk;
  // Only an existing regular file is judged itself; a file still to be made is judged by its
  // folder alone.
  if (QFileInfo(file).isFile()) {
    if (IsReadOnly(file)) return WriteRefusal::ReadOnlyFile;
    const WriteRefusal refusal =
        FromAccessError(WriteAccessError(file),
                        OwnedByAnother(file) ? WriteRefusal::OtherOwnersFile : WriteRefusal::FileNotWritable);
    if (refusal != WriteRefusal::None) return refusal;
  }
  // When the parent does not exist yet, its nearest existing folder decides, since the missing
  // folders would be made there.
  const QString folder = pathcase::NearestExisting(GetParentFolderName(file));
  return FromAccessError(WriteAccessError(folder), WriteRefusal::FolderNotWritable);
}

bool IsStickyProtected(const QString& path) {
  const uid_t me = ::geteuid();
  // The superuser is exempt from the sticky bit.
  if (me == 0) return false;
  struct stat file {}, folder {};
  if (::lstat(QFile::encodeName(path).constData(), &file) != 0) return false;
  const QString parent = QFileInfo(path).absolutePath();
  if (::stat(QFile::encodeName(parent).constData(), &folder) != 0) return false;
  // In a folder with the sticky bit, only the owner of the file or of the folder may remove or
  // rename the file; false when either stat fails.
  return (folder.st_mode & S_ISVTX) != 0 && file.st_uid != me && folder.st_uid != me;
}

WriteRefusal FileSystem::WhyCannotReplace(const QString& path) const {
  // Replacing first needs everything writing needs, then the right to rename over the name.
  const WriteRefusal refusal = WhyCannotWrite(path);
  if (refusal != WriteRefusal::None) return refusal;
  return IsStickyProtected(Resolve(path)) ? WriteRefusal::OtherOwnersFile : WriteRefusal::None;
}

QString CannotWriteText(WriteRefusal refusal) {
  switch (refusal) {
    case WriteRefusal::None: return {};
    case WriteRefusal::ReadOnlyDisk: return QStringLiteral("is on a read-only disk");
    case WriteRefusal::ReadOnlyFile: return QStringLiteral("is read-only");
    case WriteRefusal::OtherOwnersFile: return QStringLiteral("belongs to another user, who gives this one no write");
    case WriteRefusal::FileNotWritable: return QStringLiteral("may not be written by this user");
    case WriteRefusal::FolderNotWritable: return QStringLiteral("is in a folder where this user may make no file");
    case WriteRefusal::Refused: return QStringLiteral("was refused a write by the system");
  }
  // Reached only for a value outside the enumerators.
  return {};
}

QString OwnerOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(fso().Resolve(path)).constData(), &info) != 0) return {};
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[1024];
  // A failed lookup, a missing entry or a buffer too small for it falls back to the numeric user
  // id; an empty string means the stat failed.
  if (::getpwuid_r(info.st_uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(info.st_uid);
}

}  // namespace platform
