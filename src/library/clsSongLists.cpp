// The song lists and library totals of clsSong. Every fill clears the list,
// runs one query and adds one row of cells per song; cells stay separate, so a
// ";" in a title or path never moves a later cell, and a NULL left by an older
// program reads as an empty value instead of stopping the fill.
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <array>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <string>
#include <utility>
#include <vector>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/modMain.h"
#include "library/FieldValues.h"
#include "library/SizeText.h"
#include "library/clsSong.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/ListGridRows.h"

namespace library {
namespace {

const QString kObject = QStringLiteral("clsSong");
using fields::AsStored;
using fields::Guarded;
using platform::widgets::ListGridRows;


// The open database as its file: its path and the file there (a library put
// back from a backup is another file at the same path).
QString DatabaseFile() {
  const QString path = core::Conn().FilePath();
  struct stat info;
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return path;
  return path + QStringLiteral("|%1:%2").arg(info.st_dev).arg(info.st_ino);
}

// The indexes the lists walk (play counts, titles) are made once per
// database, at its first list; a read-only one lists without them.
void EnsureListIndexes() {
  static QString ensured;
  const QString file = DatabaseFile();
  if (ensured == file) return;
  if (core::schema::EnsureSearchIndexes(core::Conn())) ensured = file;
}

// The same for the index an album's song list walks.
void EnsureAlbumRowsIndex() {
  static QString ensured;
  const QString file = DatabaseFile();
  if (ensured == file) return;
  if (core::schema::EnsureAlbumRowsIndex(core::Conn())) ensured = file;
}

// Columns of kHotColumns read once per album.
constexpr int kAlbumFolderColumn = 6, kAlbumRowColumn = 8;

// Each album of a fill read and its folder checked once, at its first song;
// an album is known by its row number, so every later song of it costs one
// look into a table. A folder there as spelt is found in its parent's listing,
// read once for all the albums beside it; any other is asked of chkPath.
// The folders and their checked texts lie one after another in one text.
class FolderCheck {
 public:
  explicit FolderCheck(platform::FolderFileIndex& files) : files_(files) {}
  // The place of the album of the current row of kHotColumns.
  int operator()(const platform::db::Recordset& rs) {
    int& place = PlaceOf(rs.Value(kAlbumRowColumn).toLongLong());
    if (place < 0) {
      place = int(albums_.size());
      albums_.push_back(Checked(rs));
    }
    return place;
  }
  // The album's folder as stored.
  QStringView Folder(int place) const { return View(albums_[std::size_t(place)].folder); }
  // chkPath of that folder: "folder/" when it exists, else "".
  QStringView Checked(int place) const { return View(albums_[std::size_t(place)].checked); }
  // The folder's listing, read at the first look.
  const platform::FolderFileIndex::Folder* Listing(int place) {
    Album& album = albums_[std::size_t(place)];
    if (!album.listing) album.listing = files_.Find(Folder(place).toString());
    return album.listing;
  }

 private:
  struct Span {
    qsizetype at = 0, size = 0;
  };
  struct Album {
    Span folder, checked;
    const platform::FolderFileIndex::Folder* listing = nullptr;
  };
  QStringView View(Span span) const { return QStringView(texts_).mid(span.at, span.size); }
  Span Add(QStringView text) {
    const Span span{qsizetype(texts_.size()), text.size()};
    texts_.append(text.utf16(), std::size_t(text.size()));
    return span;
  }
  Album Checked(const platform::db::Recordset& rs) {
    Album album;
    const QString folder = AsStored(rs, kAlbumFolderColumn);
    album.folder = Add(folder);
    if (!files_.FolderThereAsSpelt(folder)) {
      album.checked = Add(modMain::chkPath(folder));
      return album;
    }
    // As chkPath makes it: the folder with a "/" at its end, trimmed.
    const qsizetype at = qsizetype(texts_.size());
    texts_.append(QStringView(folder).utf16(), std::size_t(folder.size()));
    if (!folder.endsWith(QLatin1Char('/'))) texts_.push_back(u'/');
    const QStringView candidate = QStringView(texts_).mid(at);
    const QStringView trimmed = candidate.trimmed();
    album.checked = {at + (trimmed.data() - candidate.data()), trimmed.size()};
    return album;
  }
  // Album rows are numbered from 1 as albums are added: a number up to a
  // million indexes a table directly, any other goes through a hash.
  static constexpr qint64 kTableRows = qint64(1) << 20;
  int& PlaceOf(qint64 album) {
    if (album < 0 || album >= kTableRows) {
      auto it = far_.find(album);
      return it != far_.end() ? *it : *far_.insert(album, -1);
    }
    if (album >= qint64(byRow_.size())) byRow_.resize(std::size_t(album) + 1024, -1);
    return byRow_[std::size_t(album)];
  }
  platform::FolderFileIndex& files_;
  std::u16string texts_;
  std::vector<Album> albums_;
  std::vector<int> byRow_;  // by album row: its place in albums_, -1 before its first song
  QHash<qint64, int> far_;
};

// AsStored(rs, column) put into the cell being made, read straight from the row.
void PutStored(ListGridRows& rows, const platform::db::Recordset& rs, int column) {
  if (rs.IsText(column))
    rows.PutUtf8(rs.Utf8(column));
  else
    rows.Put(AsStored(rs, column));
}

void StoredCell(ListGridRows& rows, const platform::db::Recordset& rs, int column) {
  PutStored(rows, rs, column);
  rows.EndCell();
}

// Guarded(rs.Value(column)) as a cell: "-" for NULL or blank, trimmed in the manager.
void GuardedCell(ListGridRows& rows, const platform::db::Recordset& rs, int column) {
  if (!rs.IsText(column)) {
    rows.Cell(Guarded(rs.Value(column)));
    return;
  }
  rows.PutUtf8(rs.Utf8(column));
  const QStringView text = rows.CellSoFar();
  const QStringView trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    rows.KeepOfCell(0, 0);
    rows.Put(u"-");
  } else if (trimmed.size() != text.size() && core::IsManager()) {
    rows.KeepOfCell(trimmed.data() - text.data(), trimmed.size());
  }
  rows.EndCell();
}

QString ColumnOf(SongField field) {
  switch (field) {
    case SongField::Id: return QStringLiteral("Song.id");
    case SongField::Name: return QStringLiteral("Song.name");
    case SongField::Artist: return QStringLiteral("Song.namesong");
    case SongField::Album: return QStringLiteral("Album.nameAlbum");
    case SongField::Size: return QStringLiteral("val(Song.sizeFile)");
  }
  platform::Raise(platform::err::InvalidProcedureCall);
}

// CStr of the small whole numbers a list repeats on many rows (play counts,
// sizes in Mb), made once per fill and shared by the rows that show them.
class WholeNumberTexts {
 public:
  const QString& operator()(qint64 n) {
    if (n < 0 || n >= qint64(kept_.size())) return other_ = platform::basic::CStr(n);
    QString& text = kept_[std::size_t(n)];
    if (text.isNull()) text = platform::basic::CStr(n);
    return text;
  }

 private:
  std::array<QString, 1024> kept_;
  QString other_;
};

// A stored number text that NumberText(Number(text)) gives back as it is:
// a whole part without leading zeros and at most six decimals without
// trailing ones (no sign, blank or exponent), far within the fifteen digits
// that CStr writes.
bool ShownAsStored(QStringView text) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const QStringView whole = point < 0 ? text : text.left(point);
  const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
  const auto digits = [](QStringView part) {
    for (QChar c : part)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
  };
  if (whole.isEmpty() || whole.size() > 9 || !digits(whole) || !digits(fraction)) return false;
  if (whole.size() > 1 && whole.front() == QLatin1Char('0')) return false;
  if (point < 0) return true;
  if (fraction.isEmpty() || fraction.size() > 6 || fraction.back() == QLatin1Char('0')) return false;
  // 0.0000x is written with an exponent.
  return whole != u"0" || !fraction.startsWith(u"0000");
}

// NumberText(Number(value)) of a stored column, with a suffix, as a cell.
// The first texts a column holds are kept for the rest of the fill: marks
// ("-", a start time) repeat on most songs. A plain decimal stored as the
// list writes it is copied; any other value is converted.
class NumberCells {
 public:
  explicit NumberCells(QString suffix = QString()) : suffix_(std::move(suffix)) {}
  void operator()(ListGridRows& rows, const platform::db::Recordset& rs, int column) {
    if (rs.IsNull(column)) {
      if (null_.isNull()) null_ = Made(QVariant());
      rows.Cell(null_);
      return;
    }
    if (!rs.IsText(column)) {
      rows.Cell(Made(rs.Value(column)));
      return;
    }
    rows.PutUtf8(rs.Utf8(column));
    const QStringView stored = rows.CellSoFar();
    for (const auto& [text, cell] : kept_) {
      if (text != stored) continue;
      rows.KeepOfCell(0, 0);
      rows.Cell(cell);
      return;
    }
    if (!core::IsPlayer() && ShownAsStored(stored)) {
      rows.Put(suffix_);
      rows.EndCell();
      return;
    }
    const QString text = stored.toString();
    QString made = Made(QVariant(text));
    rows.KeepOfCell(0, 0);
    rows.Cell(made);
    if (kept_.size() < kKept) kept_.emplace_back(text, std::move(made));
  }

 private:
  static constexpr std::size_t kKept = 8;
  QString Made(const QVariant& value) const { return fields::NumberText(fields::Number(value)) + suffix_; }
  QString suffix_;
  QString null_;
  std::vector<std::pair<QString, QString>> kept_;  // stored text, its cell
};

// HotSongRow and MissingFileRow share their cells; columns: id, name, sizeFile,
// namesong, nameAlbum, vote, pathFile, pathFileTo (and the album's row).
void HotSongRow(ListGridRows& rows, const platform::db::Recordset& rs, qint64 megabytes, QStringView checkedFolder,
                WholeNumberTexts& numbers) {
  rows.EndCell();  // the tick's
  StoredCell(rows, rs, 0);
  GuardedCell(rows, rs, 1);
  GuardedCell(rows, rs, 3);
  StoredCell(rows, rs, 4);
  rows.Cell(numbers(fields::WholeNumber(rs.Value(5))));
  rows.Cell(numbers(megabytes));
  rows.Put(checkedFolder);
  PutStored(rows, rs, 7);
  rows.EndCell();
}

// The two mark columns to select: a database of the older format has none
// until it is upgraded, and its lists show every mark as unset instead of
// failing.
QString MarkColumns() {
  int marks = 0;
  for (auto rs = core::Conn().Query(QStringLiteral("PRAGMA table_info(song)")); !rs.AtEnd(); rs.MoveNext()) {
    const QString name = AsStored(rs.Value(QStringLiteral("name")));
    if (name.compare(QLatin1String("TimeStart"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("TimeStop"), Qt::CaseInsensitive) == 0)
      ++marks;
  }
  return marks == 2 ? QStringLiteral("Song.TimeStart, Song.TimeStop") : QStringLiteral("NULL, NULL");
}

constexpr int kHotSongCells = 8;
// %1: the join ("CROSS" walks the songs in table order), %2: more columns.
const QString kHotColumns = QStringLiteral(
    "SELECT Song.id, Song.name, Song.sizeFile, Song.namesong, Album.nameAlbum, Song.vote, Album.pathFile, "
    "Song.pathFileTo, Album.rowid%2 FROM Song %1 JOIN Album ON Song.idAlbum = Album.id ");

// The library's song count and size, kept from one count to the next while
// no song can have changed: a write through the shared connection moves its
// count of changed rows, a write by any other connection or program moves
// PRAGMA data_version, and opening a file again starts afresh. Either moving
// recounts both at their next look.
class LibraryTotals {
 public:
  static LibraryTotals& Current() {
    static LibraryTotals kept;
    platform::db::Connection& db = core::Conn();
    const Stamp now{db.Opening(), db.Scalar(QStringLiteral("PRAGMA data_version")).toLongLong(),
                    sqlite3_total_changes64(db.Handle())};
    if (!(now == kept.stamp_)) kept = LibraryTotals(now);
    return kept;
  }
  qint64 Count() {
    if (!count_)
      count_ = core::Conn().Scalar(QStringLiteral("SELECT count(id) AS cc FROM song")).toLongLong();
    return *count_;
  }
  QVariant Size() {
    if (!size_) size_ = core::Conn().Scalar(QStringLiteral("SELECT sum(val(sizeFile)) AS ss FROM song"));
    return *size_;
  }

 private:
  struct Stamp {
    quint64 opening = 0;
    qint64 version = -1;
    qint64 changes = -1;
    bool operator==(const Stamp&) const = default;
  };
  LibraryTotals() = default;
  explicit LibraryTotals(Stamp stamp) : stamp_(stamp) {}
  Stamp stamp_;
  std::optional<qint64> count_;
  std::optional<QVariant> size_;
};

}  // namespace

bool clsSong::GetDataGrd(const QString& prmAlbum, platform::widgets::ListGrid& prmGrd,
                         platform::FolderFileIndex* folderFiles) {
  bool any = false;
  core::Guard(kObject, QStringLiteral("GetDataGrd"), [&] {
    prmGrd.Clear();
    EnsureAlbumRowsIndex();
    // Each song once per album row of its album: nearly always one, whose
    // folder is then bound, so that the songs are read from their index
    // alone; album rows sharing an id (left by an older program) are joined.
    QVariantList albumFolders;
    for (auto album = core::Conn().Query(
             QStringLiteral("SELECT pathFile FROM album WHERE id = ?1 COLLATE NOCASE LIMIT 2"), {prmAlbum});
         !album.AtEnd(); album.MoveNext())
      albumFolders << album.Value(0);
    const QString columns =
        QStringLiteral("SELECT %1, Song.id, Song.name, Song.namesong, Song.sizeFile, Song.pathFileTo, ").arg(MarkColumns());
    auto rs = albumFolders.size() == 1
                  ? core::Conn().Query(columns + QStringLiteral("?2 FROM Song WHERE Song.idAlbum = ?1 COLLATE NOCASE "
                                                                "ORDER BY Song.id"),
                                       {prmAlbum, albumFolders.front()})
                  : core::Conn().Query(columns + QStringLiteral("Album.pathFile FROM Song INNER JOIN Album ON "
                                                                "Song.idAlbum = Album.id WHERE Song.idAlbum = ?1 "
                                                                "COLLATE NOCASE ORDER BY Song.id"),
                                       {prmAlbum});
    platform::FolderFileIndex ownFiles;
    platform::FolderFileIndex& files = folderFiles ? *folderFiles : ownFiles;
    // The songs of an album share one folder: it is read again only when its
    // stored bytes change. Whether each file is there is answered once the
    // rows are made (the folder may be being read aside meanwhile).
    QString folder;
    QByteArray folderBytes;
    bool folderKept = false;
    QStringList folders;          // each folder the rows name, in turn
    std::vector<int> rowFolders;  // by row: its folder in `folders`, -1 for none
    NumberCells sizes(QStringLiteral("MB")), marks;
    ListGridRows rows(9, 1024);
    int n = 0;
    for (; !rs.AtEnd(); rs.MoveNext()) {
      ++n;
      rows.Cell(QString::number(n));
      StoredCell(rows, rs, 2);
      GuardedCell(rows, rs, 3);
      GuardedCell(rows, rs, 4);
      sizes(rows, rs, 5);
      // The file name as stored, blanks and all; "-" for NULL or a blank name.
      PutStored(rows, rs, 6);
      if (rows.CellSoFar().trimmed().isEmpty()) {
        rows.KeepOfCell(0, 0);
        rows.Put(u"-");
      }
      rows.EndCell();
      const QStringView fileName = rows.LastCell();
      if (fileName == u"-") {
        const QString songId = AsStored(rs, 2);
        platform::ui::MsgBox(QStringLiteral("ไม่พบตำแหน่งไฟล์ ของรหัส ") + songId + QStringLiteral(" กรุณาตรวจสอบ"),
                             platform::ui::vbExclamation | platform::ui::vbOKOnly, core::ProgramTitle());
      }
      if (!folderKept || !rs.IsText(7) || rs.Utf8(7) != QByteArrayView(folderBytes)) {
        folder = AsStored(rs, 7);
        folderKept = rs.IsText(7);
        folderBytes = folderKept ? rs.Utf8(7).toByteArray() : QByteArray();
        if (!folder.isEmpty() && (folders.isEmpty() || folders.last() != folder)) folders << folder;
      }
      rowFolders.push_back(folder.isEmpty() ? -1 : int(folders.size()) - 1);
      rows.Put(folder);
      rows.Put(u"/");
      rows.Put(rows.LastCell());
      rows.EndCell();
      marks(rows, rs, 0);
      marks(rows, rs, 1);
      any = true;
    }
    // A song's file lies in its album folder; without the folder there is no file.
    std::vector<const platform::FolderFileIndex::Folder*> listings(std::size_t(folders.size()), nullptr);
    for (int row = 0; row < rows.Rows(); ++row) {
      const int place = rowFolders[std::size_t(row)];
      bool there = false;
      if (place >= 0) {
        const platform::FolderFileIndex::Folder*& listing = listings[std::size_t(place)];
        if (!listing) listing = files.Find(folders[place]);
        there = files.FileExists(listing, rows.CellView(row, 5));
      }
      rows.SetPicture(row, 0, there ? 4 : 5);
    }
    prmGrd.AddRows(std::move(rows));
  });
  return any;
}

QString clsSong::FindDataGrd(SongField field, const QString& text, MatchMode mode, platform::widgets::ListGrid& prmGrd) {
  QString summary;
  core::Guard(kObject, QStringLiteral("FindDataGrd"), [&] {
    prmGrd.Clear();
    EnsureListIndexes();
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT Song.id, Song.name, Song.namesong, Song.sizeFile, Album.nameAlbum, Song.pathFileTo, "
                       "Album.pathFile, Album.id AS Aid FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                       "WHERE %1 LIKE ?1 ORDER BY +Song.id")  // "+": one sort beats a lookup per row
            .arg(ColumnOf(field)),
        {modMain::SL(text, static_cast<int>(mode))});
    qint64 count = 0, total = 0;
    for (; !rs.AtEnd(); rs.MoveNext()) {
      const qint64 mb = fields::WholeNumber(rs.Value(3));
      prmGrd.AddRow({AsStored(rs.Value(0)), Guarded(rs.Value(1)), Guarded(rs.Value(2)), Guarded(rs.Value(4)),
                     platform::basic::CStr(mb) + QStringLiteral("Mb"),
                     AsStored(rs.Value(6)) + QLatin1Char('/') + AsStored(rs.Value(5)), AsStored(rs.Value(7))});
      ++count;
      total += mb;
    }
    if (count > 0) summary = SummaryText(count, total);
  });
  return summary;
}

QString clsSong::FindDataHotVote(const QString& prmS, platform::widgets::ListGrid& prmGrd) {
  QString summary;
  core::Guard(kObject, QStringLiteral("FindDataHotVote"), [&] {
    prmGrd.Clear();
    EnsureListIndexes();
    // The order word comes from a fixed set: "DESC" (played songs, most played
    // first), any other spelling of desc (every song, most played first), or
    // blank / "ASC" (every song, least played first).
    const QString word = prmS.trimmed();
    QString sql = kHotColumns.arg(QStringLiteral("INNER"), QString());
    if (word == QStringLiteral("DESC"))
      sql += QStringLiteral("WHERE NOT (Song.vote = 0) ORDER BY Song.vote DESC, Song.id");
    else if (word.compare(QStringLiteral("DESC"), Qt::CaseInsensitive) == 0)
      sql += QStringLiteral("ORDER BY Song.vote DESC, Song.id");
    else if (word.isEmpty() || word.compare(QStringLiteral("ASC"), Qt::CaseInsensitive) == 0)
      sql += QStringLiteral("ORDER BY Song.vote, Song.id");
    else
      platform::Raise(platform::err::InvalidProcedureCall, QStringLiteral("ลำดับ \"%1\" ไม่ถูกต้อง").arg(prmS));
    platform::FolderFileIndex folders;
    FolderCheck folder(folders);
    WholeNumberTexts numbers;
    ListGridRows rows(kHotSongCells, 1024);
    qint64 count = 0, total = 0;
    for (auto rs = core::Conn().Query(sql); !rs.AtEnd(); rs.MoveNext()) {
      const qint64 mb = fields::WholeNumber(rs.Value(2));
      HotSongRow(rows, rs, mb, folder.Checked(folder(rs)), numbers);
      ++count;
      total += mb;
    }
    prmGrd.AddRows(std::move(rows));
    if (count > 0) summary = SummaryText(count, total);
  });
  return summary;
}

QString clsSong::FindDataBadFile(platform::widgets::ListGrid& prmGrd) {
  QString summary;
  core::Guard(kObject, QStringLiteral("FindDataBadFile"), [&] {
    prmGrd.Clear();
    // Every song is read, in the table's order, its pages spread all through
    // the file: the file is read ahead at once, front to back.
    core::Conn().ReadFileAhead();
    // Every album folder read once, several at a time, while the songs are
    // read: a song waits only for its own album's folder.
    platform::FolderFileIndex files;
    FolderCheck folder(files);
    QStringList folders;
    for (auto rs = core::Conn().Query(QStringLiteral("SELECT pathFile FROM album")); !rs.AtEnd(); rs.MoveNext())
      folders << AsStored(rs.Value(0));
    files.ReadAhead(folders);
    // The songs are tested in the table's own order, its pages read one
    // after another, instead of in song-id order through the index, which
    // reads them in random order from a cold disk. Only the songs found
    // missing are read again, in song-id order, for their rows.
    bool anySong = false;
    QString missing;  // [[song row, album row], ...]
    for (auto rs = core::Conn().Query(kHotColumns.arg(QStringLiteral("CROSS"), QStringLiteral(", Song.rowid")));
         !rs.AtEnd(); rs.MoveNext()) {
      anySong = true;
      const int album = folder(rs);
      // A song's file lies in its album folder; without the folder there is no file.
      if (!folder.Checked(album).isEmpty() && !folder.Folder(album).isEmpty() &&
          (rs.IsText(7) ? files.FileExistsUtf8(folder.Listing(album), rs.Utf8(7))
                        : files.FileExists(folder.Listing(album), AsStored(rs, 7))))
        continue;
      missing += (missing.isEmpty() ? QStringLiteral("[[") : QStringLiteral(",[")) + rs.Text(9) + QLatin1Char(',') +
                 rs.Text(kAlbumRowColumn) + QLatin1Char(']');
    }
    WholeNumberTexts numbers;
    ListGridRows rows(kHotSongCells);
    qint64 count = 0, total = 0;
    if (!missing.isEmpty()) {
      const QString sql = kHotColumns.arg(QStringLiteral("INNER"), QString()) +
                          QStringLiteral("WHERE (Song.rowid, Album.rowid) IN (SELECT json_extract(value, '$[0]'), "
                                         "json_extract(value, '$[1]') FROM json_each(?1)) ORDER BY Song.id");
      for (auto rs = core::Conn().Query(sql, {missing + QLatin1Char(']')}); !rs.AtEnd(); rs.MoveNext()) {
        const qint64 mb = fields::WholeNumber(rs.Value(2));
        HotSongRow(rows, rs, mb, folder.Checked(folder(rs)), numbers);
        ++count;
        total += mb;
      }
    }
    prmGrd.AddRows(std::move(rows));
    if (anySong) summary = SummaryText(count, total);
  });
  return summary;
}

bool clsSong::GetDataHitMusic(platform::widgets::ListGrid& prmGrd) {
  bool any = false;
  core::Guard(kObject, QStringLiteral("GetDataHitMusic"), [&] {
    prmGrd.Clear();
    const bool player = core::IsPlayer();
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT vote, name, pathFileTo, id%1 FROM song WHERE NOT (vote = 0) "
                       "ORDER BY vote DESC LIMIT 30")
            .arg(player ? QStringLiteral(", ") + MarkColumns() : QString()));
    for (int rows = 0; !rs.AtEnd() && rows < 10; rs.MoveNext(), ++rows) {
      QStringList cells{QString(), AsStored(rs.Value(1)), AsStored(rs.Value(2)), AsStored(rs.Value(3))};
      if (player) cells << AsStored(rs.Value(4)) << AsStored(rs.Value(5));
      prmGrd.AddRow(cells);
      any = true;
    }
  });
  return any;
}

bool clsSong::FindDataToCbo(const QString& prmS, SongField prmF, bool prmLike, platform::widgets::ListGrid& prmGrd) {
  bool any = false;
  core::Guard(kObject, QStringLiteral("FindDataToCbo"), [&] {
    prmGrd.Clear();
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT Song.id, Song.name, Song.namesong, Song.pathFileTo "
                       "FROM Song LEFT JOIN Album ON Song.idAlbum = Album.id "
                       "WHERE %1 LIKE ?1 ORDER BY Song.name COLLATE THAI LIMIT 200")
            .arg(ColumnOf(prmF)),
        {modMain::SL(prmS, static_cast<int>(prmLike ? MatchMode::Contains : MatchMode::StartsWith))});
    for (; !rs.AtEnd(); rs.MoveNext()) {
      prmGrd.AddRow({AsStored(rs.Value(0)), AsStored(rs.Value(1)), AsStored(rs.Value(2)), AsStored(rs.Value(3))});
      any = true;
      QCoreApplication::processEvents();
    }
    if (any) prmGrd.AddRow({QString()});
  });
  return any;
}

QString clsSong::GetDataCount() {
  QString count;
  core::Guard(kObject, QStringLiteral("GetDataCount"), [&] {
    count = platform::basic::CStr(LibraryTotals::Current().Count());
  });
  return count;
}

QString clsSong::GetDataSizeAll() {
  QString size;
  core::Guard(kObject, QStringLiteral("GetDataSizeAll"), [&] {
    size = SizeText(fields::Number(LibraryTotals::Current().Size()));
  });
  return size;
}

QString clsSong::GetDataSizeAlbum(const QString& prmS) {
  QString size;
  core::Guard(kObject, QStringLiteral("GetDataSizeAlbum"), [&] {
    auto rs =
        core::Conn().Query(QStringLiteral("SELECT sizeFile FROM song WHERE idAlbum = ?1 COLLATE NOCASE"), {prmS});
    if (rs.AtEnd()) {
      size = QStringLiteral("0 Mb.");
      return;
    }
    double total = 0;
    for (; !rs.AtEnd(); rs.MoveNext())
      total += platform::basic::Val(fields::NumberText(fields::Number(rs.Value(0))).left(5));
    size = SizeText(total);
  });
  return size;
}

}  // namespace library
