#pragma once
// Small helpers that the data operations and many screens share: the SQL text
// literal SQ, the null guards for fields read from the song database, the song
// and album folder look-ups, the folder test chkPath, the time text genTime,
// the key filter ChkKeyNumber and the file copy CopyFileData. Where the player
// and the manager differ, the helper asks core::CurrentFlavour(). Each helper
// logs its own failure under "modMain" and returns its failure value.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace modMain {

// The SQL text literal "'" + text + "' ". Player: drops the characters
// : ' ; / * # ! & ^ and writes the cleaned text back into `text`; manager:
// trims, leaving `text` as it was. Statements never splice it: every value is
// bound as a parameter. It remains for the places that show the cleaned text.
QString SQ(QString& text);
QString SQ(const QString& text);  // the same without writing back

// The LIKE pattern of the find modes, to be bound as a parameter: mode 1
// text + "%" (begins with), mode 2 "%" + text + "%" (contains), mode 3
// "%" + text (ends with); any other mode "". The text is neither trimmed nor
// escaped: apostrophes are kept (the value is bound, so "Don't" is found), and
// "%" or "_" typed by the user act as wildcards.
QString SL(const QString& text, int mode);

// "-" when the value is null or blank; else its text (player: as it is,
// manager: trimmed).
QString ChkNull(const QVariant& value);
// The current date and time when null; else the value as a date. A value
// that is no date is logged and gives the date value 0 (1899-12-30).
QDateTime ChkNullDate(const QVariant& value);
// 0 when null; else the number. Player: rounded to an Integer (an overflow is
// logged and gives 0); manager: unrounded.
double ChkNullNumber(const QVariant& value);

// The folder with a trailing "/", trimmed, when such a folder exists; else "".
QString chkPath(const QString& path);

// The time from a to b (milliseconds) as "m:ss", minutes counting past 59;
// a negative span shows "0:00".
QString genTime(qint64 a, qint64 b);

// -1 (reject) for a typed character above code 26 that is none of "0123456789.", else 0.
int ChkKeyNumber(int keyAscii);

// Copies source over target; returns the target path, or "False" after a failure.
QString CopyFileData(const QString& source, const QString& target);

// Song file keys: a file name inside an album folder (its last path part holds
// a "."), or a song id. GetDataPath gives the album folder of the song (with a
// trailing "/") or ""; pathFileSong gives GetDataPath(key) + key, so a key
// that is not found comes back unchanged.
QString GetDataPath(const QString& key);
QString pathFileSong(const QString& key);
// The folder (with a trailing "/") of the album with this id, or "".
QString GetDataPathAlbum(const QString& albumId);

}  // namespace modMain
