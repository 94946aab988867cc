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

bool InTransaction() { return sqlite3_get_autocommit(core::Conn().Handle()) == 0; }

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

bool ImportBatch::SaveSongAll(const QString& albumId, const QString& folderWithSlash, const ImportSong& song) {
  const QString path = folderWithSlash + song.fileName;
  return Write(QStringLiteral("frmAddFileAuto"), QStringLiteral("SaveSongAll"), song.fileName, [&] {
    auto& fs = platform::fso();
    if (folderWithSlash.isEmpty() || !fs.FileExists(path)) platform::Raise(platform::err::FileNotFound, path);
    const QString size = WholeMegabytes(fs.FileSize(path));
    const QString run = songs_.GetRunSong(albumId);
    if (run.isEmpty()) return false;
    const QString id = library::ComposeSongId(albumId, run);
    songs_.SaveRunsong(albumId, run);
    if (!songs_.saveDataAll(id, albumId, song.title, song.artist, size, QStringLiteral("-"), song.fileName,
                            MarkMilliseconds(song.start), MarkMilliseconds(song.stop)))
      return false;
    // The row holds the name as text is stored (trimmed); the file's name is
    // kept exactly as listed, blanks and all, written again only when the two differ.
    return library::fields::Normalised(song.fileName) == song.fileName || songs_.saveDataPathFile(id, song.fileName);
  });
}

bool ImportBatch::Write(const QString& object, const QString& procedure, const QString& name,
                        const std::function<bool()>& writes) {
  bool saved = false;
  bool begun = false;
  bool settled = false;
  core::Guard(object, procedure, [&] {
    BeginIfNeeded();
    auto& db = core::Conn();
    db.Execute(QStringLiteral("SAVEPOINT import_row"));
    begun = true;
    saved = writes();
    if (saved) {
      db.Execute(QStringLiteral("RELEASE import_row"));
    } else if (InTransaction()) {
      db.Execute(QStringLiteral("ROLLBACK TO import_row"));
      db.Execute(QStringLiteral("RELEASE import_row"));
    }
    settled = true;
  });
  if (begun && !settled && InTransaction()) {
    // A step raised before the savepoint was released: undo the row.
    try {
      core::Conn().Execute(QStringLiteral("ROLLBACK TO import_row"));
      core::Conn().Execute(QStringLiteral("RELEASE import_row"));
    } catch (const platform::BasicError&) {
      // SQLite has ended the transaction itself; handled below.
    }
    saved = false;
  }
  if (begun && !InTransaction() && open_) {
    // The database ended the transaction itself (a disk or lock failure): the
    // rows written since the last commit are lost with it.
    open_ = false;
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
  open_ = false;
  const bool committed = core::Guard(QStringLiteral("frmAddFileAuto"), QStringLiteral("SaveSongAll"), [&] {
    if (InTransaction()) core::Conn().Commit();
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

void ImportBatch::CommitWhenDue() {
  if (open_ && sinceCommit_.elapsed() >= commitEveryMs_) Commit();
}

}  // namespace manager::transfer
