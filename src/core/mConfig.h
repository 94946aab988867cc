#pragma once
// The settings file config.ini of the program folder, the typed getters of the
// display settings, and the error log log.txt.
#include <QString>

namespace mConfig {

// Value of a key of config.ini, "" when missing; at most 255 characters.
QString read_ini(const QString& section, const QString& key);
// Stores a value; true when it is in the file exactly as given. A failed
// write is logged ("mConfig", "write_ini").
bool write_ini(const QString& section, const QString& key, const QString& value);

// One error log entry in log.txt:
//   [dd-mm-yyyy]
//   - hh:mm:ss  object.procedure=text
// (the manager flavour also shows a critical box). The clock is read once; a
// failure while logging is dropped.
void msgErrLog(const QString& object, const QString& procedure, const QString& text);

}  // namespace mConfig
