#include "manager/transfer/ImportSongs.h"

#include <sqlite3.h>

#include <cmath>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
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

constexpr int kCommitEveryMs = 250;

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

ImportBatch::ImportBatch(library::clsSong& songs) : songs_(songs) {}

ImportBatch::~ImportBatch() { Commit(); }

void ImportBatch::BeginIfNeeded() {
  if (open_) return;
  core::Conn().Begin();
  open_ = true;
  sinceCommit_.start();
}

bool ImportBatch::SaveSongAll(const QString& albumId, const QString& folderWithSlash, const ImportSong& song) {
  const QString path = folderWithSlash + song.fileName;
  bool saved = false;
  bool begun = false;
  core::Guard(QStringLiteral("frmAddFileAuto"), QStringLiteral("SaveSongAll"), [&] {
    auto& fs = platform::fso();
    if (folderWithSlash.isEmpty() || !fs.FileExists(path)) platform::Raise(platform::err::FileNotFound, path);
    const QString size = WholeMegabytes(fs.FileSize(path));
    BeginIfNeeded();
    auto& db = core::Conn();
    db.Execute(QStringLiteral("SAVEPOINT import_row"));
    begun = true;
    const QString run = songs_.GetRunSong(albumId);
    const QString id = run.isEmpty() ? QString() : library::ComposeSongId(albumId, run);
    saved = !id.isEmpty();
    if (saved) {
      songs_.SaveRunsong(albumId, run);
      saved = songs_.saveDataAll(id, albumId, song.title, song.artist, size, QStringLiteral("-"), song.fileName,
                                 MarkMilliseconds(song.start), MarkMilliseconds(song.stop)) &&
              songs_.saveDataPathFile(id, song.fileName);  // exactly as listed, blanks and all
    }
    if (saved) {
      db.Execute(QStringLiteral("RELEASE import_row"));
    } else if (InTransaction()) {
      db.Execute(QStringLiteral("ROLLBACK TO import_row"));
      db.Execute(QStringLiteral("RELEASE import_row"));
    }
  });
  if (begun && !InTransaction() && open_) {
    // The database ended the transaction itself (a disk or lock failure): the
    // rows written since the last commit are lost with it.
    open_ = false;
    failed_ += pending_;
    pending_.clear();
    saved = false;
  }
  if (saved)
    pending_ << song.fileName;
  else
    failed_ << song.fileName;
  return saved;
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
  if (open_ && sinceCommit_.elapsed() >= kCommitEveryMs) Commit();
}

}  // namespace manager::transfer
