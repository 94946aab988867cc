// The song searches on a generated library of 200,000 songs in 16,666
// albums of 12, its files laid out empty (tunora-genlib ... <song-folder>),
// with a warm cache (every benchmark reads the library once before it
// measures). Each row has its reference in the same binary:
//   - the real player's start, from the spawn to a typed key's answer on
//     the banner, the songs loaded (goal under 1 s and within 3x of the
//     same start on an empty library, measured beside it) and its peak
//     memory during the start (the process's VmHWM: goal under 150 MB);
//   - an overlay keystroke, search and shown match, over typed and erased
//     texts (goal p99 under 3 ms, worst under 5 ms), with the pages the
//     keystrokes take from the system, beside a plain scan of every song's
//     search text for the same texts;
//   - each list-search statement to its first rows, a prefix in each mode
//     and the all-songs list at opening (under 50 ms);
//   - the same start with the player on 2 CPUs beside the empty library on
//     the same 2 (goal under 1 s, within 3x);
//   - the least a full read of the library does (every song's row stepped,
//     every album folder listed, nothing else), beside the empty library's
//     start: the room a full start's processor time can never go under;
//   - the real start on 100,000 and on 200,000 songs without title keys
//     beside the same library with them (within 1.5x), its peak once the
//     keys are filled (under 150 MB) and the processor time it took by then.
// TUNORA_BENCH_LIBRARY names a library made beforehand; otherwise one is
// generated into the benchmark's own folder first (about a minute).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <QThread>
#include <benchmark/benchmark.h>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/NameKeyFill.h"
#include "core/Schema.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "library/PlayCountQueue.h"
#include "library/generator/BareReferences.h"
#include "library/generator/LibraryGenerator.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLock.h"
#include "platform/fso/FolderStamp.h"
#include "platform/widgets/ListGrid.h"
#include "player/search/SongPrefixSearch.h"
#include "player/search/TvSongIndex.h"
#include "player/search/TvSongListSnapshot.h"
#include "support/RealStart.h"
#include "support/StartedProgram.h"
#include "support/XDisplay.h"

namespace {

QString BigLibraryFile() {
  static QString file;
  if (!file.isEmpty()) return file;
  const QString home = platform::ProgramFolder();
  file = qEnvironmentVariable("TUNORA_BENCH_LIBRARY");
  if (file.isEmpty()) {
    file = home + QStringLiteral("/big/karaoke.mdb");
    if (!QFile::exists(file)) {
      QDir().mkpath(home + QStringLiteral("/big"));
      bench::library::GenerateLibrary(file, 200000, 16666, home + QStringLiteral("/big/song"));
      bench::library::LayOutSongFiles(file);
    }
  }
  return file;
}

// Connects to the library as the player connects at start; the first time
// reads it once, so that every run measures a warm cache.
bool UseLibrary(const QString& file) {
  static QStringList warmed;
  core::SetFlavour(core::Flavour::Player);
  const QString home = platform::ProgramFolder();
  for (const char* folder : {"song", "Picture", "soundFX"}) QDir(home).mkpath(QString::fromLatin1(folder));
  if (!QFile::exists(file)) return false;
  if (core::Conn().IsOpen() && core::Conn().FilePath() == file) return true;
  core::Conn().Close();
  mConfig::write_ini(QStringLiteral("DataBase"), QStringLiteral("DataBasePath"), file);
  modODBC::Set_ODBC();
  modMain::ConnectData();
  if (!core::Conn().IsOpen()) return false;
  if (!warmed.contains(file)) {
    player::TvSongIndex warm;
    warm.Load();
    warmed << file;
  }
  return true;
}

bool Library() { return UseLibrary(BigLibraryFile()); }

// What the type-ahead banner shows on the screen: the typed line (yellow
// ink in its upper rows) and the song line (any ink in the rows below the
// typed line; the banner's ground is dark, the song line empty until the
// first search has run). The song line holds the search's answer, or, while
// the list is still read, the waiting text, which is no answer.
struct BannerLook {
  bool typed = false, answered = false;
  int typedInk = 0;  // yellow pixels of the typed line
};

constexpr int kBannerWidth = 10680 / 15, kBannerHeight = 1290 / 15;

// The song line's ink on a picture of the banner: the columns it spans in
// the song line's lower rows (the typed line reaches down into its upper
// ones).
struct SongLineInk {
  int left = -1, right = -1;
  bool Any() const { return right >= 0; }
};

SongLineInk InkOfSongLine(const QImage& banner) {
  SongLineInk ink;
  for (int y = 54; y < 80; ++y)
    for (int px = 8; px < kBannerWidth - 4; ++px) {
      const QColor c = banner.pixelColor(px, y);
      if (std::max({c.red(), c.green(), c.blue()}) <= 0x70) continue;
      ink.left = ink.left < 0 ? px : std::min(ink.left, px);
      ink.right = std::max(ink.right, px);
    }
  return ink;
}

// The ink of the waiting text ("กำลังอ่านรายการเพลง...", shown on the song
// line while the list is read), drawn here as the banner draws its song
// line: the same font, colour and place on a ground as dark.
const SongLineInk& WaitingTextInk() {
  static const SongLineInk ink = [] {
    QImage banner(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
    banner.fill(QColor(0x10, 0x14, 0x24));
    QPainter p(&banner);
    p.setFont(QFont(QStringLiteral("Loma"), 24));
    p.setPen(QColor(0xC0, 0x40, 0x00));
    p.drawText(QRect(135 / 15, 495 / 15, (10530 - 135) / 15, 765 / 15), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("กำลังอ่านรายการเพลง..."));
    p.end();
    return InkOfSongLine(banner);
  }();
  return ink;
}

// Whether the song line's ink is the waiting text's: it begins where that
// text begins and ends within 4 % of that text's width of where it ends
// (the screen's resolution may draw the font a little larger than here).
// Every answer ends elsewhere: a song found with its position text at the
// banner's right edge, "ไม่พบรายการเพลง" a fifth of the width shorter.
bool IsWaitingText(const SongLineInk& ink) {
  const SongLineInk& waiting = WaitingTextInk();
  const int width = waiting.right - waiting.left;
  return std::abs(ink.left - waiting.left) <= 4 && std::abs(ink.right - waiting.right) <= width / 25;
}

BannerLook LookAtBanner(tunora::test::XDisplay& x, const QPoint& at) {
  const QImage banner = x.Grab(QRect(at, QSize(kBannerWidth, kBannerHeight)));
  BannerLook look;
  for (int y = 4; y < 46; ++y)
    for (int px = 8; px < 480; ++px) {
      const QColor c = banner.pixelColor(px, y);
      if (c.red() > 0xc0 && c.green() > 0xc0 && c.blue() < 0x60) ++look.typedInk;
    }
  look.typed = look.typedInk > 0;
  const SongLineInk ink = InkOfSongLine(banner);
  look.answered = ink.Any() && !IsWaitingText(ink);
  return look;
}

struct PlayerStart {
  bench::RealStart answered;  // from the spawn to the first key's answer
  double keyToBanner = 0;     // from the first key to the banner mapped
  double keyToTyped = 0;      // from the second key to the typed text grown on the screen
  bool typedWhileReading = false;  // that text showed before the search's answer
};

// One start of the real TunoraPlayer on `home`, until it is interactive: its
// full-screen window mapped, then "1" typed into it the moment it maps (the
// window given the focus, as a click would), the type-ahead banner slid in
// on the screen with the typed "1", and the search's answer shown on its
// song line (the slide takes a few 15 ms steps, the same on every library;
// the waiting text the song line shows while the list is read is no answer).
// Returns the seconds from the spawn to the answer, the process's VmHWM
// then, and the seconds from the key to the typed text on the screen; or
// the error.
// With `cpus` above 0 the player runs on that many CPUs; with `settled`,
// the peak is read again once settled() holds (the start's work aside done).
PlayerStart StartRealPlayer(tunora::test::XDisplay& x, const QString& home, int cpus = 0,
                            const std::function<bool()>& settled = {}) {
  core::SetFlavour(core::Flavour::Player);
  const QByteArray title = core::ProgramTitle().toLocal8Bit();
  const QSize screen = x.ScreenSize();
  const int overlayWidth = kBannerWidth, overlayHeight = kBannerHeight;
  // The last start's windows have gone.
  bench::WaitUntil([&] { return !x.WindowOfSize(screen.width(), screen.height()); }, 10000);
  PlayerStart result;
  bench::RealStart& start = result.answered;
  bench::StartedProgram player(QStringLiteral("TunoraPlayer"), home, cpus);
  // Mapped: a window of the screen's size, and the player's window viewable
  // (a window manager maps its frame and the window one after the other).
  const auto mapped = [&] {
    return x.WindowOfSize(screen.width(), screen.height()) && x.FocusWindowNamed(title.constData());
  };
  if (!bench::WaitUntil([&] { return !player.running() || mapped(); }, 60000) || !player.running()) {
    start.error = QStringLiteral("the player window did not come up: ") + player.error();
    fprintf(stderr, "%s\n", qPrintable(start.error));
    return result;
  }
  const double keyAt = player.Seconds();
  x.Tap('1');
  // The banner is mapped above the screen, then comes down 200 twips a
  // 15 ms step.
  const auto coming = [&] { return x.WindowOfSize(overlayWidth, overlayHeight).has_value(); };
  if (!bench::WaitUntil(coming, 30000)) {
    start.error = QStringLiteral("the typed key brought no search banner");
    fprintf(stderr, "%s\n", qPrintable(start.error));
    return result;
  }
  result.keyToBanner = player.Seconds() - keyAt;
  BannerLook look;
  const auto typed = [&] {
    const auto overlay = x.WindowOfSize(overlayWidth, overlayHeight);
    if (!overlay || overlay->y() < 0) return false;
    look = LookAtBanner(x, *overlay);
    return look.typed;
  };
  if (!bench::WaitUntil(typed, 30000)) {
    start.error = QStringLiteral("the typed key brought no search banner");
    fprintf(stderr, "%s\n", qPrintable(start.error));
    return result;
  }
  // A second key, typed on the banner slid in, most often while the list is
  // still being read: the typed line grows.
  const int inkBefore = look.typedInk;
  const double secondAt = player.Seconds();
  x.Tap('0');
  const auto grown = [&] {
    const auto overlay = x.WindowOfSize(overlayWidth, overlayHeight);
    if (!overlay || overlay->y() < 0) return false;
    look = LookAtBanner(x, *overlay);
    return look.typedInk > inkBefore + 20;
  };
  if (!bench::WaitUntil(grown, 30000)) {
    start.error = QStringLiteral("the second key did not show");
    fprintf(stderr, "%s\n", qPrintable(start.error));
    return result;
  }
  result.keyToTyped = player.Seconds() - secondAt;
  result.typedWhileReading = !look.answered;
  const auto answered = [&] {
    const auto overlay = x.WindowOfSize(overlayWidth, overlayHeight);
    return overlay && overlay->y() >= 0 && LookAtBanner(x, *overlay).answered;
  };
  if (!bench::WaitUntil(answered, 60000)) {
    start.error = QStringLiteral("the typed key got no answer");
    fprintf(stderr, "%s\n", qPrintable(start.error));
    return result;
  }
  start.seconds = player.Seconds();
  start.peakMegabytes = player.PeakMegabytes();
  start.cpuSeconds = player.CpuSeconds();
  if (cpus > 0) start.pinnedCpus = player.AllowedCpus();
  if (settled) {
    if (!bench::WaitUntil([&] { return !player.running() || settled(); }, 300000) || !player.running()) {
      start.error = QStringLiteral("the start's work aside did not end");
      fprintf(stderr, "%s\n", qPrintable(start.error));
      return result;
    }
    start.settledPeakMegabytes = player.PeakMegabytes();
    start.settledCpuSeconds = player.CpuSeconds();
  }
  return result;
}

// Whether the file or folder was last written beyond the clock's grain: the
// player keeps no song list of a library or album folder written later.
bool Settled(const QString& path) {
  struct stat info;
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
         platform::FolderStamp::SettledTime(info.st_mtime) && platform::FolderStamp::SettledTime(info.st_ctime);
}

// Waits until the program folder's library and its album folders have
// settled, so that a start keeps its list for the next, as on a library
// laid out earlier in the day. Not timed.
void WaitUntilSettled(const QString& home) {
  const QString db = home + QStringLiteral("/karaoke.mdb");
  QStringList paths{db};
  {
    platform::db::Connection library;
    library.OpenFile(db);
    for (auto rows = library.Query("SELECT pathFile FROM album"); !rows.AtEnd(); rows.MoveNext())
      paths << rows.Value(0).toString();
  }
  bench::WaitUntil([&] { return std::all_of(paths.begin(), paths.end(), Settled); }, 60000);
}

// The program folder the real starts run on: the 200,000 songs, or (the
// reference) an empty library; settled, as a library laid out before.
QString RealProgramFolder(bool songs) {
  const QString home = bench::StartedProgram::ProgramFolder(
      platform::ProgramFolder() + (songs ? QStringLiteral("/real-library") : QStringLiteral("/real-empty")),
      songs ? BigLibraryFile() : QString());
  WaitUntilSettled(home);
  return home;
}

// The real start, as a user waits for it: TunoraPlayer spawned on a program
// folder holding the generated library (library:1) and, as its reference, an
// empty one (library:0). Goals: under 1 s, within 3x of the empty library,
// peak memory under 150 MB.
void BM_RealPlayerStart(benchmark::State& state) {
  const bool songs = state.range(0) != 0;
  const QString home = RealProgramFolder(songs);
  // A first start of its own, untimed and left to run until it has kept its
  // list (a timed start ends as soon as it answers, before it keeps one),
  // as the evening before did: the timed starts take that list.
  {
    const QDir cache(home + QStringLiteral("/cache/tunora"));
    bench::StartedProgram player(QStringLiteral("TunoraPlayer"), home);
    bench::WaitUntil(
        [&] { return !player.running() || !cache.entryList({QStringLiteral("songlist-*.bin")}, QDir::Files).isEmpty(); },
        120000);
  }
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) { return StartRealPlayer(x, home).answered; });
}
BENCHMARK(BM_RealPlayerStart)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Repetitions(3);

// The same starts with the song list's snapshot gone before each (the
// program folder's cache emptied), as the first start on a library, or the
// start after any change but the player's own counts: every song read and
// every folder listed.
void BM_RealPlayerStartFullRead(benchmark::State& state) {
  const bool songs = state.range(0) != 0;
  const QString home = RealProgramFolder(songs);
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) {
    QDir(home + QStringLiteral("/cache")).removeRecursively();
    return StartRealPlayer(x, home).answered;
  });
}
BENCHMARK(BM_RealPlayerStartFullRead)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Every song's row stepped through SQLite in title order, the columns the
// list shows read out as text (neither the key nor the rowid, which the
// read also takes), with a full read's small page cache. Returns the rows.
long StepEverySong(const QByteArray& file) {
  sqlite3* db = nullptr;
  long rows = 0;
  if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(db, "PRAGMA cache_size = -2048", nullptr, nullptr, nullptr);
    rows = bench::library::RunBareStatement(
        db, QStringLiteral("SELECT id, name, namesong, pathFileTo, TimeStart, TimeStop, idAlbum FROM song "
                           "INDEXED BY song_name_key WHERE idAlbum IS NOT NULL ORDER BY nameSortKey, id"));
  }
  sqlite3_close(db);
  return rows;
}

// Every album folder listed once, with as little as a listing takes: each
// opened by its last name under its parent (the parent kept open while the
// folders under it follow one another), its entries read with getdents64
// into one buffer until the end, closed. Returns the entries.
long ListEveryAlbumFolder(const std::vector<QByteArray>& folders) {
  long entries = 0;
  alignas(8) static char buffer[64 * 1024];
  QByteArray parentPath;
  int parent = -1;
  for (const QByteArray& folder : folders) {
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash <= 0) continue;
    if (folder.left(slash) != parentPath) {
      if (parent >= 0) close(parent);
      parentPath = folder.left(slash);
      parent = open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    const int fd = openat(parent, folder.constData() + slash + 1, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    for (;;) {
      const long got = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
      if (got <= 0) break;
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        ++entries;
        at += entry->d_reclen;
      }
    }
    close(fd);
  }
  if (parent >= 0) close(parent);
  return entries;
}

// The least any full read of the library must do, on one thread of this
// process, with nothing packed, looked up or kept: every song's row stepped
// (step_cpu_s) and every album folder listed (list_cpu_s); cpu_s is both.
// A full start takes at least the empty library's start plus this, so
// within 2x of the empty library asks this to take less than that start.
void BM_FullReadFloor(benchmark::State& state) {
  const QString home = RealProgramFolder(true);
  const QByteArray file = QFile::encodeName(home + QStringLiteral("/karaoke.mdb"));
  std::vector<QByteArray> folders;
  {
    platform::db::Connection db;
    db.OpenFile(home + QStringLiteral("/karaoke.mdb"));
    for (auto rows = db.Query(QStringLiteral("SELECT pathFile FROM album ORDER BY rowid")); !rows.AtEnd();
         rows.MoveNext())
      folders.push_back(QFile::encodeName(rows.Value(0).toString().trimmed()));
    db.Close();
  }
  std::vector<double> step, list;
  long rows = 0, entries = 0;
  for (auto _ : state) {
    const double begun = ThreadCpuSeconds();
    rows = StepEverySong(file);
    const double stepped = ThreadCpuSeconds();
    entries = ListEveryAlbumFolder(folders);
    const double listed = ThreadCpuSeconds();
    step.push_back(stepped - begun);
    list.push_back(listed - stepped);
    state.SetIterationTime(listed - begun);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["step_cpu_s"] = median(step);
  state.counters["list_cpu_s"] = median(list);
  state.counters["cpu_s"] = median(step) + median(list);
  state.counters["rows"] = double(rows);
  state.counters["entries"] = double(entries);
  if (rows != 200000) state.SkipWithError("the library's songs were not all stepped");
}
BENCHMARK(BM_FullReadFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

// Three songs sung since the last start, counted as the player counts them:
// the list read as a start reads it (here, taken from what the last start
// kept, in the program folder's cache) and each song handed to the player's
// count writer, which follows that list. Not timed.
void SingThreeSongs(const QString& home) {
  const QByteArray cache = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
  {
    platform::db::Connection db;
    db.OpenFile(home + QStringLiteral("/karaoke.mdb"));
    player::TvSongIndex list;
    list.Read(db);
    QStringList songs;
    for (auto rows = db.Query(QStringLiteral("SELECT id FROM song ORDER BY rowid LIMIT 3")); !rows.AtEnd();
         rows.MoveNext())
      songs << rows.Value(0).toString();
    for (const QString& song : songs) library::PlayCountQueue::Count(db, song);
    library::PlayCountQueue::WaitWritten(600000);
    db.Close();
  }
  qputenv("XDG_CACHE_HOME", cache);
}

// The starts after an evening's songs: their counts are the only change to
// the library since the last start, which a start takes the kept list through.
void BM_RealPlayerStartAfterSongs(benchmark::State& state) {
  const bool songs = state.range(0) != 0;
  const QString home = RealProgramFolder(songs);
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) {
    SingThreeSongs(home);
    return StartRealPlayer(x, home).answered;
  });
}
BENCHMARK(BM_RealPlayerStartAfterSongs)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// An album imported between two starts, as the manager imports one: its
// folder and 12 files laid out, its row and its songs' rows written without
// title keys; and a title changed by another program (its key cleared by
// the library's trigger). Not timed.
void ImportAnAlbum(const QString& home) {
  platform::db::Connection db;
  db.OpenFile(home + QStringLiteral("/karaoke.mdb"));
  const qint64 round = db.Scalar(QStringLiteral("SELECT count(*) FROM album WHERE id LIKE 'IMPORT%'")).toLongLong();
  const QString id = QStringLiteral("IMPORT%1").arg(round);
  const QString folder = home + QStringLiteral("/imported/") + id;
  QDir().mkpath(folder);
  platform::db::Transaction import(db);
  db.Execute(QStringLiteral("INSERT INTO album (id, nameAlbum, pathFile) VALUES (?1, ?2, ?3)"),
             {id, QStringLiteral("อัลบั้มใหม่ %1").arg(round), folder});
  for (int n = 0; n < 12; ++n) {
    const QString file = QStringLiteral("%1.mp3").arg(n);
    QFile(folder + QLatin1Char('/') + file).open(QIODevice::WriteOnly);
    db.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, pathFileTo, vote, TimeStart, TimeStop) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, 0, '0', '0')"),
               {QStringLiteral("I%1-%2").arg(round).arg(n), id, QStringLiteral("เพลงใหม่ %1 %2").arg(round).arg(n),
                QStringLiteral("นักร้อง"), file});
  }
  db.Execute(QStringLiteral("UPDATE song SET name = name || ' (แก้)' WHERE rowid = (SELECT min(rowid) FROM song)"));
  import.Commit();
  db.Close();
}

// What the last start did while the player ran its evening, which the
// benchmark's start, ended once it answers, has no time for: the title keys
// it found missing filled, and its list kept (read as a start reads it, in
// the program folder's cache: from what the start before kept when that
// holds). Not timed.
void EndTheLastEvening(const QString& home) {
  const QByteArray cache = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toLocal8Bit());
  {
    platform::db::Connection db;
    db.OpenFile(home + QStringLiteral("/karaoke.mdb"));
    core::schema::FillNameSortKeys(db);
    core::schema::NameKeyFill::Wait();
    player::TvSongIndex list;
    list.Read(db);
    db.Close();
  }
  qputenv("XDG_CACHE_HOME", cache);
}

// The starts after such an import, which read the library in full: the
// library (a copy of its own, library:1) and the empty one (library:0)
// given the same import before each start.
void BM_RealPlayerStartAfterImport(benchmark::State& state) {
  const bool songs = state.range(0) != 0;
  const QString home = bench::StartedProgram::ProgramFolder(
      platform::ProgramFolder() + (songs ? QStringLiteral("/real-imports") : QStringLiteral("/real-imports-empty")),
      songs ? BigLibraryFile() : QString());
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) {
    EndTheLastEvening(home);
    ImportAnAlbum(home);
    return StartRealPlayer(x, home).answered;
  });
}
BENCHMARK(BM_RealPlayerStartAfterImport)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The same starts on a machine of 2 cores, as many karaoke rooms have: the
// player (and every thread it starts) pinned to 2 CPUs, on the empty library
// (library:0, the reference) and on the songs (library:1) alike, the same 2
// CPUs for both ($TUNORA_BENCH_CPUS, "4,5", names them; the label shows the
// CPUs each ran on). Goals: under 1 s, within 3x of the empty library.
void BM_RealPlayerStartTwoCores(benchmark::State& state) {
  const bool songs = state.range(0) != 0;
  const QString home = RealProgramFolder(songs);
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) { return StartRealPlayer(x, home, 2).answered; });
}
BENCHMARK(BM_RealPlayerStartTwoCores)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// A library of 100,000 songs in 8,334 albums of 12, its files laid out, or
// the library of 200,000 (BigLibraryFile); with `keys` off, the same library
// without a single title key, as the earlier version, another tool or an old
// backup leaves it.
QString LibraryWithKeys(int songs, bool keys) {
  static QString keyed100k;
  QString keyed;
  if (songs == 200000) {
    keyed = BigLibraryFile();
  } else {
    keyed = platform::ProgramFolder() + QStringLiteral("/big100k/karaoke.mdb");
    if (!QFile::exists(keyed)) {
      QDir().mkpath(QFileInfo(keyed).path());
      bench::library::GenerateLibrary(keyed, 100000, 8334, QFileInfo(keyed).path() + QStringLiteral("/song"));
      bench::library::LayOutSongFiles(keyed);
    }
  }
  if (keys) return keyed;
  const QString folder = platform::ProgramFolder() + QStringLiteral("/keyless-%1").arg(songs);
  const QString keyless = folder + QStringLiteral("/karaoke.mdb");
  if (!QFile::exists(keyless)) {
    QDir().mkpath(folder);
    const QString making = keyless + QStringLiteral(".making");
    QFile::remove(making);
    QFile::copy(keyed, making);
    {
      platform::db::Connection db;
      db.OpenFile(making);
      db.Execute(QStringLiteral("UPDATE song SET nameSortKey = NULL"));
    }
    QFile::remove(platform::db::LockFilePath(making));
    QFile::rename(making, keyless);
  }
  return keyless;
}

// Whether no song of the file lacks its title key, asked at most every
// 100 ms (each look holds off the fill's next write for a moment).
bool EveryTitleKeyIn(const QString& file) {
  QThread::msleep(100);
  try {
    platform::db::Connection db;
    db.OpenFile(file);
    return db.Scalar(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM song WHERE nameSortKey IS NULL)")).toLongLong() != 0;
  } catch (const platform::BasicError&) {
    return false;  // busy with the fill's write: asked again
  }
}

// The real start on a library without title keys (keys:0) beside the same
// library with them (keys:1), 100,000 and 200,000 songs: "1" typed the
// moment the window maps, answered by the banner. Every start gets a fresh
// copy of the library (before the clock runs), since a start fills the keys
// it finds missing. Goal: the keyless start within 1.5x of the keyed one.
// Its peak is read at the answer (peak_MB) and again once every title key is
// in the file (settled_peak_MB, the keys filled aside; at once for the keyed
// library): goal under 150 MB; settled_cpu_s is the processor time the
// player had spent by then (cpu_s: by the answer).
void BM_RealPlayerStartTitleKeys(benchmark::State& state) {
  const auto songs = int(state.range(0));
  const bool keys = state.range(1) != 0;
  const QString library = LibraryWithKeys(songs, keys);
  const QString home = bench::StartedProgram::ProgramFolder(
      platform::ProgramFolder() + QStringLiteral("/real-%1-%2").arg(songs).arg(keys ? "keys" : "keyless"), library);
  const QString db = home + QStringLiteral("/karaoke.mdb");
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) {
    // The last start was killed, perhaps within a fill step: its journal goes too.
    for (const QString& file : {db, db + QStringLiteral("-journal")}) QFile::remove(file);
    if (!QFile::copy(library, db)) {
      bench::RealStart failed;
      failed.error = QStringLiteral("cannot copy ") + library;
      return failed;
    }
    return StartRealPlayer(x, home, 0, [&] { return EveryTitleKeyIn(db); }).answered;
  }, state.range(1));
}
BENCHMARK(BM_RealPlayerStartTitleKeys)->ArgNames({"songs", "keys"})->Args({100000, 1})->Args({100000, 0})
    ->Args({200000, 1})->Args({200000, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(3);

// The title-key fill alone, as the keyless start runs it aside: every key of
// a fresh keyless copy of the 200,000 songs (songs:200000) filled in steps
// of the fill's songs per step (step: 0 its own, otherwise that many),
// timed until every key is in; cpu_s is the processor time it took (the
// benchmark's process does nothing else meanwhile) and peak_growth_MB how
// far the fill raised the process's peak memory. With writer:1 another
// connection, as the manager's play counts, writes a count every 20 ms
// meanwhile with the usual wait for the lock: longest_write_ms is its
// longest write, the longest the fill made it wait (its own processor time
// is left out of cpu_s).
class PlayCountsBeside {
 public:
  explicit PlayCountsBeside(const QString& file) {
    thread_ = std::thread([this, file] { Run(file); });
  }
  ~PlayCountsBeside() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  double longestMs() const { return longestMs_; }
  double cpuSeconds() const { return cpuSeconds_; }
  int failed() const { return failed_; }

 private:
  void Run(const QString& file) {
    platform::db::Connection db;
    db.OpenFile(file);
    for (int n = 0; !stop_; ++n) {
      QElapsedTimer clock;
      clock.start();
      try {
        db.Execute(QStringLiteral("UPDATE song SET vote = vote + 1 WHERE rowid = ?1"), {1 + (n * 7919) % 200000});
      } catch (const platform::BasicError&) {
        ++failed_;
      }
      longestMs_ = std::max(longestMs_, clock.nsecsElapsed() / 1e6);
      QThread::msleep(20);
    }
    rusage use{};
    ::getrusage(RUSAGE_THREAD, &use);
    cpuSeconds_ = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                  double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  }

  std::atomic<bool> stop_{false};
  double longestMs_ = 0, cpuSeconds_ = 0;
  int failed_ = 0;
  std::thread thread_;
};

// This process's resident memory now (VmRSS) or its peak (VmHWM), in MiB;
// ResetPeakMemory() brings the peak down to what is resident now.
double OwnMegabytes(const char* name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray key = QByteArray(name) + ':';
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}
void ResetPeakMemory() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

void BM_TitleKeyFill(benchmark::State& state) {
  const auto songs = int(state.range(0));
  const QString library = LibraryWithKeys(songs, false);
  const QString file = platform::ProgramFolder() + QStringLiteral("/fill-%1/karaoke.mdb").arg(songs);
  QDir().mkpath(QFileInfo(file).path());
  const int step = int(state.range(1));
  const bool writer = state.range(2) != 0;
  core::schema::NameKeyFill::SetSongsPerStep(step > 0 ? step : core::schema::NameKeyFill::kSongsPerStep);
  std::vector<double> cpu, longest, growth;
  const auto processorSeconds = [] {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
  };
  for (auto _ : state) {
    state.PauseTiming();
    for (const QString& f : {file, file + QStringLiteral("-journal")}) QFile::remove(f);
    QFile::copy(library, file);
    platform::db::Connection db;
    db.OpenFile(file);
    std::unique_ptr<PlayCountsBeside> counts;
    if (writer) counts = std::make_unique<PlayCountsBeside>(file);
    ResetPeakMemory();
    const double residentBefore = OwnMegabytes("VmRSS");
    const double before = processorSeconds();
    state.ResumeTiming();
    core::schema::FillNameSortKeys(db);
    core::schema::NameKeyFill::Wait();
    state.PauseTiming();
    growth.push_back(OwnMegabytes("VmHWM") - residentBefore);
    double writerCpu = 0;
    if (counts) {
      counts->Stop();
      writerCpu = counts->cpuSeconds();
      longest.push_back(counts->longestMs());
      if (counts->failed() > 0) state.SkipWithError("a play count was not written");
    }
    cpu.push_back(processorSeconds() - before - writerCpu);
    if (!core::schema::NameSortKeysComplete(db)) state.SkipWithError("not every key was filled");
    state.ResumeTiming();
  }
  core::schema::NameKeyFill::SetSongsPerStep(core::schema::NameKeyFill::kSongsPerStep);
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_s"] = cpu.empty() ? 0 : cpu[cpu.size() / 2];
  state.counters["peak_growth_MB"] = growth.empty() ? 0 : *std::max_element(growth.begin(), growth.end());
  if (!longest.empty()) state.counters["longest_write_ms"] = *std::max_element(longest.begin(), longest.end());
}
BENCHMARK(BM_TitleKeyFill)->ArgNames({"songs", "step", "writer"})->Args({200000, 0, 0})->Args({200000, 2000, 0})
    ->Args({200000, 0, 1})->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// The window live while the song list is read: the same starts, "1" typed
// the moment the window maps, "0" once the banner has slid in with it; timed
// from that second key to the typed line grown on the screen (goal under
// 50 ms). while_reading counts the timed starts whose "10" showed before the
// search's answer, the list still being read; banner_ms is the median from
// the first key to the banner mapped, start-up's last steps included.
void BM_RealPlayerWindowLive(benchmark::State& state) {
  const bool songs = state.range(0) != 0;
  const QString home = RealProgramFolder(songs);
  int starts = 0, whileReading = 0;
  std::vector<double> banner;
  bench::TimeRealStarts(state, [&](tunora::test::XDisplay& x) {
    const PlayerStart start = StartRealPlayer(x, home);
    // The first start, untimed, warms the cache.
    if (starts++ > 0 && start.answered.error.isEmpty()) {
      if (start.typedWhileReading) ++whileReading;
      banner.push_back(start.keyToBanner);
    }
    bench::RealStart live = start.answered;
    live.seconds = start.keyToTyped;
    return live;
  });
  std::sort(banner.begin(), banner.end());
  if (!banner.empty()) state.counters["banner_ms"] = banner[banner.size() / 2] * 1000.0;
  state.counters["while_reading"] = whileReading;
}
BENCHMARK(BM_RealPlayerWindowLive)->ArgName("library")->Arg(0)->Arg(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The processor time of this process so far, every thread's (user and system).
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The part of the start the library's size decides: the overlay's song list
// loaded, read in full (kept:0, every song read, its file looked for, its
// text packed, the list kept for the next start; the kept list removed
// first) or taken as the start before kept it (kept:1). cpu_s is the median
// processor time of a load, every thread's: for kept:0, the full read's own,
// beside BM_FullReadFloor's.
void BM_OverlayLoad(benchmark::State& state) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  const bool kept = state.range(0) != 0;
  double songs = 0;
  std::vector<double> cpu;
  for (auto _ : state) {
    if (!kept) {
      state.PauseTiming();
      QDir(player::TvSongListSnapshot::CacheFolder()).removeRecursively();
      state.ResumeTiming();
    }
    const double before = ProcessCpuSeconds();
    player::TvSongIndex index;
    index.Load();
    cpu.push_back(ProcessCpuSeconds() - before);
    songs = index.size();
  }
  std::sort(cpu.begin(), cpu.end());
  state.counters["songs"] = songs;
  if (!cpu.empty()) state.counters["cpu_s"] = cpu[cpu.size() / 2];
}
BENCHMARK(BM_OverlayLoad)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)
    ->Repetitions(3);

// Texts typed a character at a time and erased again, as users search:
// song codes, Thai and Latin titles, an album name, a file extension.
const char* const kTyped[] = {"10001", "รักหนาว", "คิดถึง", "love song", "อัลบั้ม ฝน", "Tunora", ".dat", "ทะเลดาว"};

// The steps of every typed text: a character at a time, then erased.
QStringList TypedSteps() {
  QStringList steps;
  for (const char* typed : kTyped) {
    const QString text = QString::fromUtf8(typed);
    for (int k = 1; k <= text.size(); ++k) steps << text.left(k);
    for (int k = text.size() - 1; k >= 1; --k) steps << text.left(k);
  }
  return steps;
}

const player::TvSongIndex& LoadedIndex() {
  static player::TvSongIndex index;
  if (index.size() == 0) index.Load();
  return index;
}

// Pages the process has taken from the system so far (its minor faults,
// every thread's): a page fault is dear in a virtual machine.
long PagesTaken() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Times each step (a search and what it shows) and reports the spread, with
// the pages the steps took (per round of every text typed and erased, and
// the slowest step's).
template <typename Step>
void TimeSteps(benchmark::State& state, Step&& step) {
  const QStringList steps = TypedSteps();
  std::vector<double> micros;
  double worst = 0;
  QString worstText;
  long pages = 0, worstPages = 0;
  for (auto _ : state) {
    for (const QString& text : steps) {
      const long before = PagesTaken();
      QElapsedTimer clock;
      clock.start();
      step(text);
      micros.push_back(double(clock.nsecsElapsed()) / 1000.0);
      const long taken = PagesTaken() - before;
      pages += taken;
      if (micros.back() > worst) {
        worst = micros.back();
        worstText = text;
        worstPages = taken;
      }
    }
  }
  state.counters["pages_per_round"] = double(pages) / double(state.iterations());
  state.counters["slowest_pages"] = double(worstPages);
  std::sort(micros.begin(), micros.end());
  state.counters["keystrokes"] = double(micros.size());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["worst_us"] = micros.back();
  state.SetLabel(("slowest: \"" + worstText + "\"").toStdString());
}

void BM_OverlayKeystroke(benchmark::State& state) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  const player::TvSongIndex& index = LoadedIndex();
  TimeSteps(state, [&](const QString& text) {
    const QVector<int> found = index.FastFind(text);
    const QString shown = found.isEmpty() ? QString() : index.song(found.first()).displayLine();
    benchmark::DoNotOptimize(shown);
  });
  state.counters["songs"] = index.size();
}
BENCHMARK(BM_OverlayKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// The reference: the same texts found by one plain scan of every song's
// search text (UTF-8, byte by byte), the least any search reading every song
// does per keystroke.
void BM_OverlayPlainScanReference(benchmark::State& state) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  const player::TvSongIndex& index = LoadedIndex();
  std::string texts;
  std::vector<std::size_t> starts{0};
  for (int i = 0; i < index.size(); ++i) {
    texts += index.searchText(i).toStdString();
    starts.push_back(texts.size());
  }
  TimeSteps(state, [&](const QString& text) {
    const std::string needle = text.toStdString();
    std::vector<int> found;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i)
      if (memmem(texts.data() + starts[i], starts[i + 1] - starts[i], needle.data(), needle.size()))
        found.push_back(int(i));
    benchmark::DoNotOptimize(found);
  });
  state.counters["songs"] = index.size();
}
BENCHMARK(BM_OverlayPlainScanReference)->Unit(benchmark::kMillisecond)->Iterations(20);

// One statement to the rows the list search shows first, in a grid.
void BM_ListSearchFirstRows(benchmark::State& state, int mode, const char* typed) {
  if (!Library()) {
    state.SkipWithError("no library");
    return;
  }
  platform::widgets::ListGrid grid;
  int rows = 0;
  for (auto _ : state) {
    QString text = QString::fromUtf8(typed);
    player::SongPrefixSearch search(text, mode);
    const auto page = search.NextPage();
    grid.Clear();
    for (const auto& r : page) grid.AddRow({QString(), r.id, r.title, r.artist, r.fileName, r.album});
    rows = grid.ListCount();
  }
  state.counters["rows"] = rows;
}
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, all_songs_at_opening, 2, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, code_1, 1, "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, code_12345, 1, "12345")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, title_thai, 2, "ค")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, title_thai_last_letter, 2, "ฮ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, title_latin, 2, "love")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, album_every, 3, "อัลบั้ม")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, album_few, 3, "อัลบั้ม ฝนดาว")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, artist, 4, "นภา")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListSearchFirstRows, artist_none, 4, "zz")->Unit(benchmark::kMillisecond);

}  // namespace
