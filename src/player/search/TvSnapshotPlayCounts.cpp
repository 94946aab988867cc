#include "player/search/TvSnapshotPlayCounts.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "library/PlayCountQueue.h"
#include "platform/fso/TemporaryFile.h"
#include "player/search/TvSnapshotStream.h"
#include "player/search/TvSongListSnapshot.h"

namespace player {
namespace {

constexpr char kMagic[8] = {'T', 'N', 'S', 'L', 'C', 'N', 'T', '1'};
constexpr std::uint32_t kFormat = 2;
constexpr char kSuffix[] = ".counted";

// The list this program took or kept, and where counts moved its library.
struct Followed {
  QString library, snapshotFile;
  TvSnapshotPlayCounts::State kept, now;
  bool active = false;
};

std::mutex followedLock;
Followed& TheFollowed() {
  // Never destroyed: the count writer may tell of a count at the program's end.
  static auto* followed = new Followed;
  return *followed;
}

}  // namespace

QString TvSnapshotPlayCounts::FileBeside(const QString& snapshotFile) {
  QString file = snapshotFile;
  const QLatin1String snapshotSuffix(TvSongListSnapshot::kSuffix);
  if (file.endsWith(snapshotSuffix)) file.chop(snapshotSuffix.size());
  return file + QLatin1String(kSuffix);
}

void TvSnapshotPlayCounts::Follow(const QString& library, const QString& snapshotFile, const State& kept,
                                  const State& now) {
  static std::once_flag watching;
  std::call_once(watching, [] { library::PlayCountQueue::WatchCommits(&TvSnapshotPlayCounts::NoteCount); });
  const std::lock_guard<std::mutex> lock(followedLock);
  Followed& followed = TheFollowed();
  followed = {library, snapshotFile, kept, now, true};
  if (kept == now) QFile::remove(FileBeside(snapshotFile));
}

void TvSnapshotPlayCounts::NoteCount(const QString& library, const State& before, const State& after) {
  Followed noted;
  {
    const std::lock_guard<std::mutex> lock(followedLock);
    Followed& followed = TheFollowed();
    if (!followed.active || followed.library != library) return;
    // Something else committed since the list's state: no later count mends that.
    if (before != followed.now) {
      followed.active = false;
      return;
    }
    followed.now = after;
    noted = followed;
  }
  // Written outside the lock (a start's read never waits on the cache's
  // disk for it); counts are told one after the other, from one thread.
  Write(noted.library, noted.snapshotFile, noted.kept, noted.now);
}

void TvSnapshotPlayCounts::Write(const QString& library, const QString& snapshotFile, const State& kept,
                                 const State& now) {
  try {
    platform::TemporaryFile file(QFileInfo(snapshotFile).path(), QLatin1String(TvSongListSnapshot::kTemporaryPrefix),
                                 QStringLiteral(".tmp"));
    const int fd = ::open(QFile::encodeName(file.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return;
    TvSnapshotWriter out(fd);
    out.Put(kMagic, sizeof kMagic);
    out.Value(kFormat);
    const QByteArray name = QFile::encodeName(library);
    out.Bytes(std::string_view(name.constData(), std::size_t(name.size())));
    out.Value(kept);
    out.Value(now);
    out.End();
    const bool written = out.Finish();
    if (::close(fd) != 0 || !written) return;
    file.PublishFlushed(FileBeside(snapshotFile), true);
  } catch (...) {
    // Not kept: the next start reads the library in full.
  }
}

bool TvSnapshotPlayCounts::MovedOnlyByCounts(const QString& library, const QString& snapshotFile, const State& kept,
                                             const State& now) {
  const int fd = ::open(QFile::encodeName(FileBeside(snapshotFile)).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  TvSnapshotReader in(fd);
  char magic[sizeof kMagic];
  std::uint32_t format = 0;
  QByteArray name;
  State from, to;
  const bool moved = in.Take(magic, sizeof magic) && std::memcmp(magic, kMagic, sizeof magic) == 0 &&
                     in.Value(format) && format == kFormat && in.Bytes(name) && in.Value(from) && in.Value(to) &&
                     in.TakeEnd() && name == QFile::encodeName(library) && from == kept && to == now;
  ::close(fd);
  return moved;
}

}  // namespace player
