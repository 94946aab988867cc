// A look at a file asked aside on a busy computer: its thread runs, or waits
// for a processor, for longer than the asker's limit. It is only late: the
// asker waits on and gets the file's real answer, never "no answer" (which
// only a look the system itself holds earns).
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <sched.h>

#include "platform/fso/Fso.h"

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

TEST(LateLookTest, ALookThatIsOnlyLateAnswersAsTheFileIs) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QFile(dir.path() + "/there.mp3").open(QIODevice::WriteOnly));
  constexpr int kLimitMs = 100;
  const struct {
    const char* file;
    platform::FileAnswer answer;
  } cases[] = {{"there.mp3", platform::FileAnswer::There}, {"missing.mp3", platform::FileAnswer::Missing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.path() + "/" + c.file;
    BusyComputer computer(path);
    QObject asker;
    std::optional<platform::FileAnswer> answer;
    platform::LookAtFile(&asker, path, kLimitMs, [&](platform::FileAnswer given) { answer = given; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return computer.Looking(); }, 60000)) << "the file was never looked at";
    // The asker's thread keeps handling its events, its limit's checks among
    // them, while the look stays runnable well past that limit.
    QElapsedTimer held;
    held.start();
    (void)QTest::qWaitFor([&] { return answer.has_value() || held.elapsed() > 20 * kLimitMs; }, 60000);
    EXPECT_FALSE(answer.has_value()) << "a look that was only late was answered before it ended";
    computer.LetGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, c.answer) << "a look that was only late was counted as no answer";
  }
}

}  // namespace
