#pragma once
// The plain-bytes form of the THAI collation's order: two texts' keys,
// compared byte by byte (as SQLite compares blobs), order them exactly as
// the THAI collation does, ties included. A column of these keys gives an
// index every SQLite tool can read and check, in Thai dictionary order.
#include <QByteArray>
#include <QStringView>
#include <vector>

namespace platform::db {

QByteArray ThaiSortKey(QStringView text);

// The keys of many texts given in UTF-8, the work shared among the machine's
// cores (each thread with a collator of its own; on the calling thread alone
// when no thread can be started): keys[i] is ThaiSortKey() of texts[i].
std::vector<QByteArray> ThaiSortKeysOfUtf8(const std::vector<QByteArray>& texts);

}  // namespace platform::db
