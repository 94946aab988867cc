/*
 * Sets up and removes the shared state of the library tests: SetUp makes a fresh temporary program
 * folder, switches to the manager flavour and scripted message boxes, and opens a newly created
 * current-format database on the shared connection, and TearDown undoes all of it. The helpers all
 * work on that one connection and folder: they read the log and the asked prompts, run SQL, insert
 * raw rows, and create folders and files.
 */
#include "LibraryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"

namespace tunora::test {

void LibraryTest::SetUp() {
  home = std::make_unique<TempHome>();
  core::SetFlavour(core::Flavour::Manager);
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  UseDatabase(core::schema::Format::Current);
}

// The connection is closed and the file system override cleared before the folder goes, so nothing
// still holds the database file or a layer that a test kept on its stack.
void LibraryTest::TearDown() {
  core::Conn().Close();
  platform::SetFileSystem(nullptr);
  platform::ui::Script::Reset();
  core::SetFlavour(core::Flavour::Player);
  home.reset();
}

void LibraryTest::UseDatabase(core::schema::Format format) {
  // Closing first lets the old file be removed, so CreateDatabase starts from nothing; if it
  // fails, the ASSERT leaves only this helper and the connection stays closed.
  core::Conn().Close();
  const QString file = home->file(QStringLiteral("karaoke.mdb"));
  QFile::remove(file);
  QString why;
  ASSERT_TRUE(core::schema::CreateDatabase(file, format, &why)) << why.toStdString();
  core::Conn().OpenFile(file);
}

// log.txt is stored in cp874 and is decoded here before tests search it.
QString LibraryTest::Log() const { return platform::cp874::Decode(home->read(QStringLiteral("log.txt"))); }

QStringList LibraryTest::AskedPrompts() const {
  QStringList prompts;
  for (const auto& q : platform::ui::Script::Asked()) prompts << q.prompt;
  return prompts;
}

QVariant LibraryTest::Scalar(const QString& sql, const QVariantList& params) const {
  return core::Conn().Scalar(sql, params);
}

void LibraryTest::Exec(const QString& sql, const QVariantList& params) const { core::Conn().Execute(sql, params); }

void LibraryTest::InsertAlbum(const QVariant& id, const QVariant& name, const QVariant& folder) {
  // curDate is fixed, so rows never depend on when the test runs.
  Exec(QStringLiteral("INSERT INTO album (id, nameAlbum, pathFile, curDate) VALUES (?1, ?2, ?3, '2024-05-01 10:00:00')"),
       {id, name, folder});
}

void LibraryTest::InsertSong(const QVariant& id, const QVariant& album, const QVariant& name, const QVariant& artist,
                             const QVariant& size, const QVariant& file, const QVariant& vote) {
  // Memmo, TimeStart and TimeStop take "-" in every row; vote defaults to 0 from the header.
  Exec(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote, Memmo, TimeStart, "
                      "TimeStop) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, '-', '-', '-')"),
       {id, album, name, artist, size, file, vote});
}

QString LibraryTest::Folder(const QString& name) const {
  const QString path = home->file(name);
  QDir().mkpath(path);
  return path;
}

QString LibraryTest::MakeFile(const QString& path, const QByteArray& bytes) const {
  // The parent folders are created first; a failed open is recorded as a test failure, but the
  // path is still returned.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  return path;
}

QList<QStringList> LibraryTest::Rows(const platform::widgets::ListGrid& grid) {
  QList<QStringList> rows;
  for (int r = 0; r < grid.ListCount(); ++r) rows << grid.RowCells(r);
  return rows;
}

}  // namespace tunora::test
