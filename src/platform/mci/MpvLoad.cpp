#include "platform/mci/MpvLoad.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/fso/Fso.h"

namespace platform::mci {

namespace {

// How often the file is read again while mpv loads it.
constexpr qint64 kLookEveryMs = 1000;

struct Hold {
  std::mutex lock;
  std::condition_variable changed;
  bool on = false;
  int held = 0;
};

Hold& Holding() {
  static Hold hold;
  return hold;
}

void WaitWhileHeld() {
  Hold& hold = Holding();
  std::unique_lock<std::mutex> held(hold.lock);
  if (!hold.on) return;
  ++hold.held;
  hold.changed.wait(held, [&] { return !hold.on; });
  --hold.held;
}

// How much of the file a look reads where mpv reads it: more than mpv asks
// in one read, so that a read of mpv's held past a bad stretch holds it too.
constexpr qint64 kLookBytes = qint64(1) << 20;

// A file that answers gives its first byte, and what lies where mpv reads
// it, back (or its error): a share that stalls part way, or a bad stretch
// of a disk under mpv's read, holds this look as it holds mpv.
void ReadWhereMpvReads(const QString& path, const QString& canonical) {
  const std::vector<qint64> places = MpvReadPlaces(canonical);
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<char> buffer(static_cast<std::size_t>(kLookBytes));
  (void)!::pread(fd, buffer.data(), 1, 0);
  for (const qint64 place : places) (void)!::pread(fd, buffer.data(), buffer.size(), off_t(place));
  ::close(fd);
}

}  // namespace

namespace {

// The descriptors of this process open on the file `canonical`.
std::vector<QByteArray> DescriptorsOn(const QString& canonical) {
  std::vector<QByteArray> found;
  if (canonical.isEmpty()) return found;
  const QByteArray wanted = QFile::encodeName(canonical);
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return found;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    char target[PATH_MAX];
    const QByteArray link = QByteArray("/proc/self/fd/") + entry->d_name;
    const ssize_t size = ::readlink(link.constData(), target, sizeof target);
    if (size > 0 && QByteArrayView(target, size) == QByteArrayView(wanted)) found.push_back(entry->d_name);
  }
  ::closedir(fds);
  return found;
}

bool IsRead(long call) {
  return call == SYS_read || call == SYS_pread64 || call == SYS_readv || call == SYS_preadv || call == SYS_preadv2;
}

}  // namespace

std::vector<qint64> MpvReadPlaces(const QString& canonical) {
  std::vector<qint64> places;
  for (const QByteArray& fd : DescriptorsOn(canonical)) {
    QFile info(QStringLiteral("/proc/self/fdinfo/") + QString::fromLatin1(fd));
    if (!info.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : info.readAll().split('\n'))
      if (line.startsWith("pos:")) places.push_back(line.mid(4).trimmed().toLongLong());
  }
  std::sort(places.begin(), places.end());
  return places;
}

bool MpvReadWaiting(const QString& canonical) {
  const std::vector<QByteArray> fds = DescriptorsOn(canonical);
  if (fds.empty()) return false;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return false;
  bool waiting = false;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.' || waiting) continue;
    // "number first-argument …" for a thread in a system call.
    QFile call(QStringLiteral("/proc/self/task/%1/syscall").arg(QString::fromLatin1(entry->d_name)));
    if (!call.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> words = call.read(256).split(' ');
    bool ok = false;
    const long number = words.value(0).toLong(&ok);
    if (!ok || !IsRead(number) || words.size() < 2) continue;
    const QByteArray fd = QByteArray::number(words[1].toLongLong(&ok, 0));
    waiting = ok && std::find(fds.begin(), fds.end(), fd) != fds.end();
  }
  ::closedir(tasks);
  return waiting;
}

// What the window's side and the loading thread share. The thread owns the
// instance until it has ended; then whichever side comes last disposes of it.
// Its looks at the file are the stretches the load's limit runs in.
struct MpvLoad::Shared {
  std::mutex lock;
  std::unique_ptr<MpvPlayer> player;
  QString path;
  QString canonical;  // the file found, once looked at
  std::atomic<bool> letGo{false};
  bool ended = false;  // the thread is done with the instance
  bool loaded = false;
  bool timedOut = false;
  QString error;

  // The load given up for a look held past the limit: the thread disposes
  // of the instance.
  void GiveUp() {
    const std::lock_guard<std::mutex> guard(lock);
    if (ended || letGo) return;
    letGo = true;
    timedOut = true;
    if (error.isEmpty()) error = QStringLiteral("the file did not answer in time");
  }

  void Run() {
    QString why;
    bool ok = false;
    // A stored name in other letters than the disk's opens the file the
    // song list found.
    QString found, canonical;
    bool isFile = false;
    {
      const AsideWork::Looking looking;
      found = fso().Resolve(path);
      const QFileInfo info(found);
      isFile = info.isFile();
      if (isFile) canonical = info.canonicalFilePath();
    }
    {
      const std::lock_guard<std::mutex> guard(lock);
      this->canonical = canonical;
    }
    if (isFile) {
      // While mpv loads it, the file is read again now and then: a share
      // gone quiet holds the look, a busy machine only makes it late.
      QElapsedTimer sinceLook;
      sinceLook.start();
      ok = player->startLoad(found, &why) && player->waitLoaded(-1, &why, [&] {
        WaitWhileHeld();
        if (sinceLook.elapsed() >= kLookEveryMs) {
          const AsideWork::Looking looking;
          ReadWhereMpvReads(found, canonical);
          sinceLook.restart();
        }
        return !letGo;
      });
    } else {
      why = QStringLiteral("not a file");
    }
    std::unique_ptr<MpvPlayer> unwanted;
    {
      const std::lock_guard<std::mutex> guard(lock);
      ended = true;
      loaded = ok;
      if (!ok && error.isEmpty()) error = why;
      if (player && player->stuck()) timedOut = true;
      // Nobody will take it: destroyed here (aside again when stuck).
      if (letGo || !ok) unwanted = std::move(player);
    }
  }
};

MpvLoad::MpvLoad(std::unique_ptr<MpvPlayer> player, const QString& absolutePath, int timeoutMs)
    : shared_(std::make_shared<Shared>()) {
  player->leaveSession();
  shared_->player = std::move(player);
  shared_->path = absolutePath;
  timeoutMs_ = timeoutMs;
  work_.emplace([shared = shared_] { shared->Run(); }, QByteArrayView(), AsideWork::Limit::Stretches);
  if (!work_->refused()) return;
  shared_->ended = true;
  shared_->error = QStringLiteral("no thread to load the file on");
  shared_->player.reset();
}

MpvLoad::~MpvLoad() {
  std::unique_ptr<MpvPlayer> unwanted;
  const std::lock_guard<std::mutex> guard(shared_->lock);
  shared_->letGo = true;
  if (shared_->ended) unwanted = std::move(shared_->player);
}

MpvLoad::State MpvLoad::state() {
  // A thread that waits for mpv between its looks is only slow: the file
  // answered its last look.
  if (work_->held(timeoutMs_)) shared_->GiveUp();
  Shared& s = *shared_;
  const std::lock_guard<std::mutex> guard(s.lock);
  if (s.letGo) return State::Failed;
  if (s.ended) return s.loaded && s.player ? State::Loaded : State::Failed;
  return State::Loading;
}

void MpvLoad::whenDone(std::function<void()> done) {
  work_->Then(&asker_, timeoutMs_, [shared = shared_, done = std::move(done)](bool ended) {
    if (!ended) shared->GiveUp();
    done();
  });
}

QString MpvLoad::error() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->error;
}

bool MpvLoad::timedOut() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->timedOut;
}

std::unique_ptr<MpvPlayer> MpvLoad::take() {
  std::unique_ptr<MpvPlayer> player;
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    if (!shared_->ended || !shared_->loaded || shared_->letGo) return nullptr;
    player = std::move(shared_->player);
  }
  if (player) player->joinSession();
  return player;
}

QString MpvLoad::file() const {
  const std::lock_guard<std::mutex> guard(shared_->lock);
  return shared_->canonical;
}

void MpvLoad::HoldLoads(bool hold) {
  Hold& h = Holding();
  {
    const std::lock_guard<std::mutex> guard(h.lock);
    h.on = hold;
  }
  h.changed.notify_all();
}

int MpvLoad::HeldLoads() {
  Hold& h = Holding();
  const std::lock_guard<std::mutex> guard(h.lock);
  return h.held;
}

}  // namespace platform::mci
