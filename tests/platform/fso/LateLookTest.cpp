// A look at a file asked aside on a busy computer: its thread runs, or waits
// for a processor, for longer than the asker's limit. It is only late: the
// asker waits on and gets the file's real answer, never "no answer" (which
// only a look the system itself holds earns).
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <thread>
#include <unistd.h>

#include "platform/fso/Fso.h"
#include "support/WaitFor.h"

namespace {

// The file layer, but its look at one path keeps the looking thread
// runnable, never waiting on the system, until let go: as a thread a busy
// computer gives no processor.
class BusyComputer : public platform::FileSystem {
 public:
  explicit BusyComputer(const QString& path) : path_(path) { platform::SetFileSystem(this); }
  ~BusyComputer() override {
    LetGo();
    platform::SetFileSystem(nullptr);
    // A look given up early may still be in here.
    while (inside_ > 0) sched_yield();
  }
  bool FileExists(const QString& path) const override {
    if (path != path_) return FileSystem::FileExists(path);
    ++inside_;
    looking_ = true;
    while (!letGo_) sched_yield();
    const bool exists = FileSystem::FileExists(path);
    --inside_;
    return exists;
  }
  bool Looking() const { return looking_; }
  void LetGo() { letGo_ = true; }

 private:
  QString path_;
  mutable std::atomic<bool> looking_{false};
  mutable std::atomic<int> inside_{0};
  std::atomic<bool> letGo_{false};
};

// How many times the thread has given up its processor to wait.
long Waits(pid_t tid) {
  QFile status(QStringLiteral("/proc/self/task/%1/status").arg(tid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
  return -1;
}

TEST(LateLookTest, ALookThatIsOnlyLateAnswersAsTheFileIs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QFile(dir.path() + "/there.mp3").open(QIODevice::WriteOnly));
  const struct {
    const char* file;
    bool there;
  } cases[] = {{"there.mp3", true}, {"missing.mp3", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.path() + "/" + c.file;
    BusyComputer computer(path);
    std::atomic<pid_t> asker{0};
    std::atomic<bool> returned{false};
    bool exists = !c.there, answered = false;
    std::thread asking([&] {
      asker = ::gettid();
      exists = platform::FileExistsWithin(path, 100, &answered);
      returned = true;
    });
    ASSERT_TRUE(tunora::test::WaitFor([&] { return computer.Looking(); }, 60000)) << "the file was never looked at";
    // Held until the asker, past its limit, has looked at the late look
    // and waited again, more than once.
    const long before = Waits(asker);
    EXPECT_GE(before, 0);
    tunora::test::WaitFor([&] { return returned || Waits(asker) >= before + 3; }, 60000);
    computer.LetGo();
    asking.join();
    EXPECT_TRUE(answered) << "a look that was only late was counted as no answer";
    EXPECT_EQ(exists, c.there);
  }
}

}  // namespace
