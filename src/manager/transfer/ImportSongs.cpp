#include "manager/transfer/ImportSongs.h"

#include <sqlite3.h>

#include <cmath>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "library/FieldValues.h"
#include "library/Identifiers.h"
#include "library/SongFileRenamer.h"
#include "library/clsSong.h"
#include "library/modFSo.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"

namespace manager::transfer {

namespace {

using platform::basic::Val;

double MegabyteValue(qint64 bytes) { return Val(modFSo::FileLenToMB(static_cast<double>(bytes))); }

bool InTransaction() { return core::Conn().InTransaction(); }

}  // namespace

QString WholeMegabytes(qint64 bytes) { return platform::basic::CStr(qint64{platform::basic::CLng(MegabyteValue(bytes))}); }

QString ShortMegabytes(qint64 bytes) { return platform::basic::CStr(MegabyteValue(bytes)); }

QString MarkMilliseconds(const QString& cell) {
  const double value = Val(cell);
  if (!std::isfinite(value) || value < 0 || value > 9007199254740992.0) return QStringLiteral("0");
  return QString::number(static_cast<qint64>(std::nearbyint(value)));  // halves to even
}

QString CopyTargetName(const QString& artist, const QString& title, const QString& source) {
  const QString name = library::SafeSongFileName(artist.trimmed(), title.trimmed(), source);
  const QString extension = platform::FileSystem::GetExtensionName(source).trimmed();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (extension.isEmpty() || dot <= 0) return name;
  return name.left(dot + 1) + name.mid(dot + 1).toUpper();
}

QString KnownSongs::Key(const QString& title, const QString& artist) {
  QString key = title.trimmed() + QChar(0x1F) + artist.trimmed();
  for (QChar& c : key)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return key;
}

void KnownSongs::Load() {
  keys_.clear();
  for (auto rs = core::Conn().Query(QStringLiteral("SELECT name, namesong FROM song")); !rs.AtEnd(); rs.MoveNext())
    keys_.insert(Key(rs.Value(0).toString(), rs.Value(1).toString()));
}

bool KnownSongs::MayHold(const QString& title, const QString& artist) const {
  return keys_.contains(Key(title, artist));
}

void KnownSongs::Add(const QString& title, const QString& artist) { keys_.insert(Key(title, artist)); }

ImportBatch::ImportBatch(library::clsSong& songs, int commitEveryMs)
    : songs_(songs), commitEveryMs_(commitEveryMs) {}

ImportBatch::~ImportBatch() { Commit(); }

void ImportBatch::BeginIfNeeded() {
  if (open_) return;
  // Immediate: a transaction that began with a read could not wait for the
  // player's write lock when it first writes; this one waits its busy time.
  core::Conn().Execute(QStringLiteral("BEGIN IMMEDIATE"));
  open_ = true;
  sinceCommit_.start();
}

namespace {

// The file's size, the one look at the file a row takes; a file that is gone
// (or no file) is named in the failure.
qint64 SizeOfFile(const QString& path) {
  try {
    return platform::fso().FileSize(path);
  } catch (const platform::BasicError& e) {
    if (e.number() == platform::err::FileNotFound) platform::Raise(platform::err::FileNotFound, path);
    throw;
  }
}

}  // namespace

bool ImportBatch::SaveSongAll(const QString& albumId, const QString& folderWithSlash, const ImportSong& song) {
  const QString path = folderWithSlash + song.fileName;
  // The row holds the name as text is stored (trimmed); the file's name is
  // kept exactly as listed, written again only when the two differ.
  const bool storedAsListed = library::fields::Normalised(song.fileName) == song.fileName;
  return WriteRow(QStringLiteral("frmAddFileAuto"), QStringLiteral("SaveSongAll"), song.fileName, !storedAsListed, [&] {
    if (folderWithSlash.isEmpty()) platform::Raise(platform::err::FileNotFound, path);
    const QString size = WholeMegabytes(SizeOfFile(path));
    AlbumCounter& counter = CounterOf(albumId);
    const QString run = songs_.GetRunSongAfter(albumId, counter.stored);
    if (run.isEmpty()) return false;
    const QString id = library::ComposeSongId(albumId, run);
    if (!songs_.saveNewSong(id, albumId, song.title, song.artist, size, QStringLiteral("-"), song.fileName,
                            MarkMilliseconds(song.start), MarkMilliseconds(song.stop)))
      return false;
    if (!storedAsListed && !songs_.saveDataPathFile(id, song.fileName)) return false;
    counter.stored = run;
    counter.advanced = true;
    return true;
  });
}

ImportBatch::AlbumCounter& ImportBatch::CounterOf(const QString& albumId) {
  // The counter's row is found as the database compares the album (NOCASE).
  const auto folded = [](QString text) {
    for (QChar& c : text)
      if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return text;
  };
  const QString key = folded(albumId);
  for (AlbumCounter& counter : counters_)
    if (folded(counter.albumId) == key) return counter;
  counters_.push_back({albumId, library::clsSong::ReadRunCounter(albumId), false});
  return counters_.back();
}

bool ImportBatch::Write(const QString& object, const QString& procedure, const QString& name,
                        const std::function<bool()>& writes) {
  if (!counters_.empty()) Commit();
  return WriteRow(object, procedure, name, true, writes);
}

bool ImportBatch::WriteRow(const QString& object, const QString& procedure, const QString& name, bool savepoint,
                           const std::function<bool()>& writes) {
  bool saved = false;
  bool begun = false;
  bool settled = false;
  core::Guard(object, procedure, [&] {
    BeginIfNeeded();
    auto& db = core::Conn();
    if (savepoint) db.Execute(QStringLiteral("SAVEPOINT import_row"));
    begun = true;
    saved = writes();
    if (!savepoint) {
      // A single statement that failed has written nothing.
    } else if (saved) {
      db.Execute(QStringLiteral("RELEASE import_row"));
    } else if (InTransaction()) {
      db.Execute(QStringLiteral("ROLLBACK TO import_row"));
      db.Execute(QStringLiteral("RELEASE import_row"));
    }
    settled = true;
  });
  if (savepoint && begun && !settled && InTransaction()) {
    // A step raised before the savepoint was released: undo the row.
    try {
      core::Conn().Execute(QStringLiteral("ROLLBACK TO import_row"));
      core::Conn().Execute(QStringLiteral("RELEASE import_row"));
    } catch (const platform::BasicError&) {
      // SQLite has ended the transaction itself; handled below.
    }
    saved = false;
  }
  if (begun && !settled) saved = false;
  if (begun && !InTransaction() && open_) {
    // The database ended the transaction itself (a disk or lock failure): the
    // rows written since the last commit are lost with it.
    Ended();
    failed_ += pending_;
    pending_.clear();
    saved = false;
  }
  if (saved)
    pending_ << name;
  else
    failed_ << name;
  return saved;
}

QString ImportBatch::ProbeRun(const QString& albumId) {
  if (!counters_.empty()) Commit();
  QString run;
  core::Guard(QStringLiteral("frmFileCopy"), QStringLiteral("CopyFileSong"), [&] {
    auto& db = core::Conn();
    const bool own = !InTransaction();
    if (own) db.Execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.Execute(QStringLiteral("SAVEPOINT import_probe"));
    run = songs_.GetRunSong(albumId);
    db.Execute(QStringLiteral("ROLLBACK TO import_probe"));
    db.Execute(QStringLiteral("RELEASE import_probe"));
    if (own) db.Execute(QStringLiteral("ROLLBACK"));
  });
  return run;
}

void ImportBatch::Commit() {
  if (!open_) return;
  const std::vector<AlbumCounter> counters = std::move(counters_);
  Ended();
  const bool committed = core::Guard(QStringLiteral("frmAddFileAuto"), QStringLiteral("SaveSongAll"), [&] {
    if (!InTransaction()) return;
    for (const AlbumCounter& counter : counters)
      if (counter.advanced) library::clsSong::StoreRunCounter(counter.albumId, counter.stored->toString());
    core::Conn().Commit();
  });
  if (committed) {
    written_ += static_cast<int>(pending_.size());
  } else {
    try {
      core::Conn().Rollback();
    } catch (const platform::BasicError&) {
      // SQLite has rolled back on its own.
    }
    failed_ += pending_;
  }
  pending_.clear();
}

void ImportBatch::Ended() {
  open_ = false;
  counters_.clear();
}

void ImportBatch::CommitWhenDue() {
  if (open_ && sinceCommit_.elapsed() >= commitEveryMs_) Commit();
}

}  // namespace manager::transfer
