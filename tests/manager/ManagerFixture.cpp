/*
 * Builds the world each manager test runs in and takes it down again. SetUp makes a temporary
 * home, switches to the Manager flavour, turns on scripted message boxes, records media calls
 * instead of playing them and writes a list style to the ini. MakeLibrary fills a library file in
 * that home with three albums, four songs and their media files, then closes it. StartManager then
 * opens it through the manager's own start. TearDown closes windows before the connection and the
 * connection before the home goes, then puts back the real file system, the mpv backend and the
 * Player flavour.
 */
#include "ManagerFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/mConfig.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "manager/library/Main.h"
#include "manager/library/frmEditList.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/mci/Mci.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {

namespace {

// One album row to write: its id, name and genre, as UTF-8 literals.
struct AlbumSpec {
  const char* id;
  const char* name;
  const char* genre;
};
// One song row; onDisk says whether a media file is also written into its album's folder.
struct SongSpec {
  const char* id;
  const char* album;
  const char* title;
  const char* artist;
  const char* size;
  const char* file;
  bool onDisk;
};

// Album 0003 holds a file named like one of album 0001: deleting one album
// must never touch the other's file.
const AlbumSpec kAlbums[] = {{"0001", "ลูกทุ่งฮิต", "ลูกทุ่ง"},
                             {"0002", "Rock Classics", "Rock"},
                             {"0003", "กรุงเทพ ป๊อป", "ป๊อป"}};
// Song 20001 is the only one with onDisk false, so its album folder stays empty; 30001 reuses the
// file name a.mp3 of song 10001 in another folder.
const SongSpec kSongs[] = {{"10001", "0001", "ยังรักกันอยู่ไหม", "ต่าย อรทัย", "5", "a.mp3", true},
                           {"10002", "0001", "คนบ้านเดียวกัน", "ไผ่ พงศธร", "3", "b.mp3", true},
                           {"20001", "0002", "Hotel California", "Eagles", "4", "hotel.mp3", false},
                           {"30001", "0003", "เพื่อนกัน", "บอย โกสิยพงษ์", "2", "a.mp3", true}};

}  // namespace

void ManagerTest::SetUp() {
  home = std::make_unique<TempHome>();
  core::SetFlavour(core::Flavour::Manager);
  // Reset right after Enable starts every test with no queued answers and an empty list of asked
  // prompts.
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  // Kept so tests can inspect the media calls the manager made.
  media = &platform::mci::UseRecordingBackend();
  // The list style the program folder ships with.
  const std::pair<const char*, QString> style[] = {
      {"Bold", "0"},         {"Italic", "0"},     {"Underline", "0"}, {"Strike", "0"},
      {"FontSize", "11"},    {"fontname", "Loma"}, {"ForeColor", "0"}, {"HeaderForeColor", QString::number(0x800000)},
      {"setBGImg", "0"},     {"BackColor", QString::number(0xFFFFFF)}};
  // Every pair goes to the "settingGrid" section, as the lists read it when they style themselves.
  for (const auto& [key, value] : style) mConfig::write_ini("settingGrid", QString::fromLatin1(key), value);
}

void ManagerTest::TearDown() {
  // Dialogs a test left open go first, then the main window.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<QDialog*>(top)) top->close();
  // Closed dialogs are destroyed here, before the main window unloads beneath them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (auto* window = manager::frmEditList::IfLoaded()) window->unloadFrom();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Closed before home.reset() below, which removes the library file along with the home.
  core::Conn().Close();
  // Null puts back the default file system.
  platform::SetFileSystem(nullptr);
  platform::mci::UseMpvBackend();
  platform::ui::Script::Reset();
  core::SetFlavour(core::Flavour::Player);
  home.reset();
}

// Only the schema, no rows; the file name here is lower-case "karaoke.mdb".
void ManagerTest::MakeEmptyLibrary() {
  QString why;
  ASSERT_TRUE(core::schema::CreateDatabase(home->file(QStringLiteral("karaoke.mdb")), core::schema::Format::Current, &why))
      << why.toStdString();
}

// The connection is open only while the rows are written and closed at the end, so StartManager
// opens the library as a user's start would.
void ManagerTest::MakeLibrary(const QString& fileName) {
  const QString file = home->file(fileName);
  QString why;
  ASSERT_TRUE(core::schema::CreateDatabase(file, core::schema::Format::Current, &why)) << why.toStdString();
  core::Conn().OpenFile(file);
  library::clsAlbum album;
  for (const auto& a : kAlbums) {
    album.id = QString::fromUtf8(a.id);
    album.nameAlbum = QString::fromUtf8(a.name);
    album.typeSong = QString::fromUtf8(a.genre);
    album.groupSong = QStringLiteral("แกรมมี่");
    album.Memmo = QStringLiteral("-");
    album.curDate = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    // The folder is created under the home as "song/<id>" before the album is saved with that
    // path.
    album.pathFile = AlbumFolder(album.id);
    QDir().mkpath(album.pathFile);
    ASSERT_TRUE(album.saveData(album.id));
    // Called after each album's saveData succeeds, with the same id.
    album.SaveRunAlbum(album.id);
  }
  library::clsSong song;
  for (const auto& s : kSongs) {
    const QString albumId = QString::fromUtf8(s.album);
    ASSERT_TRUE(song.saveDataAll(QString::fromUtf8(s.id), albumId, QString::fromUtf8(s.title),
                                 QString::fromUtf8(s.artist), QString::fromUtf8(s.size), QStringLiteral("-"),
                                 QString::fromUtf8(s.file)));
    // Called with the album id after each song is saved.
    song.GetRunSong(albumId);
    if (s.onDisk) {
      QFile f(AlbumFolder(albumId) + QLatin1Char('/') + QString::fromUtf8(s.file));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // 1024 × 1024 bytes of 'x', so each file on disk counts as 1 MiB.
      f.write(QByteArray(1024 * 1024, 'x'));
    }
  }
  core::Conn().Close();
}

manager::frmEditList* ManagerTest::StartManager() {
  // Null when Main did not leave the main window loaded.
  manager::Main();
  return manager::frmEditList::IfLoaded();
}

QString ManagerTest::AlbumFolder(const QString& id) const { return home->file(QStringLiteral("song/") + id); }

// The log is stored in the cp874 encoding and decoded to text here.
QString ManagerTest::Log() const { return platform::cp874::Decode(home->read(QStringLiteral("log.txt"))); }

QStringList ManagerTest::AskedPrompts() const {
  QStringList prompts;
  // In the order the boxes were asked, repeats kept.
  for (const auto& q : platform::ui::Script::Asked()) prompts << q.prompt;
  return prompts;
}

// The first value of the query as a 64-bit number.
qint64 ManagerTest::Count(const QString& sql) const { return core::Conn().Scalar(sql).toLongLong(); }

// Cells of one column, top row first; empty for an empty grid.
QStringList ManagerTest::Column(const platform::widgets::ListGrid& grid, int column) {
  QStringList cells;
  for (int row = 0; row < grid.ListCount(); ++row) cells << grid.CellText(row, column);
  return cells;
}

}  // namespace tunora::test
