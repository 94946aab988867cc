#pragma once
// Tells what kind of file the user chose as the old database, before anything
// is copied: an older-format song database (the only kind the upgrade takes),
// one already in the current format, an Access/Jet file, a damaged file, or
// anything else. The song tables are judged by the schema tool of core.
#include <QString>

namespace upgrade {

enum class SourceFormat {
  OlderFormat,      // a song database whose table song lacks TimeStart and TimeStop
  CurrentFormat,    // table song already has both columns
  AccessJet,        // "Standard Jet DB" / "Standard ACE DB" at offset 4
  Damaged,          // an SQLite file that cannot be read whole (SQLite finds it corrupt, its
                    // quick check finds pages that do not read): cut short, a page of other
                    // bytes, an empty file
  NotSongDatabase,  // no SQLite database, or one without the song tables; a missing file too
};

SourceFormat CheckSource(const QString& path);

// True when the file starts with the header of an Access (Jet or ACE) database.
bool IsAccessJetFile(const QString& path);

}  // namespace upgrade
