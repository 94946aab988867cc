#pragma once
// Whether a file is there (fso().FileExists), asked on a thread of its own so
// that a window's thread never waits on a share or a disk that stops
// answering: the asker looks at the answer when it likes (answer() never
// waits) or waits for it up to the limit (Wait). A look that has not answered
// within its limit while its thread waited on the system counts as not there
// (NoAnswer); its thread is left to end whenever the system answers it, and
// nothing waits for it. A thread that has not begun its look yet, or that is
// running or waiting for a processor (a busy computer), is only late: the
// look stays pending, however long that takes.
#include <QElapsedTimer>
#include <QString>
#include <memory>

namespace platform {

class FileLook {
 public:
  enum class Answer { Pending, There, Missing, NoAnswer };
  FileLook(const QString& path, int limitMs);
  const QString& path() const { return path_; }
  // Never waits.
  Answer answer() const;
  // Waits for the answer, at most until the limit.
  Answer Wait() const;

 private:
  struct Asked;
  QString path_;
  int limitMs_ = 0;
  QElapsedTimer since_;
  std::shared_ptr<Asked> asked_;
};

}  // namespace platform
