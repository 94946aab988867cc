/*
 * Converts rows in both directions between the queue and the search grid's eight-cell rows, and
 * finds the file a grid row stands for. FromQueue and FromResult fill the grid, while ToQueue and
 * FilePath read a grid row back by 1-based cell number.
 */
#include "player/search/SearchQueueRows.h"

#include "platform/fso/Fso.h"

namespace player::SearchQueueRows {

QStringList FromQueue(const QueueEntry& entry, int index) {
  const QString number = QString::number(index + 1);
  // An open-file row repeats cell 2 as both head and text and takes kOpenFileKey as its key. Cell
  // 8 keeps the 0-based index while cell 1 shows index + 1.
  if (entry.isOpenFile())
    return {number, entry.cell(2), entry.cell(2), kOpenFileKey, entry.cell(4), entry.cell(5), entry.cell(6),
            QString::number(index)};
  // The head: the file's name without its extension, in capitals (a key too
  // short to cut is shown as it is).
  const QString name = platform::FileSystem::GetFileName(entry.fileKey());
  // The last four characters are cut whatever they are. For example, "abc.mp3" becomes "ABC", and
  // "ab" stays "AB".
  const QString head = name.size() > 4 ? name.left(name.size() - 4).toUpper() : name.toUpper();
  return {number, head, entry.cell(2), entry.fileKey(), entry.cell(4), entry.cell(5), entry.cell(6),
          QString::number(index)};
}

QStringList FromResult(const SongPrefixSearch::Row& r, int number) {
  return {QString::number(number), r.title, r.artist, r.fileName, r.id, QString(), QString(), QString()};
}

QueueEntry ToQueue(const QStringList& gridRow, int k) {
  // Cells count from 1, and a cell past the row's end reads as empty.
  auto cell = [&](int c) { return c <= gridRow.size() ? gridRow.at(c - 1) : QString(); };
  QueueEntry e({QString::number(k), cell(3), cell(4), cell(5)});
  // The marks are written only when either is set, so a row without marks keeps four cells.
  if (!cell(6).isEmpty() || !cell(7).isEmpty()) {
    e.setCell(5, cell(6));
    e.setCell(6, cell(7));
  }
  return e;
}

QString FilePath(const QStringList& gridRow) {
  auto cell = [&](int c) { return c <= gridRow.size() ? gridRow.at(c - 1) : QString(); };
  return QueueFilePath(cell(4), cell(5));
}

}  // namespace player::SearchQueueRows
