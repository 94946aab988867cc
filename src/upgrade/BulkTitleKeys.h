#pragma once
// Every song's title key (song.nameSortKey, what thai_sort_key() makes of
// the title) written into the upgraded copy at once: the titles are read in
// one pass, their keys made on several cores, and written back in one pass
// over the table. Runs inside the caller's transaction, before the indexes
// over the key are built.
#include <QString>

struct sqlite3;

namespace upgrade {

class BulkTitleKeys {
 public:
  // Fills the key of every row of table song; false, with SQLite's reason in
  // error, when a statement fails.
  static bool Fill(sqlite3* db, QString* error);
};

}  // namespace upgrade
