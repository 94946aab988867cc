#pragma once
// A file loaded by an mpv instance on a thread of its own, so that the
// window's thread never waits on the file or on mpv: it asks where the load
// stands, takes the instance once the file is loaded, or lets the load go.
// The path is looked at (a regular file) on that thread too, and the file
// read again now and then while mpv loads it, at its start and where mpv's
// reads of it stand, so a share or a disk that stops answering (from the
// start, or past some point of the file) holds only that thread. A look that has not answered
// within the load's limit fails the load; a load whose file answers goes on
// however slowly mpv gets through it (a machine busy with other work gives
// the program little processor time). An instance let go, or stuck on its
// file, is destroyed whenever mpv lets go of it, and nothing waits for that.
#include <QString>
#include <memory>
#include <vector>

#include "platform/aside/AsideWork.h"
#include "platform/mci/MpvPlayer.h"

namespace platform::mci {

class MpvLoad {
 public:
  enum class State { Loading, Loaded, Failed };
  // Starts loading absolutePath into the instance, which leaves the session
  // volume until taken.
  MpvLoad(std::unique_ptr<MpvPlayer> player, const QString& absolutePath, int timeoutMs);
  // Lets go of a load not taken.
  ~MpvLoad();
  MpvLoad(const MpvLoad&) = delete;
  MpvLoad& operator=(const MpvLoad&) = delete;

  // Never waits. Failed once a look at the file has gone unanswered for the
  // limit, whatever the thread does.
  State state();
  // Runs `done` on this thread once the load has ended or been given up
  // (state() then answers); never once the load is gone.
  void whenDone(std::function<void()> done);
  // Why a failed load failed; whether it failed for want of an answer in time.
  QString error() const;
  bool timedOut() const;
  // The instance of a loaded file (once); null before.
  std::unique_ptr<MpvPlayer> take();
  // The file the load found (its canonical path), once loaded.
  QString file() const;

  // For tests: with hold on, every load whose file has answered waits
  // between its looks, as a load the machine gives no processor waits,
  // until hold is off again. HeldLoads() counts the loads waiting so.
  static void HoldLoads(bool hold);
  static int HeldLoads();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  int timeoutMs_ = 0;
  std::optional<AsideWork> work_;
  QObject asker_;  // whenDone's answers come to it
};

// The offsets this process's descriptors open on the file `canonical`
// stand at, from /proc/self/fdinfo, which asks the file system nothing:
// where mpv's reads of the file stand.
std::vector<qint64> MpvReadPlaces(const QString& canonical);
// Whether a thread of this process waits in a read of the file `canonical`
// now, from /proc/self/task/*/syscall, which asks the file system nothing.
bool MpvReadWaiting(const QString& canonical);

}  // namespace platform::mci
