#pragma once
// The functions and collations every connection gets:
//   val(x)   the numeric reading of a text (leading number, 0 when none);
//            whole numbers come back as integers, so val('5') LIKE '5%'.
//   THAI     a collation for ORDER BY that sorts Thai as a dictionary does
//            (leading vowels do not decide the order).
//   thai_sort_key(x)  the blob that sorts as x sorts under THAI
//            (ThaiSortKey.h); an empty blob for NULL.
struct sqlite3;

namespace platform::db {

// Returns SQLite's result code.
int RegisterSqlFunctions(sqlite3* db);

}  // namespace platform::db
