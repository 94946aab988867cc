/*
 * Builds the libraries the upgrade tests run on and reads the results back. MakeOldLibrary and
 * MakeCurrentLibrary create a database file in the old or current schema and fill it with fixed
 * rows; CountRows, SongColumns and SongTitles each open their own connection to inspect a file
 * afterwards. UpgradeTestBase puts each test in the Manager flavour with scripted dialogs and
 * closes modODBC's shared connection before and after it.
 */
#include "LibraryFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/Schema.h"
#include "platform/db/Connection.h"

#include "core/Flavour.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "upgrade/modODBC.h"

namespace upgrade::test {

void UpgradeTestBase::SetUp() {
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  // Closed in SetUp as well, so a connection left open by an earlier test does not carry into this
  // one.
  modODBC::Conn().Close();
}

void UpgradeTestBase::TearDown() {
  // The file system is set back before the connection closes, so the close does not go through a
  // file system a test put in place.
  platform::SetFileSystem(nullptr);
  modODBC::Conn().Close();
  platform::ui::Script::Reset();
  core::SetFlavour(core::Flavour::Player);
}

namespace {

// Only the id, name and folder vary; date, type, group and memo are the same for every album.
void AddAlbum(platform::db::Connection& db, const QString& id, const QString& name, const QString& folder) {
  db.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                            "VALUES (?, ?, '2004-05-06', 'ลูกทุ่ง', 'แกรมมี่', '-', ?)"),
             {id, name, folder});
}

}  // namespace

QString MakeOldLibrary(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  // On failure the error text is returned in place of the path, so a caller can tell failure by
  // comparing the result with the path it gave.
  if (!core::schema::CreateDatabase(path, core::schema::Format::Old, &error)) return error;
  platform::db::Connection db;
  db.OpenFile(path);
  AddAlbum(db, QStringLiteral("0001"), QStringLiteral("ลูกทุ่งฮิต"), QStringLiteral("/music/0001"));
  AddAlbum(db, QStringLiteral("0002"), QStringLiteral("สตริงรวมฮิต"), QStringLiteral("/music/0002"));
  const QStringList songs[] = {
      {QStringLiteral("10001"), QStringLiteral("0001"), QStringLiteral("รักเธอ"), QStringLiteral("นักร้อง")},
      {QStringLiteral("10002"), QStringLiteral("0001"), QStringLiteral("คิดถึงบ้าน"), QStringLiteral("ต่าย")},
      {QStringLiteral("20001"), QStringLiteral("0002"), QStringLiteral("ฝนตกที่หน้าต่าง"), QStringLiteral("วงดนตรี")},
      {QStringLiteral("20002"), QStringLiteral("0002"), QStringLiteral("Let's go"), QStringLiteral("O'Neil")},
  };
  // pathFileTo is the singer, a dash and the title plus ".DAT": "Let's go" by "O'Neil" becomes
  // "O'Neil-Let's go.DAT"; the apostrophes go through bound parameters.
  for (const QStringList& s : songs)
    db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote) "
                              "VALUES (?, ?, ?, ?, '4', '-', ?, 3)"),
               {s[0], s[1], s[2], s[3], s[3] + QStringLiteral("-") + s[2] + QStringLiteral(".DAT")});
  db.Execute(QStringLiteral("INSERT INTO runalbum (album) VALUES ('0002')"));
  // [group] is bracketed in the SQL; both rows get idRun '2'.
  db.Execute(QStringLiteral("INSERT INTO runsong ([group], idRun) VALUES ('0001', '2'), ('0002', '2')"));
  db.Close();
  return path;
}

QString MakeCurrentLibrary(const QString& path, const QString& title) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  if (!core::schema::CreateDatabase(path, core::schema::Format::Current, &error)) return error;
  platform::db::Connection db;
  db.OpenFile(path);
  AddAlbum(db, QStringLiteral("0009"), QStringLiteral("อัลบั้มปัจจุบัน"), QStringLiteral("/music/0009"));
  // The one current song has TimeStart and TimeStop filled, unlike every old song, and its title
  // comes from the caller.
  db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, vote, TimeStart, TimeStop) "
                            "VALUES ('90001', '0009', ?, 'ศิลปิน', 7, '1500', '180000')"),
             {title});
  db.Close();
  return path;
}

int CountRows(const QString& path, const QString& table, const QString& where) {
  platform::db::Connection db;
  db.OpenFile(path);
  QString sql = QStringLiteral("SELECT count(*) FROM ") + table;
  // The where text is appended as it is; an empty one counts every row of the table.
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return db.Scalar(sql).toInt();
}

QStringList SongColumns(const QString& path) {
  platform::db::Connection db;
  db.OpenFile(path);
  QStringList names;
  for (auto rows = db.Query(QStringLiteral("PRAGMA table_info(song)")); !rows.AtEnd(); rows.MoveNext())
    names << rows.Value(QStringLiteral("name")).toString();
  return names;
}

QStringList SongTitles(const QString& path) {
  platform::db::Connection db;
  db.OpenFile(path);
  QStringList titles;
  // Ordered by id, so the list compares stably between runs.
  for (auto rows = db.Query(QStringLiteral("SELECT name FROM song ORDER BY id")); !rows.AtEnd(); rows.MoveNext())
    titles << rows.Value(0).toString();
  return titles;
}

QByteArray Bytes(const QString& path) {
  QFile file(path);
  // A file that cannot be opened gives an empty array, the same as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList Listing(const QString& folder) {
  QStringList entries;
  // Walks the folder recursively, hidden and system entries included, and records each path
  // relative to the folder.
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) entries << QDir(folder).relativeFilePath(it.next());
  // Sorting makes two listings compare equal whatever order the iterator visited entries in.
  entries.sort();
  return entries;
}

}  // namespace upgrade::test
