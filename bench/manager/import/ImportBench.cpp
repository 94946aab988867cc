// Benchmarks of the library import: registering 10,000 files where they lie,
// listing a folder of 10,000 files (split, and the not-yet-saved filter
// against a library holding half of them), and a copy import measured side
// by side with "cp" followed by "sync" on the same files and disk.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "core/mConfig.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "library/generator/BareReferences.h"
#include "manager/transfer/ImportListing.h"
#include "manager/transfer/ImportSongs.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmFileCopy.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

// The count of files written once into the shared folder; the checks below expect every
// registration and the full listing to cover all of them, and the not-yet-saved filter to keep
// exactly half.
constexpr int kFiles = 10000;

// File i is named from the index padded with zeros to five digits and from i modulo 97; for
// example, i = 200 gives 00200 and 6, since 200 = 2·97 + 6. The part after " - " therefore repeats
// every 97 files, while the first part keeps every name distinct and of one width.
QString Name(int i) { return QStringLiteral("เพลง%1 - ศิลปิน%2.mp3").arg(i, 5, 10, QLatin1Char('0')).arg(i % 97); }

// Saves an album record under albumId whose folder is the given path; its name is a fixed prefix
// followed by the id.
void NewAlbum(const QString& albumId, const QString& folder) {
  library::clsAlbum album;
  album.id = albumId;
  album.nameAlbum = QStringLiteral("นำเข้า ") + albumId;
  album.pathFile = folder;
  album.saveData(albumId);
}

// A fresh song database with one album whose folder is `folder`.
void NewLibrary(const QString& file, const QString& folder, const QString& albumId) {
  // The connection is closed before the file is removed, so that the removal and the new database
  // act on a file no longer open here; a schema failure stops the whole run with its reason.
  core::Conn().Close();
  QFile::remove(file);
  QString why;
  if (!core::schema::CreateDatabase(file, core::schema::Format::Current, &why)) qFatal("%s", qPrintable(why));
  core::Conn().OpenFile(file);
  NewAlbum(albumId, folder);
}

// Built on first use: kFiles files in the temporary folder's "cd", with file i holding 1000 + i
// bytes of 'x', so the sizes run from 1,000 to 10,999 and no two are alike.
struct Folder {
  QTemporaryDir dir;
  QString songs;
  Folder() {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    songs = dir.filePath(QStringLiteral("cd"));
    QDir().mkpath(songs);
    for (int i = 0; i < kFiles; ++i) {
      QFile f(songs + QLatin1Char('/') + Name(i));
      // A file that cannot be opened is skipped without a message, and the count checks in the
      // benchmarks then report it.
      if (f.open(QIODevice::WriteOnly)) f.write(QByteArray(1000 + i, 'x'));
    }
  }
};

// A function-local static, so the folder is written once, by whichever benchmark asks first, and
// every later benchmark lists the same files.
Folder& SharedFolder() {
  static Folder folder;
  return folder;
}

void BM_RegisterTenThousandFilesInPlace(benchmark::State& state) {
  Folder& folder = SharedFolder();
  const QString db = folder.dir.filePath(QStringLiteral("register.mdb"));
  const QString withSlash = folder.songs + QLatin1Char('/');
  // The names are read once, outside the loop, so the folder listing is not part of the timed
  // registration.
  const QStringList names = manager::transfer::ReadImportFolder(folder.songs).names;
  for (auto _ : state) {
    // The fresh library and its two albums on the same folder are made with the timer paused, so
    // that each round registers into an empty library.
    state.PauseTiming();
    NewLibrary(db, folder.songs, QStringLiteral("0001"));
    NewAlbum(QStringLiteral("0002"), folder.songs);
    state.ResumeTiming();
    library::clsSong songs;
    manager::transfer::KnownSongs known;
    known.Load();
    manager::transfer::ImportBatch batch(songs);
    for (int i = 0; i < names.size(); ++i) {
      const QString& name = names[i];
      // An album numbers at most 9,999 songs: two runs of 5,000.
      const QString albumId = i < kFiles / 2 ? QStringLiteral("0001") : QStringLiteral("0002");
      // The title and the artist come from the file name split on "-".
      const auto split = manager::transfer::SplitFileName(name, QStringLiteral("-"), 0);
      // When the known set may hold this pair and ReplaceSong returns something, the pending batch
      // is committed before this file is saved.
      if (known.MayHold(split.title, split.artist) && !songs.ReplaceSong(split.title, split.artist).isEmpty())
        batch.Commit();
      // Only a successful save adds the pair to the known set, so later names are checked against
      // what was actually written.
      if (batch.SaveSongAll(albumId, withSlash, {split.title, split.artist, name, {}, {}}))
        known.Add(split.title, split.artist);
      batch.CommitWhenDue();
    }
    // This commits whatever CommitWhenDue has not yet written.
    batch.Commit();
    // Every file must be written; otherwise the run stops with the number of failures and the
    // first failed name.
    if (batch.Written() != kFiles) {
      state.SkipWithError(qPrintable(QStringLiteral("%1 files not registered, first: %2")
                                         .arg(batch.Failed().size())
                                         .arg(batch.Failed().value(0))));
      break;
    }
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_RegisterTenThousandFilesInPlace)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference for the registration, in the same binary: the same 10,000
// rows written by bare inserts with a stat of each file, one prepared
// statement, one transaction, into the same fresh library.
void BM_RegisterReferenceBareInsertsAndStats(benchmark::State& state) {
  Folder& folder = SharedFolder();
  const QString db = folder.dir.filePath(QStringLiteral("register.mdb"));
  const QStringList names = manager::transfer::ReadImportFolder(folder.songs).names;
  // The halves match the album split of the registration above: indices 0 to 4,999 go to "0001"
  // and 5,000 to 9,999 go to "0002".
  const QStringList first = names.mid(0, kFiles / 2), second = names.mid(kFiles / 2);
  int written = 0;
  for (auto _ : state) {
    state.PauseTiming();
    NewLibrary(db, folder.songs, QStringLiteral("0001"));
    NewAlbum(QStringLiteral("0002"), folder.songs);
    state.ResumeTiming();
    // Only the two bare insert runs are timed; the sum must reach kFiles.
    written = bench::library::InsertFilesBare(core::Conn().Handle(), folder.songs, first, QStringLiteral("0001")) +
              bench::library::InsertFilesBare(core::Conn().Handle(), folder.songs, second, QStringLiteral("0002"));
  }
  // Only the count of the last round is checked.
  if (written != kFiles) state.SkipWithError("not every file was written");
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_RegisterReferenceBareInsertsAndStats)->Unit(benchmark::kMillisecond)->Iterations(3);

// The import window on the folder; the library holds every second file.
struct ListingWindow {
  // Owned by the static holder below; the window is built once and shared by both listing
  // benchmarks.
  manager::transfer::frmAddFileAuto* window = nullptr;
  ListingWindow() {
    Folder& folder = SharedFolder();
    NewLibrary(folder.dir.filePath(QStringLiteral("listing.mdb")), folder.songs, QStringLiteral("0001"));
    library::clsSong songs;
    manager::transfer::ImportBatch batch(songs);
    const QStringList names = manager::transfer::ReadImportFolder(folder.songs).names;
    // Every second name (0, 2, 4, …) is saved, 5,000 of the 10,000, with the name standing as
    // title, artist and file name alike.
    for (int i = 0; i < names.size(); i += 2)
      batch.SaveSongAll(QStringLiteral("0001"), folder.songs + QLatin1Char('/'), {names[i], names[i], names[i], {}, {}});
    batch.Commit();
    // The window's song path setting points at the shared folder, and chkCutWord is set to "0"
    // before the window loads.
    platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                    folder.songs);
    mConfig::write_ini(QStringLiteral("Addfile"), QStringLiteral("chkCutWord"), QStringLiteral("0"));
    window = manager::transfer::frmAddFileAuto::Load();
  }
};

ListingWindow& SharedWindow() {
  static ListingWindow window;
  return window;
}

void BM_ListTenThousandFilesSplit(benchmark::State& state) {
  auto* w = SharedWindow().window;
  for (auto _ : state) {
    // Each round lists the whole folder again; all kFiles rows must appear.
    w->TextChangAll();
    if (w->grdMusic->ListCount() != kFiles) state.SkipWithError("not every file was listed");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_ListTenThousandFilesSplit)->Unit(benchmark::kMillisecond);

void BM_ListTenThousandFilesNotYetSaved(benchmark::State& state) {
  auto* w = SharedWindow().window;
  for (auto _ : state) {
    // The filter must keep exactly the 5,000 names that were not saved.
    w->TextChangReplace();
    if (w->grdMusic->ListCount() != kFiles / 2) state.SkipWithError("the filter kept the wrong files");
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_ListTenThousandFilesNotYetSaved)->Unit(benchmark::kMillisecond);

// --- copy import against cp + sync ------------------------------------------------
// The same source files (page cache warm for both, read once beforehand),
// copied to fresh folders of the same disk; both end with the data flushed.
constexpr int kCopyFiles = 8;
// 48 << 20 bytes is 48 MiB a file, so one round copies 8 × 48 = 384 MiB.
constexpr qint64 kCopyBytes = qint64{48} << 20;

struct CopySources {
  // The copies are made under this same directory, so the sources and the targets share one disk.
  QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/tunora-copy-bench-XXXXXX")};
  QStringList files;
  int round = 0;
  CopySources() {
    core::SetFlavour(core::Flavour::Manager);
    platform::ui::Script::Enable();
    QDir().mkpath(dir.filePath(QStringLiteral("cd")));
    QByteArray block(1 << 20, Qt::Uninitialized);
    // Every byte is computed from its index, so the content is the same on every run.
    for (int b = 0; b < block.size(); ++b) block[b] = static_cast<char>((b * 131) ^ (b >> 7));
    for (int i = 0; i < kCopyFiles; ++i) {
      const QString path = dir.filePath(QStringLiteral("cd/AVSEQ%1.DAT").arg(i, 2, 10, QLatin1Char('0')));
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
      // The 1 MiB block is written 48 times to reach kCopyBytes.
      for (qint64 w = 0; w < kCopyBytes; w += block.size()) f.write(block);
      files << path;
    }
    // Flushing the new sources here keeps their write-back out of both timed copies.
    QProcess::execute(QStringLiteral("sync"), {});
    // Each source is read once in 1 MiB reads, so that both benchmarks start with the page cache
    // warm.
    for (const QString& path : files) {  // warm the cache
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      while (!f.read(1 << 20).isEmpty()) {
      }
    }
  }
  // The round counter is shared by both benchmarks, so each call gives a new folder, such as
  // album-1 and then cp-2, and no name repeats.
  QString FreshFolder(const QString& kind) {
    const QString folder = dir.filePath(QStringLiteral("%1-%2").arg(kind).arg(++round));
    QDir().mkpath(folder);
    return folder;
  }
};

CopySources& SharedSources() {
  static CopySources sources;
  return sources;
}

void BM_CopyImport(benchmark::State& state) {
  CopySources& sources = SharedSources();
  for (auto _ : state) {
    state.PauseTiming();
    const QString album = sources.FreshFolder(QStringLiteral("album"));
    NewLibrary(sources.dir.filePath(QStringLiteral("copy.mdb")), album, QStringLiteral("0001"));
    auto* copier = new manager::transfer::frmFileCopy;
    // One row per source, with a numbered song name, a fixed artist and the source path in the
    // seventh column.
    for (int i = 0; i < sources.files.size(); ++i)
      copier->grdMusic->AddRow({QString(), QString(), QStringLiteral("เพลง%1").arg(i), QStringLiteral("ศิลปิน"),
                                QString(), QString(), sources.files[i]});
    copier->IdAlbum = QStringLiteral("0001");
    platform::ui::Script::Answer(QStringLiteral("No"));  // no eject at the end
    state.ResumeTiming();
    copier->CopyFileSong();
    state.PauseTiming();
    if (copier->CopiedCount() != kCopyFiles) {
      state.SkipWithError("not every file was copied");
      break;
    }
    // Posted deferred deletes are handled with the timer paused, and the album folder is removed,
    // so that the next round starts on an empty folder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir(album).removeRecursively();
    state.ResumeTiming();
  }
  // The bytes are iterations × 8 × 48 MiB, the same formula as for cp so that the two throughputs
  // compare.
  state.SetBytesProcessed(state.iterations() * kCopyFiles * kCopyBytes);
}
// Real time is used because the flush to disk is spent waiting rather than on this process's CPU.
BENCHMARK(BM_CopyImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CpThenSync(benchmark::State& state) {
  CopySources& sources = SharedSources();
  for (auto _ : state) {
    state.PauseTiming();
    const QString target = sources.FreshFolder(QStringLiteral("cp"));
    state.ResumeTiming();
    // Both the copy and the sync run in child processes, so only wall time captures them.
    QProcess::execute(QStringLiteral("cp"), QStringList(sources.files) << target);
    QProcess::execute(QStringLiteral("sync"), {});
    state.PauseTiming();
    QDir(target).removeRecursively();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * kCopyFiles * kCopyBytes);
}
BENCHMARK(BM_CpThenSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
