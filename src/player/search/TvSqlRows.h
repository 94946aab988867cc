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

  // Binds parameter `index` (from 1), before the first Next or after Reset.
  void Bind(int index, std::int64_t value);
  // A value of SQLite's type `type` (SQLITE_NULL...): the bytes of a text or
  // blob, copied, or the number.
  void Bind(int index, int type, std::string_view bytes, double number);
  bool Next();
  // Ends the statement (and the read transaction it began); bindings stay.
  void Reset();
  bool IsNull(int c) const;
  std::string_view Utf8(int c) const;
  std::int64_t Int64(int c) const;
  double Double(int c) const;
  int Type(int c) const;  // SQLITE_NULL, SQLITE_INTEGER...
  std::string_view Bytes(int c) const;  // a blob's bytes, or the text's
  QString Text(int c) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace player
