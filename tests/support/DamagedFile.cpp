/*
 * Puts a SQLite song library into one of several damaged states by cutting or overwriting its
 * bytes in place. For SongPages it first looks up, through SQLite, the page size and root pages of
 * the song table and its indexes, then writes filler over those pages. The other kinds work on the
 * raw file only. Each call returns an empty string on success or a message naming the file.
 */
#include "support/DamagedFile.h"

#include <QFile>
#include <QList>
#include <sqlite3.h>

namespace tunora::test {
namespace {

// The page size and the first pages of the song table and its indexes,
// read through SQLite.
bool SongPages(const QString& file, int& pageSize, QList<int>& pages) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    // This yields one row for the table and one for each of its indexes, each carrying the page
    // size; rootpage > 1 keeps only entries that own pages past the schema page.
    if (sqlite3_prepare_v2(db,
                           "SELECT (SELECT page_size FROM pragma_page_size), rootpage FROM sqlite_master "
                           "WHERE tbl_name = 'song' AND rootpage > 1",
                           -1, &statement, nullptr) == SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW) {
        pageSize = sqlite3_column_int(statement, 0);
        pages << sqlite3_column_int(statement, 1);
      }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  // When the file cannot be opened or has no song entries, pageSize stays 0 and this returns
  // false.
  return pageSize > 0 && !pages.isEmpty();
}

}  // namespace

std::string DamageName(Damage damage) {
  switch (damage) {
    case Damage::CutShort: return "CutShort";
    case Damage::WrongPage: return "WrongPage";
    case Damage::SongPages: return "SongPages";
    case Damage::ZeroedHeader: return "ZeroedHeader";
    case Damage::NotSqlite: return "NotSqlite";
    case Damage::Empty: return "Empty";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

QString DamageFile(const QString& file, Damage damage) {
  int pageSize = 0;
  QList<int> pages;
  if (damage == Damage::SongPages && !SongPages(file, pageSize, pages)) return "no table song in " + file;
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) return f.errorString();
  bool done = false;
  switch (damage) {
    // Files of 4096 bytes or less are left alone; an 8192-byte file keeps 8192 / 2 + 1000 = 5096
    // bytes, which ends inside its second 4096-byte page.
    case Damage::CutShort: done = f.size() > 4096 && f.resize(f.size() / 2 + 1000); break;
    case Damage::WrongPage: {
      const QByteArray header = f.read(100);
      // The header stores the page size big-endian at bytes 16 and 17, so 0x10 0x00 there reads as
      // 4096.
      const int size = header.size() == 100 ? (uchar(header[16]) << 8) | uchar(header[17]) : 0;
      // The read leaves the position at 100, so for 4096-byte pages 3996 filler bytes cover the
      // rest of page 1 and the 100-byte header stays intact.
      done = header.size() == 100 && size > 100 && f.write(QByteArray(size - 100, char(0xA5))) == size - 100;
      break;
    }
    case Damage::SongPages:
      done = true;
      for (int page : pages)
        done = done && f.seek(qint64(page - 1) * pageSize) && f.write(QByteArray(pageSize, char(0xA5))) == pageSize;
      break;
    case Damage::ZeroedHeader: done = f.write(QByteArray(100, '\0')) == 100; break;
    // The text line is repeated 200 times, giving 27 × 200 = 5400 bytes.
    case Damage::NotSqlite: done = f.resize(0) && f.write(QByteArray("these are notes, not songs\n").repeated(200)) > 0; break;
    case Damage::Empty: done = f.resize(0); break;
  }
  f.close();
  return done ? QString() : "could not damage " + file;
}

QByteArray FileBytes(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tunora::test
