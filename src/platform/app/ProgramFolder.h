#pragma once
// The program folder that all three programs share: config.ini, log.txt,
// karaoke.mdb, song/, Picture/, soundFX/, rpt/ live there.
//   TUNORA_HOME when set; else the executable's folder when writable;
//   else $XDG_DATA_HOME/tunora (created on demand).
// Returned without a trailing separator, like App.Path.
#include <QString>

namespace platform {

QString ProgramFolder();

// Tests and tools may pin the folder; an empty text returns to the rule above.
void SetProgramFolderOverride(const QString& folder);

}  // namespace platform
