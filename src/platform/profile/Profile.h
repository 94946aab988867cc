#pragma once
// Private-profile files (config.ini, log.txt) with the semantics of the
// Windows functions the programs were written against:
//  - sections and keys match without regard to case;
//  - a read returns at most 255 characters, the default when the file,
//    section or key is missing;
//  - a write replaces the value in place, appends a new key at the end of its
//    section and a new section at the end of the file, creates the file;
//  - lines end in CRLF, bytes are code page 874 (characters it lacks become "?");
//    a read takes LF, CR LF, CR CR LF and a lone CR as line ends, CR and
//    Ctrl-Z around a value as blanks; a file that starts with a UTF-8 or
//    UTF-16 byte-order mark is read in that encoding and written back in it;
//  - of two sections with one name only the first is read and written;
//  - a file whose owner-write bit is off is read-only: writes fail;
//  - writes happen under an flock on the file, so two programs may write one
//    file; the file keeps its mode.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform::profile {

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& file);

enum class WriteResult {
  Stored,       // the value is in the file exactly as given
  StoredLossy,  // stored, but it reads back different: characters code page 874
                // lacks became "?", a line break a blank, or blanks around the
                // value or matching quotes will be taken off
  Failed        // nothing was written (read-only, no folder, I/O error)
};
WriteResult WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                      const QString& file);
// The same; on Failed, *errorNumber tells why in the classic numbers
// (70 read-only, 76 no such folder, 61 disk full, 75 other I/O).
// Line breaks inside a name or value are stored as blanks (StoredLossy).
WriteResult WritePrivateProfileString(const QString& section, const QString& key, const QString& value,
                                      const QString& file, long* errorNumber);
// Removes a key (the Windows call with a null value); false when nothing could be written.
bool DeletePrivateProfileKey(const QString& section, const QString& key, const QString& file);

QStringList GetSectionNames(const QString& file);
QStringList GetKeyNames(const QString& section, const QString& file);

}  // namespace platform::profile

namespace platform::cp874 {
// Code page 874 (Windows Thai) through glibc iconv.
QByteArray Encode(const QString& text, bool* lossless = nullptr);
QString Decode(const QByteArray& bytes);
// True when every byte is a character of the code page (none decodes to U+FFFD).
bool Defines(const QByteArray& bytes);
}  // namespace platform::cp874
