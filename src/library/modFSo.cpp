/*
 * Small file helpers built on the shared platform::fso() object. FolderSize starts a SizeMeasure
 * over a FolderFileIndex in its constructor, using either the caller's index or one of its own.
 * Text() then waits for that measure and turns the byte total into a size text. When the measure
 * reports a negative total, Text() sums the folder's file sizes itself, one name at a time.
 */
#include "library/modFSo.h"

#include <cmath>

#include "core/ErrorGuard.h"
#include "library/SizeText.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"

namespace modFSo {
namespace {
const QString kObject = QStringLiteral("modFSo");
}

QString SongFolderAtDriveRoot(const QString& folder) {
  if (!platform::IsDriveRoot(folder)) return folder;
  // The folder is trimmed so that padding around a root does not enter the path; a CreateFolder
  // failure here is not caught.
  const QString songs = platform::FileSystem::BuildPath(folder.trimmed(), QStringLiteral("qzSong"));
  if (!platform::fso().FolderExists(songs)) platform::fso().CreateFolder(songs);
  return songs;
}

bool NewFolder(const QString& folder) {
  return core::Guard(kObject, QStringLiteral("NewFolder"), [&] { platform::fso().CreateFolder(folder); });
}

bool DelFile(const QString& file) {
  try {
    // Passing false does not force the deletion, so a read-only file fails and the function
    // returns false.
    platform::fso().DeleteFile(file, false);
    return true;
  } catch (const std::exception&) {
    return false;  // the callers say what failed; nothing is logged here
  }
}

QString FileLenToMB(double bytes) {
  QString text;
  core::Guard(kObject, QStringLiteral("FileLenToMB"), [&] {
    // The fraction of a byte is dropped before dividing, e.g. 3,145,728 bytes → 3 → "3.00 Mb.".
    text = platform::basic::Format(std::trunc(bytes) / 1024 / 1024, QStringLiteral("##.00")) + QStringLiteral(" Mb.");
  });
  return text;
}

FolderSize::FolderSize(const QString& folder, platform::FolderFileIndex* folderFiles) : folder_(folder) {
  if (!folderFiles) ownFiles_ = std::make_unique<platform::FolderFileIndex>();
  // files_ is never null: either it is the caller's index, which must outlive this object, or it
  // is ownFiles_.
  files_ = folderFiles ? folderFiles : ownFiles_.get();
  core::Guard(kObject, QStringLiteral("FolderSizeText"), [&] {
    // For a missing folder, there_ stays false and measure_ stays null, so Text() returns "".
    if (!platform::fso().FolderExists(folder_)) return;
    measure_ = std::make_unique<platform::FolderFileIndex::SizeMeasure>(*files_, folder_);
    there_ = true;
  });
}

FolderSize::~FolderSize() = default;

QString FolderSize::Text() {
  QString text;
  core::Guard(kObject, QStringLiteral("FolderSizeText"), [&] {
    if (!there_) return;
    double total = static_cast<double>(measure_->Wait());
    if (total < 0) {  // not readable as a listing: asked of the file-system service name by name
      auto& fs = platform::fso();
      total = 0;
      for (const QString& name : fs.ListFiles(folder_)) {
        if (name.startsWith(QLatin1Char('.'))) continue;  // hidden
        try {
          total += static_cast<double>(fs.FileSize(platform::FileSystem::BuildPath(folder_, name)));
        } catch (const platform::BasicError&) {
          // a file whose size cannot be read adds nothing
        }
      }
    }
    // A total of zero, for an empty folder or one whose files were all unreadable, gives "".
    if (total > 0) text = library::SizeText(total / 1024 / 1024);
  });
  return text;
}

QString FolderSizeText(const QString& folder, platform::FolderFileIndex* folderFiles) {
  // The measure is waited on at once here, so this form gains no overlap with the caller's work.
  return FolderSize(folder, folderFiles).Text();
}

}  // namespace modFSo
