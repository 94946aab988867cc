#include "platform/fso/FileLook.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/basic/Threads.h"
#include "platform/fso/Fso.h"

namespace platform {

// Shared by the asker and the thread that asks, whichever ends last.
struct FileLook::Asked {
  std::mutex lock;
  std::condition_variable done;
  bool answered = false;
  bool exists = false;
};

FileLook::FileLook(const QString& path, int limitMs)
    : path_(path), limitMs_(limitMs), asked_(std::make_shared<Asked>()) {
  since_.start();
  std::thread looker;
  if (TryStartThread(looker, [asked = asked_, path] {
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
  const std::lock_guard<std::mutex> guard(asked_->lock);
  if (asked_->answered) return asked_->exists ? Answer::There : Answer::Missing;
  return since_.elapsed() < limitMs_ ? Answer::Pending : Answer::NoAnswer;
}

FileLook::Answer FileLook::Wait() const {
  {
    std::unique_lock<std::mutex> held(asked_->lock);
    const qint64 left = std::max<qint64>(0, limitMs_ - since_.elapsed());
    asked_->done.wait_for(held, std::chrono::milliseconds(left), [&] { return asked_->answered; });
  }
  const Answer now = answer();
  return now == Answer::Pending ? Answer::NoAnswer : now;
}

}  // namespace platform
