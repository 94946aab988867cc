#include "upgrade/BulkTitleKeys.h"

#include <QByteArray>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

#include "platform/db/ThaiSortKey.h"

namespace upgrade {
namespace {

// The titles of the song table in rowid order, and their keys once made.
struct Titles {
  std::vector<sqlite3_int64> rowids;
  std::vector<QByteArray> texts;  // UTF-8
  std::vector<bool> isNull;
  std::vector<QByteArray> keys;
};

bool Fail(sqlite3* db, QString* error) {
  if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
  return false;
}

bool ReadTitles(sqlite3* db, Titles& titles, QString* error) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT rowid, name FROM song ORDER BY rowid", -1, &statement, nullptr) != SQLITE_OK)
    return Fail(db, error);
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    titles.rowids.push_back(sqlite3_column_int64(statement, 0));
    const bool null = sqlite3_column_type(statement, 1) == SQLITE_NULL;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    titles.isNull.push_back(null);
    titles.texts.emplace_back(null ? QByteArray() : QByteArray(text, sqlite3_column_bytes(statement, 1)));
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE || Fail(db, error);
}

// title_key_of(rowid, name): the key made for that row, as thai_sort_key(name)
// gives it (an empty blob for a missing title). A row the read did not see
// (none can appear within the transaction) gets its key made here.
void TitleKeyOf(sqlite3_context* context, int, sqlite3_value** argv) {
  const auto* titles = static_cast<const Titles*>(sqlite3_user_data(context));
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_zeroblob(context, 0);
    return;
  }
  const sqlite3_int64 rowid = sqlite3_value_int64(argv[0]);
  const auto at = std::lower_bound(titles->rowids.begin(), titles->rowids.end(), rowid);
  if (at != titles->rowids.end() && *at == rowid) {
    const QByteArray& key = titles->keys[std::size_t(at - titles->rowids.begin())];
    sqlite3_result_blob64(context, key.constData(), sqlite3_uint64(key.size()), SQLITE_STATIC);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  const QByteArray key = platform::db::ThaiSortKey(QString::fromUtf8(text, sqlite3_value_bytes(argv[1])));
  sqlite3_result_blob64(context, key.constData(), sqlite3_uint64(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool BulkTitleKeys::Fill(sqlite3* db, QString* error) {
  Titles titles;
  if (!ReadTitles(db, titles, error)) return false;
  titles.keys = platform::db::ThaiSortKeysOfUtf8(titles.texts);
  titles.texts.clear();
  titles.texts.shrink_to_fit();
  if (sqlite3_create_function_v2(db, "title_key_of", 2, SQLITE_UTF8, &titles, TitleKeyOf, nullptr, nullptr,
                                 nullptr) != SQLITE_OK)
    return Fail(db, error);
  const int rc = sqlite3_exec(db, "UPDATE song SET nameSortKey = title_key_of(rowid, name)", nullptr, nullptr, nullptr);
  // The function points at this call's titles: it goes with them.
  sqlite3_create_function_v2(db, "title_key_of", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || Fail(db, error);
}

}  // namespace upgrade
