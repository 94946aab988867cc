#include "library/FolderFiles.h"

#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"

namespace library {

bool FolderFiles::Contains(const QString& folder, const QString& name) {
  auto& fs = platform::fso();
  // A song's file lies in its album folder: without a folder there is no file,
  // and a bare name must not be looked up in the program's working folder.
  if (folder.isEmpty()) return false;
  if (name.isEmpty() || name.contains(QLatin1Char('/')))
    return fs.FileExists(platform::FileSystem::BuildPath(folder, name));
  auto it = folders_.find(folder);
  if (it == folders_.end()) {
    Listing listing;
    if (fs.FolderExists(folder)) {
      try {
        for (const QString& file : fs.ListFiles(folder)) listing.names.insert(file.toCaseFolded());
        listing.listed = true;
      } catch (const platform::BasicError&) {
        // not listable: each name is looked up on its own below
      }
    } else {
      listing.listed = true;  // no folder, no files
    }
    it = folders_.insert(folder, listing);
  }
  if (it->listed) return it->names.contains(name.toCaseFolded());
  return fs.FileExists(platform::FileSystem::BuildPath(folder, name));
}

}  // namespace library
