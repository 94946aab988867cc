#include "manager/transfer/ExportFileChecks.h"

#include <QHash>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/aside/AsideWork.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/fso/Fso.h"

namespace manager {

namespace {
// Questions a turn of the thread takes at once.
constexpr std::size_t kChecksPerTurn = 256;
}  // namespace

struct ExportFileChecks::Shared {
  std::mutex lock;
  std::condition_variable asked;
  std::condition_variable answered;
  std::deque<std::pair<QString, QString>> questions;
  std::vector<char> answers;
  std::exception_ptr failure;
  bool stop = false;
  // Read by the answering thread only (or by the caller when there is none).
  platform::FolderFileIndex index;
  QHash<QString, bool> foldersThere;  // by the folder as stored

  bool Check(const QString& stored, const QString& name) {
    if (stored.trimmed().isEmpty() || name.isEmpty()) return false;
    auto known = foldersThere.constFind(stored);
    if (known == foldersThere.constEnd()) {
      // As chkPath looks: the folder as stored with its closing separator.
      QString candidate = stored;
      if (!candidate.endsWith(u'/')) candidate += u'/';
      known = foldersThere.insert(stored, platform::fso().FolderExists(candidate));
    }
    return *known && index.FileExists(FolderOf(stored), name);
  }

  // The thread's work: questions taken in turns, each answer handed over as
  // soon as it is known (the next file may be one that never answers).
  void Answer() {
    std::vector<std::pair<QString, QString>> turn;
    for (;;) {
      {
        std::unique_lock<std::mutex> held(lock);
        asked.wait(held, [&] { return stop || !questions.empty(); });
        if (stop) return;
        turn.clear();
        while (!questions.empty() && turn.size() < kChecksPerTurn) {
          turn.push_back(std::move(questions.front()));
          questions.pop_front();
        }
      }
      for (const auto& [folder, name] : turn) {
        char found = 0;
        std::exception_ptr failed;
        try {
          found = Check(folder, name) ? 1 : 0;
        } catch (...) {
          failed = std::current_exception();
        }
        {
          const std::lock_guard<std::mutex> guard(lock);
          if (failed) {
            failure = failed;
            questions.clear();
          } else {
            answers.push_back(found);
          }
        }
        answered.notify_one();
        if (failed) return;
      }
    }
  }
};

ExportFileChecks::ExportFileChecks() : shared_(std::make_shared<Shared>()) {
  aside_ = !platform::AsideWork([shared = shared_] { shared->Answer(); }).refused();
}

ExportFileChecks::~ExportFileChecks() {
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->stop = true;
    shared_->questions.clear();
  }
  shared_->asked.notify_all();
}

QString ExportFileChecks::FolderOf(const QString& stored) {
  return (stored.endsWith(u'/') ? stored : stored + u'/').trimmed();
}

void ExportFileChecks::Ask(const QString& stored, const QString& name) {
  ++outstanding_;
  {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->questions.emplace_back(stored, name);
  }
  if (aside_) shared_->asked.notify_one();
}

std::vector<char> ExportFileChecks::Answers(int waitMs) {
  Shared& shared = *shared_;
  std::vector<char> taken;
  if (!aside_) {
    // No thread: the questions are answered here, in the order asked.
    for (; !shared.questions.empty(); shared.questions.pop_front())
      taken.push_back(shared.Check(shared.questions.front().first, shared.questions.front().second) ? 1 : 0);
    outstanding_ = 0;
    return taken;
  }
  std::exception_ptr failure;
  {
    std::unique_lock<std::mutex> held(shared.lock);
    if (shared.answers.empty() && outstanding_ > 0 && !shared.failure && waitMs > 0)
      shared.answered.wait_for(held, std::chrono::milliseconds(waitMs),
                               [&] { return !shared.answers.empty() || shared.failure; });
    taken.swap(shared.answers);
    failure = shared.failure;
  }
  outstanding_ -= int(taken.size());
  if (failure && taken.empty()) {
    outstanding_ = 0;
    std::rethrow_exception(failure);
  }
  return taken;
}

}  // namespace manager
