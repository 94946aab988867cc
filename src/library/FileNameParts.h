#pragma once
// Makes text from the library (titles, artists, typed names) safe as one part
// of a file name: path separators, control characters and the characters FAT
// and exFAT refuse (\ / : * ? " < > |) become "_", no ".." survives, and the
// ends are trimmed. The bulk renaming and the export build their target names
// with it, so no target ever leaves its folder.
#include <QString>

namespace library {

QString CleanFileNamePart(QString text);

// Drops characters from the end (never half of a surrogate pair) until the
// UTF-8 form of the text fits in maxBytes.
QString FitFileNameBytes(QString text, int maxBytes);

}  // namespace library
