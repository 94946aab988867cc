// The real file-system backend over std::filesystem and Qt.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <filesystem>
#include <system_error>

#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/fso/SystemError.h"
#include "platform/fso/TemporaryFile.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path Native(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// The classic number for a system error.
long NumberOf(const std::error_code& code) { return NumberOfErrno(code.value()); }

[[noreturn]] void RaiseFor(const std::error_code& code) { Raise(NumberOf(code)); }

bool IsFile(const QString& path) { return QFileInfo(path).isFile(); }
bool IsFolder(const QString& path) { return QFileInfo(path).isDir(); }
bool EntryExists(const QString& path) {
  QFileInfo info(path);
  return info.exists() || info.isSymLink();
}
// Whether a name to be taken is in use. Through FUSE a file system that
// ignores letter case gives each spelling an entry of its own in the
// system's cache, which outlives a rename of the file for a moment: an entry
// found there is believed only when its folder's listing holds the name in
// some letters.
bool NameTaken(const QString& path) {
  if (!EntryExists(path)) return false;
  const QString name = FileSystem::GetFileName(path);
  const QDir folder(FileSystem::GetParentFolderName(path).isEmpty() ? QStringLiteral(".")
                                                                    : FileSystem::GetParentFolderName(path));
  const QStringList listed = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  if (listed.isEmpty() && !folder.exists()) return true;
  return std::any_of(listed.cbegin(), listed.cend(),
                     [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}
bool EndsWithSeparator(const QString& path) { return path.endsWith(QLatin1Char('/')); }

bool OwnerWriteOff(const QString& path) {
  return !(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
}

// The target of a copy or move: a destination ending in "/" receives the
// source under its own name. A destination that names the source itself in
// other letters keeps the spelling given (a rename of the letter case).
QString TargetPath(const QString& source, const QString& destination) {
  if (EndsWithSeparator(destination)) {
    return FileSystem::BuildPath(pathcase::ResolveExisting(destination), FileSystem::GetFileName(source));
  }
  const QString resolved = pathcase::ResolveForCreate(destination);
  if (resolved == source && FileSystem::GetFileName(destination) != FileSystem::GetFileName(source)) {
    return FileSystem::BuildPath(FileSystem::GetParentFolderName(source), FileSystem::GetFileName(destination));
  }
  return resolved;
}

// True when two paths name one entry (a case-insensitive file system).
bool SameEntry(const QString& a, const QString& b) {
  std::error_code code;
  return a == b || fs::equivalent(Native(a), Native(b), code);
}

void RequireParentFolder(const QString& path) {
  const QString parent = FileSystem::GetParentFolderName(path);
  if (!parent.isEmpty() && !IsFolder(parent)) Raise(err::PathNotFound);
}

// Copies the bytes through a temporary file that replaces the target only
// when complete; the copy keeps the source's permissions and time stamp.
void CopyBytes(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) Raise(err::PermissionDenied);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) Raise(err::PermissionDenied);
  QByteArray buffer;
  while (!in.atEnd()) {
    buffer = in.read(1 << 20);
    if (buffer.isEmpty() && in.error() != QFileDevice::NoError) {
      out.cancelWriting();
      Raise(err::PathFileAccessError);
    }
    if (out.write(buffer) != buffer.size()) {
      out.cancelWriting();
      Raise(out.error() == QFileDevice::ResourceError ? err::DiskFull : err::PathFileAccessError);
    }
  }
  if (!out.commit()) Raise(err::DiskFull);
  QFile::setPermissions(target, QFileInfo(source).permissions());
  QFile done(target);
  if (done.open(QIODevice::ReadWrite)) {
    done.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
  }
}

// True when any file below a folder is read-only.
bool HoldsReadOnly(const QString& folder) {
  std::error_code code;
  for (auto it = fs::recursive_directory_iterator(Native(folder), code); !code && it != fs::recursive_directory_iterator();
       it.increment(code)) {
    if (it->is_symlink()) continue;
    if (it->is_regular_file() && (it->status().permissions() & fs::perms::owner_write) == fs::perms::none) return true;
  }
  return false;
}

}  // namespace

QString FileSystem::Resolve(const QString& path) const { return pathcase::ResolveExisting(path); }

bool FileSystem::FileExists(const QString& path) const {
  if (path.isEmpty()) return false;
  // The common case in one system call: the name exists as spelt, so no
  // other spelling is looked for (the type decides, links followed).
  struct stat info;
  if (::stat(QFile::encodeName(path).constData(), &info) == 0) return S_ISREG(info.st_mode);
  return IsFile(Resolve(path));
}

bool FileSystem::FileExistsAsNamed(const QString& path) const {
  return !path.isEmpty() && IsFile(pathcase::ResolveParent(path));
}

bool FileSystem::FolderExists(const QString& path) const {
  if (path.isEmpty()) return false;
  // As FileExists: a folder there as spelt is answered by one system call.
  struct stat info;
  if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  return IsFolder(Resolve(path));
}

void FileSystem::CreateFolder(const QString& path) {
  const QString target = pathcase::ResolveForCreate(path);
  if (EntryExists(target)) Raise(err::FileAlreadyExists);
  RequireParentFolder(target);
  std::error_code code;
  if (!fs::create_directory(Native(target), code)) RaiseFor(code ? code : std::make_error_code(std::errc::file_exists));
}

void FileSystem::CopyFile(const QString& source, const QString& destination, bool overwrite) {
  const QString from = Resolve(source);
  if (!IsFile(from)) Raise(err::FileNotFound);
  const QString target = TargetPath(from, destination);
  RequireParentFolder(target);
  if (EntryExists(target)) {
    if (!overwrite) Raise(err::FileAlreadyExists);
    if (IsFolder(target) || OwnerWriteOff(target)) Raise(err::PermissionDenied);
    if (QFileInfo(target).canonicalFilePath() == QFileInfo(from).canonicalFilePath()) Raise(err::PermissionDenied);
  }
  CopyBytes(from, target);
}

void FileSystem::MoveFile(const QString& source, const QString& destination) {
  const QString from = Resolve(source);
  if (!IsFile(from) && !QFileInfo(from).isSymLink()) Raise(err::FileNotFound);
  const QString target = TargetPath(from, destination);
  RequireParentFolder(target);
  // A name that differs from the source's only in letter case resolves to the
  // source itself: that is a rename, not a clash.
  if (NameTaken(target) && !SameEntry(target, from)) Raise(err::FileAlreadyExists);
  std::error_code code;
  fs::rename(Native(from), Native(target), code);
  if (code.value() == EXDEV) {
    CopyBytes(from, target);
    if (!QFile::remove(from)) Raise(err::PermissionDenied);
    return;
  }
  if (code) RaiseFor(code);
}

void FileSystem::LinkFile(const QString& source, const QString& destination) {
  const QString from = Resolve(source);
  if (!IsFile(from)) Raise(err::FileNotFound);
  const QString parent = GetParentFolderName(destination);
  const QString target = parent.isEmpty() ? destination : BuildPath(pathcase::ResolveExisting(parent), GetFileName(destination));
  RequireParentFolder(target);
  if (EntryExists(target)) Raise(err::FileAlreadyExists);
  std::error_code code;
  fs::create_hard_link(Native(from), Native(target), code);
  if (code) RaiseFor(code);
}

void FileSystem::DeleteFile(const QString& path, bool force) {
  const QString target = Resolve(path);
  if (!IsFile(target) && !QFileInfo(target).isSymLink()) Raise(err::FileNotFound);
  if (!force && !QFileInfo(target).isSymLink() && OwnerWriteOff(target)) Raise(err::PermissionDenied);
  std::error_code code;
  if (!fs::remove(Native(target), code)) RaiseFor(code ? code : std::make_error_code(std::errc::no_such_file_or_directory));
}

void FileSystem::MoveFolder(const QString& source, const QString& destination) {
  QString from = Resolve(source);
  while (from.size() > 1 && EndsWithSeparator(from)) from.chop(1);
  if (!IsFolder(from)) Raise(err::PathNotFound);
  const QString target = TargetPath(from, destination);
  RequireParentFolder(target);
  if (EntryExists(target) && !SameEntry(target, from)) Raise(err::FileAlreadyExists);
  if ((target + QLatin1Char('/')).startsWith(from + QLatin1Char('/')) && target != from) Raise(err::PermissionDenied);
  std::error_code code;
  fs::rename(Native(from), Native(target), code);
  if (code.value() == EXDEV) {
    fs::copy(Native(from), Native(target), fs::copy_options::recursive | fs::copy_options::copy_symlinks, code);
    if (code) {
      fs::remove_all(Native(target));
      RaiseFor(code);
    }
    fs::remove_all(Native(from), code);
  }
  if (code) RaiseFor(code);
}

void FileSystem::DeleteFolder(const QString& path, bool force) {
  QString target = Resolve(path);
  while (target.size() > 1 && EndsWithSeparator(target)) target.chop(1);
  if (!IsFolder(target) || QFileInfo(target).isSymLink()) Raise(err::PathNotFound);
  // Nothing is removed when a read-only file would stop the delete half way.
  if (!force && HoldsReadOnly(target)) Raise(err::PermissionDenied);
  std::error_code code;
  fs::remove_all(Native(target), code);
  if (code) RaiseFor(code);
}

qint64 FileSystem::FileSize(const QString& path) const {
  // As FileExists: a file there as spelt is answered by one system call.
  struct stat spelt;
  if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &spelt) == 0 && S_ISREG(spelt.st_mode))
    return spelt.st_size;
  const QFileInfo info(Resolve(path));
  if (!info.isFile()) Raise(err::FileNotFound);
  return info.size();
}

QDateTime FileSystem::DateLastModified(const QString& path) const {
  const QFileInfo info(Resolve(path));
  if (!info.exists()) Raise(err::FileNotFound);
  return info.lastModified().toLocalTime();
}

bool FileSystem::IsReadOnly(const QString& path) const {
  const QString target = Resolve(path);
  if (!EntryExists(target)) Raise(err::FileNotFound);
  return OwnerWriteOff(target);
}

bool FileSystem::IsOnReadOnlyDisk(const QString& path) const {
  struct statvfs disk {};
  return ::statvfs(QFile::encodeName(pathcase::NearestExisting(path)).constData(), &disk) == 0 &&
         (disk.f_flag & ST_RDONLY) != 0;
}

void FileSystem::SetReadOnly(const QString& path, bool readOnly) {
  const QString target = Resolve(path);
  if (!EntryExists(target)) Raise(err::FileNotFound);
  QFileDevice::Permissions permissions = QFileInfo(target).permissions();
  if (readOnly) {
    permissions &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther);
  } else {
    permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  }
  if (!QFile::setPermissions(target, permissions)) Raise(err::PermissionDenied);
}

QStringList FileSystem::ListFiles(const QString& folder, const QStringList& patterns) const {
  const QString target = Resolve(folder);
  QDir dir(target);
  if (!IsFolder(target)) Raise(err::PathNotFound);
  if (!dir.isReadable()) Raise(err::PermissionDenied);
  // Without QDir::CaseSensitive the name filters ignore letter case.
  return dir.entryList(patterns, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QStringList FileSystem::ListFolders(const QString& folder) const {
  const QString target = Resolve(folder);
  QDir dir(target);
  if (!IsFolder(target)) Raise(err::PathNotFound);
  if (!dir.isReadable()) Raise(err::PermissionDenied);
  return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QByteArray FileSystem::ReadFile(const QString& path) const {
  const QString target = Resolve(path);
  if (!IsFile(target)) Raise(err::FileNotFound);
  QFile file(target);
  if (!file.open(QIODevice::ReadOnly)) Raise(err::PermissionDenied);
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) Raise(err::PathFileAccessError);
  return bytes;
}

void FileSystem::WriteFile(const QString& path, const QByteArray& bytes) {
  const QString target = pathcase::ResolveForCreate(path);
  RequireParentFolder(target);
  if (IsFolder(target)) Raise(err::PermissionDenied);
  if (IsFile(target) && OwnerWriteOff(target)) Raise(err::PermissionDenied);
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) Raise(err::PermissionDenied);
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    Raise(err::DiskFull);
  }
  if (!file.commit()) Raise(err::DiskFull);
}

int FileSystem::Rename(const QString& from, const QString& to) {
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

int FileSystem::RenameNoReplace(const QString& from, const QString& to) {
  return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                     RENAME_NOREPLACE) == 0
             ? 0
             : errno;
}

std::unique_ptr<TemporaryFile> FileSystem::CreateTemporaryFile(const QString& folder, const QString& prefix,
                                                                const QString& suffix) {
  return std::make_unique<TemporaryFile>(pathcase::ResolveExisting(folder), prefix, suffix);
}

}  // namespace platform
