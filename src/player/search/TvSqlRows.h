#pragma once
// One statement read straight from SQLite, its cells as UTF-8 views, for
// reads of many rows (the song list's 200,000 without a QVariant per cell).
// A failed step throws platform::BasicError as the connection's queries do.
#include <QString>
#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace player {

class TvSqlRows {
 public:
  TvSqlRows(sqlite3* db, const QString& sql);
  ~TvSqlRows();
  TvSqlRows(const TvSqlRows&) = delete;
  TvSqlRows& operator=(const TvSqlRows&) = delete;

  bool Next();
  bool IsNull(int c) const;
  std::string_view Utf8(int c) const;
  std::int64_t Int64(int c) const;
  QString Text(int c) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace player
