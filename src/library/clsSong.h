#pragma once
// One song of the library and every operation on the tables song and runsong:
// adding and editing songs, play counts, loading, the one-line description,
// deletes, identifier and duplicate checks, run numbers (clsSong.cpp); the
// song lists and library totals (clsSongLists.cpp); the bulk renaming of song
// files (clsSongRename.cpp).
//
// Each operation runs its statements with bound values on the shared
// connection; a failure is logged under "clsSong" and the operation returns
// its failure value. Where the player and the manager differ, the operation
// asks core::CurrentFlavour().
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QWidget;

namespace core {
class BusyLoop;
}
namespace platform {
class FolderFileIndex;
}
namespace platform::widgets {
class ListGrid;
}

namespace library {

// The columns the find dialog searches, in the order of its field buttons.
enum class SongField { Id = 0, Name = 1, Artist = 2, Album = 3, Size = 4 };
// How the typed text is matched; "%" and "_" typed by the user stay wildcards.
enum class MatchMode { StartsWith = 1, Contains = 2, EndsWith = 3 };

class clsSong {
 public:
  QString id;
  QString Name;
  QString sizeFile;
  QString pathFile;
  QString pathFileTo;
  QString IdAlbum;
  QString nameSong;
  QString TimeStart;
  QString TimeStop;

  // --- records ---------------------------------------------------------
  // Adds the song (play count 0) or updates it. A song of another album is
  // never overwritten and an empty identifier stores nothing: both fail.
  // The player's form takes no marks and stores trimmed, unguarded texts.
  bool saveDataAll(const QString& prmId, const QString& prmIdAlbum, const QString& prmName,
                   const QString& prmNameSong, const QString& prmsizeFile, const QString& prmMemmo,
                   const QString& prmpathFileTo, const QString& prmTimeStart = {}, const QString& prmTimeStop = {});
  // As saveDataAll for an identifier the caller has just found free (a run
  // number GetRunSongAfter handed out in the same transaction): the insert
  // alone, without the look-up for a song to update.
  bool saveNewSong(const QString& prmId, const QString& prmIdAlbum, const QString& prmName,
                   const QString& prmNameSong, const QString& prmsizeFile, const QString& prmMemmo,
                   const QString& prmpathFileTo, const QString& prmTimeStart = {}, const QString& prmTimeStop = {});
  // Adds or updates the song from the fields (no memo, no marks).
  bool saveData(const QString& prmId);
  // Sets title and artist, and each mark whose trimmed text is not empty.
  bool saveDataF(const QString& prmId, const QString& prmName, const QString& prmNameSong,
                 const QString& prmTimeStart, const QString& prmTimeStop);
  // One more play: handed to the play-count writer, which writes the counts
  // in the order played, each as soon as the library's lock is free
  // (PlayCountQueue.h); the caller never waits on the library. True once
  // handed on; a failure of the write itself is logged by the writer.
  bool saveDataVote(const QString& prmId);
  bool GetData(const QString& prmId);
  // Clears the play count of one song; returns prmId, "" on failure.
  QString CleanDataHotVote(const QString& prmS);
  // Clears the play count of one song, or of every played song when blank.
  bool ClsVote(const QString& prmId);
  bool DelData(const QString& prmId);
  bool DelDataAll(const QString& prmAlbum);
  bool DelDataRunSong(const QString& prmId);
  // True when no song has the identifier.
  bool chkID(const QString& prmId);
  // "เพลง:title /  ศิลปิน :artist /  อัลบั้ม :album /  ค่าย :label /  ประเภท :genre".
  QString getInfoSong(const QString& prmId);
  // The album's next run number ("0001" first, stored at once); "" on failure
  // or when the album already holds 9999 numbered songs.
  QString GetRunSong(const QString& prmS);
  QString SaveRunsong(const QString& prmS, const QString& prmRun);
  // The pieces of both, for a caller that keeps the album's counter itself
  // while its transaction holds the write lock (an import numbering many
  // files stores the counter once, before it commits):
  // the stored counter, no value when the album has none yet (raises);
  static std::optional<QVariant> ReadRunCounter(const QString& prmS);
  // the run number after the counter, as GetRunSong hands it out but not
  // stored; "" on failure or past 9999 (logged as GetRunSong);
  QString GetRunSongAfter(const QString& prmS, const std::optional<QVariant>& counter);
  // the counter stored as SaveRunsong stores it (raises).
  static void StoreRunCounter(const QString& prmS, const QString& prmRun);
  // The duplicate text of a song with this title and artist, "" when none.
  QString ReplaceSong(const QString& prmS, const QString& prmSArtis = {});

  // --- lists and totals ------------------------------------------------
  // The album's songs; each file is looked up in `folderFiles` when given (a
  // caller that also totals the folder reads it once), else in a listing of its own.
  bool GetDataGrd(const QString& prmAlbum, platform::widgets::ListGrid& prmGrd,
                  platform::FolderFileIndex* folderFiles = nullptr);
  QString FindDataGrd(SongField field, const QString& text, MatchMode mode, platform::widgets::ListGrid& prmGrd);
  // prmS: " DESC " lists played songs, most played first; anything else lists
  // every song in the given order.
  QString FindDataHotVote(const QString& prmS, platform::widgets::ListGrid& prmGrd);
  QString FindDataBadFile(platform::widgets::ListGrid& prmGrd);
  bool GetDataHitMusic(platform::widgets::ListGrid& prmGrd);
  bool FindDataToCbo(const QString& prmS, SongField prmF, bool prmLike, platform::widgets::ListGrid& prmGrd);
  QString GetDataCount();
  QString GetDataSizeAll();
  QString GetDataSizeAlbum(const QString& prmS);

  // --- bulk renaming ---------------------------------------------------
  // Renames every song file to "artist-title.ext", showing frmReplaceFileName
  // over owner; false when the library has no song. With the owner's busy
  // loop, a close of the owner ends the run after the song it is renaming,
  // and the closing message says how far it went.
  bool setReplaceFile(QWidget* owner = nullptr, core::BusyLoop* busy = nullptr);
  bool saveDataPathFile(const QString& prmId, const QString& prmPath);
};

}  // namespace library
