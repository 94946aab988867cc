#pragma once
// Read-modify-write of a small settings file that several programs share.
// The update runs under an exclusive flock on the file; the new content goes
// to a temporary file beside it, which then replaces the file in one rename,
// so a reader never sees half a file and a crash never leaves one. The file
// keeps its mode (and owner). A file whose owner-write bit is off is
// read-only: the update fails without touching it.
#include <QByteArray>
#include <QString>
#include <functional>

namespace platform {

struct AtomicUpdateResult {
  bool ok = false;
  long errorNumber = 0;  // classic run-time number when !ok (70, 76, 75, 61)
};

// Reads the whole file ("" when missing); false when it exists but cannot be read.
bool ReadWholeFile(const QString& path, QByteArray* content);

// Calls `edit` with the current content (empty for a new file); when it returns
// true, the edited content replaces the file. `createMode` is the mode of a
// file created here (before the umask).
AtomicUpdateResult AtomicUpdate(const QString& path, const std::function<bool(QByteArray&)>& edit,
                                unsigned createMode = 0666);

}  // namespace platform
