#include "platform/fso/FolderLinkScan.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>

#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"

namespace platform {

bool FolderLinkScan::Read(const QString& path, Folder& folder) {
  if (path.isEmpty()) return false;
  DIR* dir = ::opendir(QFile::encodeName(path).constData());
  if (!dir) return false;
  struct stat info {};
  if (::fstat(::dirfd(dir), &info) != 0) {
    ::closedir(dir);
    return false;
  }
  folder.path = path;
  folder.device = info.st_dev;
  folder.inode = info.st_ino;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) continue;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    folder.links << QFile::decodeName(e->d_name);
  }
  ::closedir(dir);
  return true;
}

std::vector<FolderLinkScan::Folder> FolderLinkScan::Scan(const QStringList& folders) {
  std::vector<Folder> scanned(std::size_t(folders.size()));
  const std::size_t threads =
      folders.size() < 64 ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  std::vector<char> readAsGiven(scanned.size(), 0);
  RunParts(threads, [&](std::size_t part) {
    for (std::size_t k = part; k < scanned.size(); k += threads)
      readAsGiven[k] = Read(folders[qsizetype(k)], scanned[k]) ? 1 : 0;
  });
  // A folder not there as given may be there in other letters: looked up
  // as the programs look it up.
  for (std::size_t k = 0; k < scanned.size(); ++k) {
    if (readAsGiven[k]) continue;
    const QString resolved = fso().Resolve(folders[qsizetype(k)]);
    if (resolved != folders[qsizetype(k)]) Read(resolved, scanned[k]);
  }
  return scanned;
}

}  // namespace platform
