#include "platform/fso/FileLook.h"

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"

namespace platform {

namespace {

// Whether the thread `tid` of this process is running or waiting for a
// processor, rather than waiting on the system (procfs answers at once).
bool Runnable(pid_t tid) {
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.read(512);
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) == "R";
}

}  // namespace

// Shared by the asker and the thread that asks, whichever ends last.
struct FileLook::Asked {
  std::mutex lock;
  std::condition_variable done;
  pid_t looker = 0;  // the thread, once it has begun its look
  bool answered = false;
  bool exists = false;
};

FileLook::FileLook(const QString& path, int limitMs)
    : path_(path), limitMs_(limitMs), asked_(std::make_shared<Asked>()) {
  since_.start();
  std::thread looker;
  if (TryStartThread(looker, [asked = asked_, path] {
        {
          const std::lock_guard<std::mutex> guard(asked->lock);
          asked->looker = ::gettid();
        }
        const bool exists = fso().FileExists(path);
        {
          const std::lock_guard<std::mutex> guard(asked->lock);
          asked->exists = exists;
          asked->answered = true;
        }
        asked->done.notify_all();
      })) {
    looker.detach();
    return;
  }
  // No thread: asked here.
  asked_->exists = fso().FileExists(path);
  asked_->answered = true;
}

FileLook::Answer FileLook::answer() const {
  pid_t looker = 0;
  {
    const std::lock_guard<std::mutex> guard(asked_->lock);
    if (asked_->answered) return asked_->exists ? Answer::There : Answer::Missing;
    if (since_.elapsed() < limitMs_ || asked_->looker == 0) return Answer::Pending;
    looker = asked_->looker;
  }
  const bool late = Runnable(looker);
  // It may have answered (and ended) while it was looked at.
  const std::lock_guard<std::mutex> guard(asked_->lock);
  if (asked_->answered) return asked_->exists ? Answer::There : Answer::Missing;
  return late ? Answer::Pending : Answer::NoAnswer;
}

FileLook::Answer FileLook::Wait() const {
  // Past the limit, a look that is only late is waited for in short steps.
  constexpr qint64 kLateStepMs = 50;
  for (;;) {
    {
      std::unique_lock<std::mutex> held(asked_->lock);
      const qint64 left = std::max<qint64>(kLateStepMs, limitMs_ - since_.elapsed());
      asked_->done.wait_for(held, std::chrono::milliseconds(left), [&] { return asked_->answered; });
    }
    const Answer now = answer();
    if (now != Answer::Pending) return now;
  }
}

}  // namespace platform
