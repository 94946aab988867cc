#pragma once
// Playlist files: the song queue kept on disk, one text line per queue row,
// each ended by CR LF, five fields joined by ";":
//   song row:     display text;file key;song id;start mark;stop mark
//   opened file:  display text;full path;open;start mark;stop mark
// Every field is the trimmed cell; a ";" inside it is written as "," and a
// line break as a blank, so each line reads back as the same five fields.
// The file is in code page 874; when some text of the queue has no character
// there (it would be saved as "?" and the song lost), the whole file is UTF-8
// behind a byte-order mark instead. The reader takes either, and UTF-8
// without the mark when the bytes are no code page 874 text; bytes that
// neither defines (binary junk) are no playlist.
//
// Reading does not parse: each line comes back as it stands, and the queue
// panel appends it as a row (frmPlayList::LoadFile).
//
// Stateless: the queue panel makes one for each save.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::widgets {
class ListGrid;
}

namespace player {

class clsList {
 public:
  // Writes every row of the queue list to path. The bytes go to a temporary
  // file that replaces the old one only once complete, so a failure leaves
  // the old file as it was. Raises BasicError (70 read-only, 76 no such
  // folder, 61 the write failed).
  void saveData(const platform::widgets::ListGrid& list, const QString& path);

  // The line a queue row (cells counted from 1) is saved as, without CR LF.
  static QString PlaylistLine(const QStringList& cells);
  // The whole file for these queue rows.
  static QByteArray PlaylistBytes(const QList<QStringList>& rows);

  // The lines of a playlist file, as they stand; a final line break adds no
  // line, an empty file gives none. std::nullopt for a file that is not text
  // (it holds NUL bytes, or bytes neither code page 874 nor UTF-8 defines).
  // Raises BasicError when the file cannot be read
  // (53 missing, 70 unreadable).
  static std::optional<QStringList> ReadLines(const QString& path);
  // The same for bytes already read.
  static std::optional<QStringList> DecodeLines(const QByteArray& bytes);
};

}  // namespace player
