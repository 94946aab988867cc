#pragma once
// Another library of the same shape put over the library as `cp` writes it
// (its inode kept, written in place): a copy of the library changed by a
// statement of the stock sqlite3 shell, its SQLite change counter set back
// to the library's, so that its size and counter are the library's while a
// song reads otherwise. Uses neither SQLite nor the file layer in this
// process, so it may run inside a step of either.
#include <QString>

namespace tunora::test {

// `work` is where the copy is made. "" when done, else what went wrong.
QString PutSameCounterCopyOver(const QString& library, const QString& sql, const QString& work);

}  // namespace tunora::test
