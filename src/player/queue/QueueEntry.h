#pragma once
// One row of the song queue (the rows of frmPlayList.grdplaylist), kept as a
// list of cells counted from 1:
//   1 sequence number, 2 display text,
//   3 file key: a song's file name inside its album folder, a full path, or "open",
//   4 the song id, or the full path of an "open" row,
//   5 start mark in ms, 6 stop mark in ms (5 and 6 may be missing).
// A cell the row lacks reads as "". Cells are joined with ";" only where a
// text format needs it (playlist files).
#include <QString>
#include <QStringList>

namespace player {

inline const QString kOpenFileKey = QStringLiteral("open");

struct QueueEntry {
  QStringList cells;

  QueueEntry() = default;
  explicit QueueEntry(QStringList c) : cells(std::move(c)) {}

  QString cell(int column) const;  // column from 1, "" when missing
  void setCell(int column, const QString& text);
  QString fileKey() const { return cell(3); }
  bool isOpenFile() const { return cell(3) == kOpenFileKey; }

  // The row of a file opened directly: number;base name;open;path;0;0.
  static QueueEntry OpenedFile(int number, const QString& path);
};

// The file a queue row plays, as a full path ("" for an empty file key):
//   - an "open" row: the path in cell 4;
//   - cell 4 holding a known song id: that song's album folder + its file name,
//     so another album's file of the same name never plays in its place;
//   - otherwise the file key, looked up as a song's file name (pathFileSong):
//     full paths and unknown names come back unchanged.
QString QueueFilePath(const QString& fileKey, const QString& idOrPath);
inline QString QueueFilePath(const QueueEntry& entry) { return QueueFilePath(entry.cell(3), entry.cell(4)); }

// The queue-length text of the count labels: ": :  n : :", or ": :  0  : :".
QString QueueCountText(int rows);

// A started file whose name ends in jpg, gif or bmp (either case) counts no play.
bool IsPictureFile(const QString& path);

}  // namespace player
