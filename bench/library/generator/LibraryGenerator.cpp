/*
 * Builds a benchmark song library. It creates an empty current-format database, then fills the
 * album, runalbum, song and runsong tables in one transaction, drawing titles, artists and numbers
 * from a generator seeded by the caller, so one seed always gives the same library. Every title
 * then gets its sort key before the commit. LayOutSongFiles reads the finished library back and
 * creates an empty file for each song row in its album's folder.
 */
#include "library/generator/LibraryGenerator.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include "core/Schema.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"

namespace bench::library {
namespace {

const QStringList kThaiWords{QStringLiteral("รัก"),   QStringLiteral("ลม"),     QStringLiteral("หนาว"),
                             QStringLiteral("ดาว"),   QStringLiteral("ใจ"),     QStringLiteral("น้ำตา"),
                             QStringLiteral("คิดถึง"), QStringLiteral("ทะเล"),   QStringLiteral("ฝน"),
                             QStringLiteral("เพลง"),  QStringLiteral("ฟ้า"),    QStringLiteral("ดอกไม้"),
                             QStringLiteral("สัญญา"), QStringLiteral("บ้าน"),   QStringLiteral("ลูกทุ่ง")};
const QStringList kLatinWords{"love", "night", "rain", "star", "heart", "dance", "blue", "moon",
                              "river", "home", "fire", "sky", "song", "road", "dream"};
const QStringList kArtists{QStringLiteral("ทูโนรา แบนด์"), QStringLiteral("นภา ใจดี"), "Tunora Band",
                           QStringLiteral("วงลมหนาว"), "The Stars", QStringLiteral("สมชาย ร้องเพลง"),
                           "Napa & Friends", QStringLiteral("ดวงดาว"), "Blue Moon", QStringLiteral("ลูกทุ่งไทย")};

// Two titles in three are Thai (bounded(3) != 0), each of one to three words. Thai words join with
// no space, Latin ones with spaces, as in "rain moon".
QString Title(QRandomGenerator& random) {
  const bool thai = random.bounded(3) != 0;
  const QStringList& words = thai ? kThaiWords : kLatinWords;
  QStringList parts;
  for (int i = 0, n = 1 + random.bounded(3); i < n; ++i) parts << words[random.bounded(words.size())];
  return parts.join(thai ? QString() : QStringLiteral(" "));
}

}  // namespace

GeneratedLibrary GenerateLibrary(const QString& file, int songs, int albums, const QString& songFolder,
                                 int firstAlbumSongs, quint32 seed) {
  // Clamped to 0..min(songs, 9999): asking 9,999 with only 100 songs gives 100. Fewer than two
  // albums leaves no other album for the rest, so that mode is turned off.
  firstAlbumSongs = qBound(0, firstAlbumSongs, qMin(songs, 9999));
  if (albums < 2) firstAlbumSongs = 0;
  QString why;
  // A database that cannot be created raises PathFileAccessError carrying the reason.
  if (!core::schema::CreateDatabase(file, core::schema::Format::Current, &why))
    platform::Raise(platform::err::PathFileAccessError, why);
  QRandomGenerator random(seed);
  platform::db::Connection db;
  db.OpenFile(file);
  db.Begin();
  GeneratedLibrary result;
  result.albums = albums;
  result.songs = songs;
  // albumId(1) is the "0001" that the benchmarks list and the bare references use.
  const auto albumId = [](int n) { return platform::basic::Format(n, QStringLiteral("####0000")); };
  result.firstAlbumId = albumId(1);
  for (int a = 1; a <= albums; ++a)
    db.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
                              "VALUES (?1, ?2, '2024-01-01 00:00:00', ?3, 'Tunora', '-', ?4)"),
               {albumId(a), QStringLiteral("อัลบั้ม ") + Title(random), a % 2 ? QStringLiteral("ลูกทุ่ง") : "Pop",
                songFolder + QLatin1Char('/') + albumId(a)});
  // runalbum gets a single row: the last album's id.
  db.Execute(QStringLiteral("INSERT INTO runalbum (album) VALUES (?1)"), {albumId(albums)});

  // runs[a] counts the songs placed in album a so far; index 0 is unused.
  QVector<int> runs(albums + 1, 0);
  for (int s = 0; s < songs; ++s) {
    // The first firstAlbumSongs songs go to album 1 and the rest go round over albums 2..albums.
    // With 9,999 first songs and 100 albums, s = 9999 gives 2 + (9999 % 99) = 2; without that
    // mode, songs go round over all albums.
    const int album = s < firstAlbumSongs ? 1 : firstAlbumSongs > 0 ? 2 + (s % (albums - 1)) : 1 + (s % albums);
    const int run = ++runs[album];
    // Run numbers have four digits, so a 10,000th song in one album raises Overflow. 100,000 songs
    // spread evenly over 10 albums would do so.
    if (run > 9999) platform::Raise(platform::err::Overflow, QStringLiteral("more than 9999 songs in one album"));
    // The album number unpadded, followed by the run padded: album 37, run 12 gives "370012", the
    // form LibraryBench builds from an album number and "0001".
    const QString songId = platform::basic::CStr(static_cast<qint64>(album)) + albumId(run);
    // bounded(6000)/100 gives 0..59.99, so sizes run from 3.00 to 62.99.
    const double size = 3 + random.bounded(6000) / 100.0;
    // The file name pads the run to two digits (run 7 → AVSEQ07.DAT, run 123 → AVSEQ123.DAT). One
    // song in ten starts with a vote of 0..49, and one in four has TimeStart "15000".
    db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, Memmo, pathFileTo, vote, "
                              "TimeStart, TimeStop) VALUES (?1, ?2, ?3, ?4, ?5, '-', ?6, ?7, ?8, '-')"),
               {songId, albumId(album), Title(random), kArtists[random.bounded(kArtists.size())],
                platform::basic::CStr(size), QStringLiteral("AVSEQ%1.DAT").arg(run, 2, 10, QLatin1Char('0')),
                random.bounded(10) == 0 ? random.bounded(50) : 0, random.bounded(4) == 0 ? "15000" : "-"});
  }
  // Each album holding songs gets one runsong row with its last run; album 1 with 9,999 songs gets
  // "9999".
  for (int a = 1; a <= albums; ++a)
    if (runs[a] > 0)
      db.Execute(QStringLiteral("INSERT INTO runsong ([group], idRun) VALUES (?1, ?2)"), {albumId(a), albumId(runs[a])});
  // Every title's sort key, as a library our programs keep has them.
  db.Execute(QStringLiteral("UPDATE song SET nameSortKey = thai_sort_key(name)"));
  db.Commit();
  db.Close();
  return result;
}

int LayOutSongFiles(const QString& file) {
  platform::db::Connection db;
  db.OpenFile(file);
  // Ordering by album keeps each album's rows together, so mkpath runs once each time the folder
  // changes.
  auto rs = db.Query(QStringLiteral("SELECT a.pathFile, s.pathFileTo FROM song s JOIN album a ON a.id = s.idAlbum "
                                    "ORDER BY a.id"));
  int made = 0;
  QString folder;
  for (; !rs.AtEnd(); rs.MoveNext()) {
    if (rs.Value(0).toString() != folder) {
      folder = rs.Value(0).toString();
      QDir().mkpath(folder);
    }
    QFile song(folder + QLatin1Char('/') + rs.Value(1).toString());
    // Opening write-only creates an empty file, or empties an existing one. Only files that open
    // are counted in the returned total.
    if (song.open(QIODevice::WriteOnly)) ++made;
  }
  return made;
}

}  // namespace bench::library
