#pragma once
// A file loaded by an mpv instance on a thread of its own, so that the
// window's thread never waits on the file or on mpv: it asks where the load
// stands, takes the instance once the file is loaded, or lets the load go.
// The path is looked at (a regular file) on that thread too, so a share or a
// disk that stops answering holds only that thread. A load not ended within
// its limit fails; an instance let go, or stuck on its file, is destroyed
// whenever mpv lets go of it, and nothing waits for that.
#include <QString>
#include <memory>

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

  // Never waits. Failed once the limit has passed, whatever the thread does.
  State state();
  // Why a failed load failed; whether it failed for want of an answer in time.
  QString error() const;
  bool timedOut() const;
  // The instance of a loaded file (once); null before.
  std::unique_ptr<MpvPlayer> take();

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace platform::mci
