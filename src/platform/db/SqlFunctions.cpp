/*
 * Adds the SQL function val, the function thai_sort_key and the THAI collation to one SQLite
 * connection.
 */
#include "platform/db/SqlFunctions.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <cmath>
#include <sqlite3.h>

#include "platform/basic/Basic.h"
#include "platform/db/ThaiSortKey.h"

namespace platform::db {
namespace {

void ResultNumber(sqlite3_context* context, double value) {
  // Whole numbers as integers: "5" and not "5.0" when compared as text.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(value));
  else
    sqlite3_result_double(context, value);
}

void ValFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1) {
    sqlite3_result_error(context, "val() takes one argument", -1);
    return;
  }
  sqlite3_value* arg = argv[0];
  switch (sqlite3_value_type(arg)) {
    case SQLITE_NULL: sqlite3_result_null(context); return;
    case SQLITE_INTEGER: sqlite3_result_int64(context, sqlite3_value_int64(arg)); return;
    case SQLITE_FLOAT: ResultNumber(context, sqlite3_value_double(arg)); return;
    // Text and blobs fall through and are read as UTF-8 text.
    default: break;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arg));
  const int bytes = sqlite3_value_bytes(arg);
  ResultNumber(context, platform::basic::Val(QString::fromUtf8(text, bytes)));
}

int ThaiCompare(void* collator, int leftBytes, const void* left, int rightBytes, const void* right) {
  const QString a = QString::fromUtf8(static_cast<const char*>(left), leftBytes);
  const QString b = QString::fromUtf8(static_cast<const char*>(right), rightBytes);
  const int order = static_cast<QCollator*>(collator)->compare(a, b);
  if (order != 0) return order;
  // Texts the collator calls equal still need a stable order.
  return a < b ? -1 : (b < a ? 1 : 0);
}

void ThaiSortKeyFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1) {
    sqlite3_result_error(context, "thai_sort_key() takes one argument", -1);
    return;
  }
  // NULL first, as ORDER BY puts it.
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    // An empty blob is shorter than any key made from text, so NULL sorts first.
    sqlite3_result_zeroblob(context, 0);
    return;
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const QByteArray key = ThaiSortKey(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
  // SQLITE_TRANSIENT makes SQLite copy the key before the QByteArray goes away.
  sqlite3_result_blob64(context, key.constData(), sqlite3_uint64(key.size()), SQLITE_TRANSIENT);
}

void DeleteCollator(void* collator) { delete static_cast<QCollator*>(collator); }

}  // namespace

int RegisterSqlFunctions(sqlite3* db) {
  int rc = sqlite3_create_function_v2(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, ValFunction,
                                      nullptr, nullptr, nullptr);
  // If one registration fails, the rest are not tried and its code is returned.
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_create_function_v2(db, "thai_sort_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                  ThaiSortKeyFunction, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  auto* collator = new QCollator(QLocale(QLocale::Thai, QLocale::Thailand));
  collator->setCaseSensitivity(Qt::CaseInsensitive);
  collator->setNumericMode(false);
  // From here on SQLite holds the collator and frees it through DeleteCollator.
  return sqlite3_create_collation_v2(db, "THAI", SQLITE_UTF8, collator, ThaiCompare, DeleteCollator);
}

}  // namespace platform::db
