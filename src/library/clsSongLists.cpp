// The song lists and library totals of clsSong. Every fill clears the list,
// runs one query and adds one row of cells per song; cells stay separate, so a
// ";" in a title or path never moves a later cell, and a NULL left by an older
// program reads as an empty value instead of stopping the fill.
#include <QCoreApplication>
#include <QHash>
#include <array>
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

namespace library {
namespace {

const QString kObject = QStringLiteral("clsSong");
using fields::AsStored;
using fields::Guarded;


// The indexes the lists walk (play counts, titles) are made once per
// database, at its first list; a read-only one lists without them.
void EnsureListIndexes() {
  static QString ensured;
  platform::db::Connection& db = core::Conn();
  if (ensured == db.FilePath()) return;
  if (core::schema::EnsureSearchIndexes(db)) ensured = db.FilePath();
}

// Columns of kHotColumns read once per album.
constexpr int kAlbumNameColumn = 4, kAlbumFolderColumn = 6, kAlbumRowColumn = 8;

// What the rows of one album share: its name, its folder as stored, and
// chkPath of that folder ("folder/" when it exists, else "").
struct CheckedAlbum {
  QString name;
  QString folder;
  QString checked;
  // The folder's listing, for a fill that tests the album's files: found at its first song.
  mutable const platform::FolderFileIndex::Folder* listing = nullptr;
};

// Each album of a fill read and its folder checked once, at its first song;
// an album is known by its row number, so every later song of it costs one
// look into a table. A folder there as spelt is found in its parent's listing,
// read once for all the albums beside it; any other is asked of chkPath.
class FolderCheck {
 public:
  explicit FolderCheck(platform::FolderFileIndex& files) : files_(files) {}
  // The album of the current row of kHotColumns; valid until the next call.
  const CheckedAlbum& operator()(const platform::db::Recordset& rs) {
    int& place = PlaceOf(rs.Value(kAlbumRowColumn).toLongLong());
    if (place < 0) {
      const QString folder = AsStored(rs, kAlbumFolderColumn);
      albums_.push_back({AsStored(rs, kAlbumNameColumn), folder, Checked(folder)});
      place = int(albums_.size()) - 1;
    }
    return albums_[std::size_t(place)];
  }

 private:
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
  QString Checked(const QString& folder) {
    if (!files_.FolderThereAsSpelt(folder)) return modMain::chkPath(folder);
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')).trimmed();
  }
  platform::FolderFileIndex& files_;
  std::vector<CheckedAlbum> albums_;
  std::vector<int> byRow_;  // by album row: its place in albums_, -1 before its first song
  QHash<qint64, int> far_;
};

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

// NumberText(Number(value)) of a stored column, with a suffix. The first texts
// a column holds are kept for the rest of the fill: marks ("-", a start time)
// repeat on most songs. Values stored as numbers are converted each time.
class NumberCells {
 public:
  explicit NumberCells(QString suffix = QString()) : suffix_(std::move(suffix)) {}
  QString operator()(const platform::db::Recordset& rs, int column) {
    if (rs.IsNull(column)) {
      if (null_.isNull()) null_ = Made(QVariant());
      return null_;
    }
    if (!rs.IsText(column)) return Made(rs.Value(column));
    const QString stored = rs.Text(column);
    for (const auto& [text, cell] : kept_)
      if (text == stored) return cell;
    QString made = Made(QVariant(stored));
    if (kept_.size() < kKept) kept_.emplace_back(stored, made);
    return made;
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
QStringList HotSongCells(const platform::db::Recordset& rs, qint64 megabytes, const CheckedAlbum& album,
                         QString testedPath, WholeNumberTexts& numbers) {
  // Each cell made in its place: a list of thousands of rows copies no text twice.
  QStringList cells;
  cells.reserve(8);
  cells.emplaceBack();
  cells.emplaceBack(AsStored(rs, 0));
  cells.emplaceBack(Guarded(rs.Value(1)));
  cells.emplaceBack(Guarded(rs.Value(3)));
  cells.emplaceBack(album.name);
  cells.emplaceBack(numbers(fields::WholeNumber(rs.Value(5))));
  cells.emplaceBack(numbers(megabytes));
  cells.emplaceBack(std::move(testedPath));
  return cells;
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

const QString kHotColumns = QStringLiteral(
    "SELECT Song.id, Song.name, Song.sizeFile, Song.namesong, Album.nameAlbum, Song.vote, Album.pathFile, "
    "Song.pathFileTo, Album.rowid FROM Song INNER JOIN Album ON Song.idAlbum = Album.id ");

}  // namespace

bool clsSong::GetDataGrd(const QString& prmAlbum, platform::widgets::ListGrid& prmGrd,
                         platform::FolderFileIndex* folderFiles) {
  bool any = false;
  core::Guard(kObject, QStringLiteral("GetDataGrd"), [&] {
    prmGrd.Clear();
    auto rs = core::Conn().Query(
        QStringLiteral("SELECT %1, Song.id AS sId, Song.name, Song.namesong, "
                       "Song.sizeFile, Album.nameAlbum, Song.pathFileTo, Album.pathFile, Album.id AS Aid "
                       "FROM Song INNER JOIN Album ON Song.idAlbum = Album.id "
                       "WHERE Song.idAlbum = ?1 COLLATE NOCASE ORDER BY Song.id")
            .arg(MarkColumns()),
        {prmAlbum});
    platform::FolderFileIndex ownFiles;
    platform::FolderFileIndex& files = folderFiles ? *folderFiles : ownFiles;
    // The songs of an album share one folder: it is looked up once.
    QString listedFolder;
    const platform::FolderFileIndex::Folder* listing = nullptr;
    NumberCells sizes(QStringLiteral("MB")), marks;
    int n = 0;
    for (; !rs.AtEnd(); rs.MoveNext()) {
      ++n;
      const QString songId = AsStored(rs, 2);
      const QString fileName = fields::FileName(rs.Value(7));
      const QString folder = AsStored(rs, 8);
      if (fileName == QStringLiteral("-"))
        platform::ui::MsgBox(QStringLiteral("ไม่พบตำแหน่งไฟล์ ของรหัส ") + songId + QStringLiteral(" กรุณาตรวจสอบ"),
                             platform::ui::vbExclamation | platform::ui::vbOKOnly, core::ProgramTitle());
      if (!folder.isEmpty() && (!listing || folder != listedFolder)) {
        listing = files.Find(folder);
        listedFolder = folder;
      }
      // A song's file lies in its album folder; without the folder there is no file.
      const bool there = !folder.isEmpty() && files.FileExists(listing, fileName);
      QString fullPath = folder + QLatin1Char('/') + fileName;
      prmGrd.AddRow({QString::number(n), songId, Guarded(rs.Value(3)), Guarded(rs.Value(4)), sizes(rs, 5), fileName,
                     std::move(fullPath), marks(rs, 0), marks(rs, 1)});
      prmGrd.SetCellPicture(n - 1, 1, there ? 4 : 5);
      any = true;
    }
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
    QString sql = kHotColumns;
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
    qint64 count = 0, total = 0;
    for (auto rs = core::Conn().Query(sql); !rs.AtEnd(); rs.MoveNext()) {
      const qint64 mb = fields::WholeNumber(rs.Value(2));
      const CheckedAlbum& album = folder(rs);
      prmGrd.AddRow(HotSongCells(rs, mb, album, album.checked + AsStored(rs, 7), numbers));
      ++count;
      total += mb;
    }
    if (count > 0) summary = SummaryText(count, total);
  });
  return summary;
}

QString clsSong::FindDataBadFile(platform::widgets::ListGrid& prmGrd) {
  QString summary;
  core::Guard(kObject, QStringLiteral("FindDataBadFile"), [&] {
    prmGrd.Clear();
    // Every album folder read once, several at a time, before the songs are tested.
    platform::FolderFileIndex files;
    FolderCheck folder(files);
    QStringList folders;
    for (auto rs = core::Conn().Query(QStringLiteral("SELECT pathFile FROM album")); !rs.AtEnd(); rs.MoveNext())
      folders << AsStored(rs.Value(0));
    files.ReadAhead(folders);
    WholeNumberTexts numbers;
    bool anySong = false;
    qint64 count = 0, total = 0;
    for (auto rs = core::Conn().Query(kHotColumns + QStringLiteral("ORDER BY Song.id")); !rs.AtEnd(); rs.MoveNext()) {
      anySong = true;
      const CheckedAlbum& album = folder(rs);
      const QString fileName = AsStored(rs, 7);
      // A song's file lies in its album folder; without the folder there is no file.
      if (!album.checked.isEmpty() && !album.folder.isEmpty()) {
        if (!album.listing) album.listing = files.Find(album.folder);
        if (files.FileExists(album.listing, fileName)) continue;
      }
      const qint64 mb = fields::WholeNumber(rs.Value(2));
      prmGrd.AddRow(HotSongCells(rs, mb, album, album.checked + fileName, numbers));
      ++count;
      total += mb;
    }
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
    count = platform::basic::CStr(core::Conn().Scalar(QStringLiteral("SELECT count(id) AS cc FROM song")).toLongLong());
  });
  return count;
}

QString clsSong::GetDataSizeAll() {
  QString size;
  core::Guard(kObject, QStringLiteral("GetDataSizeAll"), [&] {
    size = SizeText(fields::Number(core::Conn().Scalar(QStringLiteral("SELECT sum(val(sizeFile)) AS ss FROM song"))));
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
