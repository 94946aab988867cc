#pragma once
// The plain-bytes form of the THAI collation's order: two texts' keys,
// compared byte by byte (as SQLite compares blobs), order them exactly as
// the THAI collation does, ties included. A column of these keys gives an
// index every SQLite tool can read and check, in Thai dictionary order.
#include <QByteArray>
#include <QStringView>

namespace platform::db {

QByteArray ThaiSortKey(QStringView text);

}  // namespace platform::db
