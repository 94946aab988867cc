/*
 * Provides the plain baselines the benchmarks compare against: a statement stepped straight
 * through the SQLite C API, a folder read with opendir/readdir, and a batch of song inserts that
 * stat each file. Each function stands alone on the handle or folder it is given and returns a
 * count, with -1 where RunBareStatement or ListFolderBare could not do their work.
 */
#include "library/generator/BareReferences.h"

#include <QFile>
#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace bench::library {

int RunBareStatement(sqlite3* db, const QString& sql, const QStringList& params) {
  sqlite3_stmt* statement = nullptr;
  const QByteArray text = sql.toUtf8();
  // A statement that does not prepare returns -1 before anything is bound. Parameters bind in
  // order to ?1, ?2 and so on, and SQLITE_TRANSIENT makes SQLite copy each value before the
  // QByteArray goes.
  if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) return -1;
  for (int i = 0; i < params.size(); ++i) {
    const QByteArray value = params[i].toUtf8();
    sqlite3_bind_text(statement, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
  }
  int rows = 0;
  const int columns = sqlite3_column_count(statement);
  // Text is fetched from every column of every row; the byte total ties the result to that
  // reading.
  std::size_t bytes = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_text(statement, c)) bytes += std::size_t(sqlite3_column_bytes(statement, c));
    }
  }
  sqlite3_finalize(statement);
  // Rows whose columns all read as NULL give -1, e.g. 3 such rows → -1. A statement yielding no
  // rows, such as an UPDATE, gives 0. A step that fails ends the loop as the last row would.
  return bytes > 0 || rows == 0 ? rows : -1;
}

int ListFolderBare(const QString& folder) {
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return -1;
  int names = 0;
  while (::readdir(dir)) ++names;
  ::closedir(dir);
  // readdir also returns "." and "..", so an empty folder gives 0.
  return names - 2;  // "." and ".."
}

int InsertFilesBare(sqlite3* db, const QString& folder, const QStringList& names, const QString& albumId) {
  // All inserts go into one transaction, opened with the write lock taken at once and committed
  // after the last file.
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote, TimeStart, "
                     "TimeStop) VALUES (?1, ?2, ?3, ?4, ?5, '-', ?3, 0, '-', '-')",
                     -1, &insert, nullptr);
  int written = 0;
  for (int i = 0; i < names.size(); ++i) {
    struct stat info;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + names[i]);
    // A name that cannot be stat-ed is skipped, but ids still follow each name's position in the
    // list. With albumId "0001", names[0] becomes "00010001" even if names[1] is skipped.
    if (::stat(path.constData(), &info) != 0) continue;
    const QByteArray id = (albumId + QString::number(i + 1).rightJustified(4, QLatin1Char('0'))).toUtf8();
    const QByteArray album = albumId.toUtf8();
    const QByteArray name = names[i].toUtf8();
    // Size in megabytes with two decimals: 5,242,880 bytes gives "5.00".
    const QByteArray size = QByteArray::number(double(info.st_size) / 1048576.0, 'f', 2);
    sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, album.constData(), int(album.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, size.constData(), int(size.size()), SQLITE_TRANSIENT);
    // Only inserts that finish are counted; the statement is reset either way, so the loop goes on
    // after a failed row.
    if (sqlite3_step(insert) == SQLITE_DONE) ++written;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return written;
}

}  // namespace bench::library
