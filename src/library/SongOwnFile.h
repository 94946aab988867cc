#pragma once
// The one file a song may delete: its album's folder joined with its plain
// file name. A name that holds a path, "." or "..", a blank or "-" name, an
// album without a folder (or whose folder is gone or the root) names no file,
// so a delete never reaches a file outside the album's own folder, nor a file
// of the same name in the working folder.
#include <QString>

namespace library {

// A file name that stays inside the folder it is joined to.
bool IsPlainFileName(const QString& name);

// The song's own file ("" when it has none as above); whether the file exists
// is the caller's test. Raises on a database failure.
QString SongOwnFile(const QString& songId);

}  // namespace library
