/*
 * Unnamed fills two maps from the given paths (ReadFiles must run first, as every later step reads
 * them), then groups album rows by the folder on the disk. For each folder it gathers the entry
 * names that reach a file: the file's own name in its parent folder, or a symbolic link whose
 * chain passes it. It then reads only that folder's song rows and marks each file whose entry a
 * row's name finds. A file whose entry cannot be read never enters the maps, so it is never
 * marked.
 */
#include "library/FilesStillNamed.h"

#include <QFile>
#include <QVariant>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Conn.h"
#include "library/SongOwnFile.h"
#include "platform/db/Connection.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/FolderLinkScan.h"
#include "platform/fso/Fso.h"

namespace library {

// Hashes both device and inode, as the defaulted equality compares both, so equal identities
// always hash alike.
size_t qHash(const FilesStillNamed::Identity& identity, size_t seed) {
  return qHashMulti(seed, quint64(identity.device), quint64(identity.inode));
}

namespace {

// The most links a chain is followed through, as many as the system follows.
constexpr int kMaxLinks = 40;

QString Text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

// The path a symbolic link leads to (its text, taken from the link's folder
// unless absolute); empty when it cannot be read.
QByteArray LinkTarget(const QByteArray& link) {
  // readlink writes no terminator, so the text is cut to the returned size. A relative target is
  // joined to the link's folder: "/m/a/x" holding "y" gives "/m/a/y".
  QByteArray text(PATH_MAX, Qt::Uninitialized);
  const ssize_t size = ::readlink(link.constData(), text.data(), std::size_t(text.size()));
  if (size <= 0) return {};
  text.truncate(qsizetype(size));
  if (text.startsWith('/')) return text;
  const qsizetype slash = link.lastIndexOf('/');
  return slash < 0 ? text : link.left(slash + 1) + text;
}

}  // namespace

// One flag per file, indexed as files_, all false until a row is found naming the file.
FilesStillNamed::FilesStillNamed(const QStringList& files) : files_(files), named_(files.size(), false) {}

QStringList FilesStillNamed::Unnamed() {
  ReadFiles();
  // When no given file could be read, no folder is listed and no row is read: every file comes
  // back.
  if (!byIdentity_.isEmpty()) {
    platform::FolderFileIndex index;  // the few folders whose rows are read
    for (const AlbumFolder& folder : AlbumFolders()) {
      const Reaching entries = EntriesReachingFiles(folder);
      if (!entries.isEmpty()) MarkFilesOfRowsNaming(folder, entries, index);
    }
  }
  QStringList unnamed;
  for (qsizetype i = 0; i < files_.size(); ++i)
    if (!named_[i]) unnamed << files_[i];
  return unnamed;
}

void FilesStillNamed::ReadFiles() {
  for (int i = 0; i < files_.size(); ++i) {
    // The entry a delete removes: the path looked up as fso() looks it up.
    const QString path = platform::fso().Resolve(files_[i]);
    // lstat reads the entry itself, not following a link, so a link among the files keeps its own
    // inode. stat on the parent does follow a link.
    struct stat entry {}, folder {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0 ||
        ::stat(QFile::encodeName(platform::FileSystem::GetParentFolderName(path)).constData(), &folder) != 0)
      continue;
    // Two paths reaching one entry share one identity, so the list keeps both numbers and both are
    // marked together.
    byIdentity_[Identity{entry.st_dev, entry.st_ino}] << i;
    byFolder_[Identity{folder.st_dev, folder.st_ino}] << qMakePair(platform::FileSystem::GetFileName(path), i);
  }
}

QVector<FilesStillNamed::AlbumFolder> FilesStillNamed::AlbumFolders() const {
  QHash<QString, QStringList> albumsByFolder;
  QStringList folders;
  // Rows are grouped by trimmed folder text, and folders keeps the order in which each text first
  // appears.
  for (auto rs = core::Conn().Query(QStringLiteral("SELECT id, pathFile FROM album")); !rs.AtEnd(); rs.MoveNext()) {
    const QString folder = Text(rs.Value(1)).trimmed();
    if (folder.isEmpty()) continue;
    QStringList& albumIds = albumsByFolder[folder];
    if (albumIds.isEmpty()) folders << folder;
    albumIds << Text(rs.Value(0));
  }
  // A folder under several spellings (letter case, a trailing "/", a link
  // to it) is looked at once, with every album registered on it.
  QHash<Identity, qsizetype> seen;
  QVector<AlbumFolder> listed;
  // Read in step with folders: scanned[k] is taken as the result for folders[k].
  const std::vector<platform::FolderLinkScan::Folder> scanned = platform::FolderLinkScan::Scan(folders);
  for (qsizetype k = 0; k < folders.size(); ++k) {
    const platform::FolderLinkScan::Folder& folder = scanned[std::size_t(k)];
    // An empty path: the folder was not found, so its albums are not looked at.
    if (folder.path.isEmpty()) continue;
    const Identity identity{folder.device, folder.inode};
    const auto known = seen.constFind(identity);
    // For example, "/music/A" and "/music/A/" give one identity: the second's albums join the
    // first listing.
    if (known != seen.constEnd()) {
      listed[*known].albumIds += albumsByFolder.value(folders[k]);
      continue;
    }
    seen.insert(identity, listed.size());
    listed.append({folder.path, identity, folder.links, albumsByFolder.value(folders[k])});
  }
  return listed;
}

FilesStillNamed::Reaching FilesStillNamed::EntriesReachingFiles(const AlbumFolder& folder) const {
  Reaching reaching;
  // A file lying in this folder is reached under its own name there.
  for (const auto& [name, file] : byFolder_.value(folder.identity)) reaching[name] << file;
  for (const QString& link : folder.links) {
    // A name can be both a file's own entry and a link; += keeps the numbers already gathered for
    // it.
    const QVector<int> files = FilesOnChain(platform::FileSystem::BuildPath(folder.path, link));
    if (!files.isEmpty()) reaching[link] += files;
  }
  return reaching;
}

QVector<int> FilesStillNamed::FilesOnChain(const QString& path) const {
  QVector<int> files;
  QByteArray at = QFile::encodeName(path);
  // At most kMaxLinks + 1 entries are examined, so a loop of links ends.
  for (int hop = 0; hop <= kMaxLinks && !at.isEmpty(); ++hop) {
    struct stat info {};
    if (::lstat(at.constData(), &info) != 0) break;
    // Every entry on the chain that is one of the files counts, so a link to a link to a file
    // marks the link as well as the file.
    files += byIdentity_.value(Identity{info.st_dev, info.st_ino});
    if (!S_ISLNK(info.st_mode)) break;
    at = LinkTarget(at);
  }
  return files;
}

void FilesStillNamed::MarkFilesOfRowsNaming(const AlbumFolder& folder, const Reaching& entries,
                                           platform::FolderFileIndex& index) {
  const platform::FolderFileIndex::Folder* listing = index.Find(folder.path);
  const QString sql = QStringLiteral("SELECT pathFileTo FROM song WHERE idAlbum = ?1");
  for (const QString& albumId : folder.albumIds) {
    for (auto rs = core::Conn().Query(sql, {albumId}); !rs.AtEnd(); rs.MoveNext()) {
      const QString name = Text(rs.Value(0));
      if (!IsPlainFileName(name)) continue;
      // The entry the programs open for this row's name.
      const QStringView found = platform::FolderFileIndex::FoundName(listing, name);
      // Looked up by the spelling on the disk, since the keys of entries are names as they were
      // read there.
      const auto reached = found.isEmpty() ? entries.constEnd() : entries.constFind(found.toString());
      if (reached == entries.constEnd()) continue;
      for (const int file : *reached) named_[file] = true;
    }
  }
}

}  // namespace library
