#pragma once
// The one file a song may delete: its album's folder joined with its plain
// file name. A name that holds a path, "." or "..", a blank or "-" name, an
// album without a folder (or whose folder is gone or the root) names no file,
// so a delete never reaches a file outside the album's own folder, nor a file
// of the same name in the working folder. A file that another song row still
// leads to stays when a song is deleted (FilesNoSongNames).
#include <QString>
#include <QStringList>

namespace library {

// A file name that stays inside the folder it is joined to.
bool IsPlainFileName(const QString& name);

// The song's own file ("" when it has none as above); whether the file exists
// is the caller's test. Raises on a database failure.
QString SongOwnFile(const QString& songId);

// Of the given song files (full paths), those that no song row leads to
// (FilesStillNamed: the same folder under another spelling, the name in other
// letters, a symbolic link under any name). Asked once the deleted rows are
// gone, so that a file two rows share goes only with the last of them.
// Raises on a database failure.
QStringList FilesNoSongNames(const QStringList& files);

}  // namespace library
