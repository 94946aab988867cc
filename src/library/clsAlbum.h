#pragma once
// One album of the song library and every operation on the tables album and
// runalbum: save (add or update), load by identifier or by name, delete, the
// album identifier counter, and the album list of the manager's main window.
//
// Each operation runs one statement with bound values on the shared
// connection; a failure is logged under "clsAlbum" and the operation returns
// its failure value.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace platform::widgets {
class ListGrid;
}

namespace library {

// What the album search box of the main window searches by.
enum class AlbumSearch { Id = 0, Name = 1, Genre = 2 };

class clsAlbum {
 public:
  QString id;
  QString nameAlbum;
  QDateTime curDate;
  QString typeSong;
  QString groupSong;
  QString Memmo;
  QString pathFile;

  // What save did: added a row, updated the album, or failed (logged).
  enum class SaveOutcome { Added, Updated, Failed };

  // Adds the album under the field id when no album has prmId, else updates
  // the album prmId from the fields. A failed write is logged and reported as
  // Failed, never as an update.
  SaveOutcome save(const QString& prmId);
  // save(prmId) == SaveOutcome::Added.
  bool saveData(const QString& prmId);
  // Replaces the first character of every album folder with prmDrive.
  bool saveDataDriveChang(const QString& prmDrive);
  bool GetData(const QString& prmId);
  bool GetDataName(const QString& prmName);
  // Deletes the album row (not its songs).
  bool DelData(const QString& prmId);
  // True when no album has the identifier.
  bool chkID(const QString& prmId);

  // The next album identifier: "0001" for an empty counter, else the counter
  // plus one ("####0000"); "" on failure.
  QString GetRunAlbum();
  // Stores the last album identifier handed out; always "".
  QString SaveRunAlbum(const QString& prmS);

  // The identifier a new album gets: the counter plus one, past every
  // identifier an album already has (a counter left behind by an older
  // program never names an existing album); "" on failure.
  QString GetFreeAlbumId();
  // Adds the fields as a new album: the free identifier, the insert and the
  // counter are written in one transaction, so a failure leaves neither the
  // row nor the counter. Sets id to the identifier used; Added or Failed
  // (logged).
  SaveOutcome saveNew();

  // Fills the list with one AlbumListRow per album whose identifier (Id), name
  // (Name) or genre (Genre) begins with the text; "%" and "_" in the text act
  // as wildcards. Any other mode leaves the list empty.
  void FindGetData(const QString& prmId, platform::widgets::ListGrid& prmGrd, int prmFind);

  // The cells of one album list row: n; name; folder; ; ; id.
  static QStringList AlbumListRow(int n, const QVariant& nameAlbum, const QVariant& pathFile, const QVariant& id);
};

}  // namespace library
