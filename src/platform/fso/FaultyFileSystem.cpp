/*
 * Wraps the real FileSystem so that chosen operations on chosen paths fail, for exercising error
 * paths. Each rule holds an operation name, a path predicate and an error number. Most overrides
 * pass every path they touch to Check, which raises the number of a matching rule, and only then
 * call the FileSystem method. IsOnReadOnlyDisk, WriteAccessError, Rename and RenameNoReplace
 * instead return an answer taken from a matching rule. Rules stay until Clear, so one set can
 * cover several calls.
 */
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/fso/TemporaryFile.h"

namespace platform {

// Matches by substring: for example, Fail("Write", "cache", n) makes WriteFile("/home/cache/a")
// raise n, and also a temporary file made in that folder.
void FaultyFileSystem::Fail(const QString& operation, const QString& pathContains, long errorNumber) {
  rules_.append({operation, [pathContains](const QString& path) { return path.contains(pathContains); }, errorNumber});
}

// A rule whose matches is empty never fires, because every lookup tests matches before calling it.
void FaultyFileSystem::Fail(Rule rule) { rules_.append(std::move(rule)); }

// With no rules left, every call goes straight to FileSystem.
void FaultyFileSystem::Clear() { rules_.clear(); }

// Only here does an operation of "*" match every name; the answering methods below need the exact
// name.
void FaultyFileSystem::Check(const QString& operation, const QString& path) const {
  for (const Rule& rule : rules_) {
    if ((rule.operation == operation || rule.operation == QStringLiteral("*")) && rule.matches && rule.matches(path)) {
      Raise(rule.errorNumber);
    }
  }
}

void FaultyFileSystem::CreateFolder(const QString& path) {
  Check(QStringLiteral("CreateFolder"), path);
  FileSystem::CreateFolder(path);
}

void FaultyFileSystem::CopyFile(const QString& source, const QString& destination, bool overwrite) {
  // Source is checked before destination, so a rule matching either path fails the copy before any
  // byte moves.
  Check(QStringLiteral("CopyFile"), source);
  Check(QStringLiteral("CopyFile"), destination);
  FileSystem::CopyFile(source, destination, overwrite);
}

void FaultyFileSystem::MoveFile(const QString& source, const QString& destination) {
  Check(QStringLiteral("MoveFile"), source);
  Check(QStringLiteral("MoveFile"), destination);
  FileSystem::MoveFile(source, destination);
}

void FaultyFileSystem::LinkFile(const QString& source, const QString& destination) {
  Check(QStringLiteral("LinkFile"), source);
  Check(QStringLiteral("LinkFile"), destination);
  FileSystem::LinkFile(source, destination);
}

void FaultyFileSystem::DeleteFile(const QString& path, bool force) {
  Check(QStringLiteral("DeleteFile"), path);
  FileSystem::DeleteFile(path, force);
}

void FaultyFileSystem::MoveFolder(const QString& source, const QString& destination) {
  Check(QStringLiteral("MoveFolder"), source);
  Check(QStringLiteral("MoveFolder"), destination);
  FileSystem::MoveFolder(source, destination);
}

void FaultyFileSystem::DeleteFolder(const QString& path, bool force) {
  Check(QStringLiteral("DeleteFolder"), path);
  FileSystem::DeleteFolder(path, force);
}

QStringList FaultyFileSystem::ListFiles(const QString& folder, const QStringList& patterns) const {
  Check(QStringLiteral("ListFiles"), folder);
  return FileSystem::ListFiles(folder, patterns);
}

QStringList FaultyFileSystem::ListFolders(const QString& folder) const {
  Check(QStringLiteral("ListFolders"), folder);
  return FileSystem::ListFolders(folder);
}

// Shares the "Read" name with FileSize, so one "Read" rule fails both.
QByteArray FaultyFileSystem::ReadFile(const QString& path) const {
  Check(QStringLiteral("Read"), path);
  return FileSystem::ReadFile(path);
}

void FaultyFileSystem::WriteFile(const QString& path, const QByteArray& bytes) {
  Check(QStringLiteral("Write"), path);
  FileSystem::WriteFile(path, bytes);
}

std::unique_ptr<TemporaryFile> FaultyFileSystem::CreateTemporaryFile(const QString& folder, const QString& prefix,
                                                                     const QString& suffix) {
  // The path checked is folder joined with prefix, without suffix, so a rule must match within
  // that: folder "/d" and prefix "tmp" give "/d/tmp".
  Check(QStringLiteral("Write"), BuildPath(folder, prefix));
  return FileSystem::CreateTemporaryFile(folder, prefix, suffix);
}

qint64 FaultyFileSystem::FileSize(const QString& path) const {
  Check(QStringLiteral("Read"), path);
  return FileSystem::FileSize(path);
}

void FaultyFileSystem::SetReadOnly(const QString& path, bool readOnly) {
  Check(QStringLiteral("SetReadOnly"), path);
  FileSystem::SetReadOnly(path, readOnly);
}

// A rule can make a disk read-only but cannot hide a really read-only one; its error number is
// unused.
bool FaultyFileSystem::IsOnReadOnlyDisk(const QString& path) const {
  for (const Rule& rule : rules_)
    if (rule.operation == QStringLiteral("ReadOnlyDisk") && rule.matches && rule.matches(path)) return true;
  return FileSystem::IsOnReadOnlyDisk(path);
}

// Returns the first matching rule's number instead of raising, so callers see it as the system's
// answer.
int FaultyFileSystem::WriteAccessError(const QString& path) const {
  for (const Rule& rule : rules_)
    if (rule.operation == QStringLiteral("WriteAccess") && rule.matches && rule.matches(path))
      return int(rule.errorNumber);
  return FileSystem::WriteAccessError(path);
}

// Shares "CopyFile" rules with CopyFile; failures part way through come from "CopyChunk" rules in
// AfterChunk.
FileSystem::CopyOutcome FaultyFileSystem::CopyFileChunked(const QString& source, const QString& destination,
                                                          bool overwrite, const CopyHooks& hooks) {
  Check(QStringLiteral("CopyFile"), source);
  Check(QStringLiteral("CopyFile"), destination);
  return FileSystem::CopyFileChunked(source, destination, overwrite, hooks);
}

// Exact name only, first match wins; 0 means no rule, so a rule with error number 0 refuses
// nothing.
int FaultyFileSystem::SystemAnswer(const QString& operation, const QString& path) const {
  for (const Rule& rule : rules_)
    if (rule.operation == operation && rule.matches && rule.matches(path)) return int(rule.errorNumber);
  return 0;
}

int FaultyFileSystem::Rename(const QString& from, const QString& to) {
  // Only the destination is matched: a rule names where a file may not go.
  const int refused = SystemAnswer(QStringLiteral("Rename"), to);
  return refused != 0 ? refused : FileSystem::Rename(from, to);
}

int FaultyFileSystem::RenameNoReplace(const QString& from, const QString& to) {
  const int refused = SystemAnswer(QStringLiteral("RenameNoReplace"), to);
  return refused != 0 ? refused : FileSystem::RenameNoReplace(from, to);
}

// The byte count is ignored, so a matching rule fails every chunk for that target, not a chosen
// one.
void FaultyFileSystem::AfterChunk(const QString& target, qint64) { Check(QStringLiteral("CopyChunk"), target); }

void FaultyFileSystem::SyncFileSystem(const QString& path) {
  Check(QStringLiteral("Sync"), path);
  FileSystem::SyncFileSystem(path);
}

void FaultyFileSystem::SyncFolder(const QString& folder) {
  Check(QStringLiteral("SyncFolder"), folder);
  FileSystem::SyncFolder(folder);
}

void FaultyFileSystem::SyncFile(int fd, const QString& finalName) {
  // The descriptor is not looked at; rules match the file's final name.
  Check(QStringLiteral("SyncFile"), finalName);
  FileSystem::SyncFile(fd, finalName);
}

}  // namespace platform
