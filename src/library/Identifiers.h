#pragma once
// Album identifiers, run numbers and song identifiers.
//
// An album identifier and a run number are numbers written with at least four
// digits ("0001", "0012", "10000"). A song identifier is the album's number
// without its leading zeros followed by the four-digit run number, so album
// "0012" with run "0005" gives "120005". Because the run part always has four
// digits, an album holds at most 9999 numbered songs: past that the song
// identifier would be ambiguous, and the allocation refuses it.
#include <QString>

namespace library {

inline constexpr qint32 kMaxRunNumber = 9999;

// n in the "####0000" form.
QString FormatIdentifier(qint64 number);

// The number after the stored counter value ("0012" -> "0013", "9999" -> "10000").
// A missing or non-numeric value raises Type mismatch (13).
QString NextIdentifier(const QVariant& stored);

// The song identifier of a run in an album: "0012" + "0005" -> "120005".
// Raises an error with a clear text when the album identifier is no number or
// the run is not a number from 1 to 9999 in four digits.
QString ComposeSongId(const QString& albumId, const QString& run);

}  // namespace library
