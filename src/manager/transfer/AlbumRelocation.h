#pragma once
// The data side of the album relocation dialog: the label and genre lists,
// the albums a filter selects, the new folder of a moved album and its write.
//
// RelocatedFolder is the rule: the stored folder loses its drive part (a
// Windows drive "C:", a share "\\server\share", or the mount point a POSIX
// folder lies on, see platform::GetDriveName) and the separator after it;
// what remains goes behind the chosen folder, "\" turned to "/". A folder
// without a drive part keeps every character.
#include <QList>
#include <QString>
#include <QStringList>

namespace core {
class BusyLoop;
}

namespace manager {

struct AlbumDriveRow {
  QString id;
  QString nameAlbum;
  QString pathFile;
};

// "ทั้งหมด", the filter value that means every label or genre.
QString AllValuesText();

QString RelocatedFolder(const QString& storedFolder, const QString& driveOfStored, const QString& chosenFolder);

class AlbumRelocation {
 public:
  // "ทั้งหมด" first, then each label (genre) once; blank labels are left out.
  // The read yields to the message loop through the window's busy loop and
  // stops early when the window is being closed.
  static QStringList GetDataGroupSong(core::BusyLoop& busy);
  static QStringList GetDataTypeSong(const QString& label, core::BusyLoop& busy);
  // Every album with an id, narrowed by label and genre unless they are empty
  // or "ทั้งหมด".
  static QList<AlbumDriveRow> GetData(const QString& label, const QString& genre);
  // Writes the folder as given; true only when exactly that album changed.
  static bool saveData(const QString& albumId, const QString& folder);
};

}  // namespace manager
