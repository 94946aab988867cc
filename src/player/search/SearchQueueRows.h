#pragma once
// The list search's editable copy of the queue (grdMusic). A grid row has the
// five visible cells
//   1 number, 2 head or title, 3 display text or artist, 4 file key, 5 id or path
// and three hidden ones that carry what the queue row had: 6 start mark,
// 7 stop mark, 8 the queue row it came from ("" for a row added from the
// results). Writing the grid back keeps the marks.
#include <QString>
#include <QStringList>
#include <QVector>

#include "player/queue/QueueEntry.h"
#include "player/search/SongPrefixSearch.h"

namespace player::SearchQueueRows {

// Grid row for queue row `index` (0-based).
QStringList FromQueue(const QueueEntry& entry, int index);
// Grid row for a search result, numbered `number`.
QStringList FromResult(const SongPrefixSearch::Row& result, int number);
// The queue row written back for a grid row: k;display;file key;id[;start;stop].
QueueEntry ToQueue(const QStringList& gridRow, int k);
// The file a grid row plays now: "open" rows their path, library rows their
// song's file by id, a full path as it is.
QString FilePath(const QStringList& gridRow);

}  // namespace player::SearchQueueRows
