// Work run aside: its result comes to the asker's thread, never to an asker
// that has gone; a work the kernel holds past its limit gives no answer,
// while one that only runs long is waited for; asks of one key share a work.
#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <unistd.h>

#include "platform/aside/AsideWork.h"

namespace {

using platform::AsideWork;
using platform::RunAside;

// A pipe whose reader the kernel holds until a byte is written.
struct HeldRead {
  int fds[2] = {-1, -1};
  HeldRead() { EXPECT_EQ(::pipe(fds), 0); }
  ~HeldRead() {
    Release();
    ::close(fds[0]);
  }
  int Read() const {
    char byte = 0;
    return int(::read(fds[0], &byte, 1));
  }
  void Release() {
    if (fds[1] < 0) return;
    (void)!::write(fds[1], "x", 1);
    ::close(fds[1]);
    fds[1] = -1;
  }
};

TEST(AsideWorkTest, TheResultComesToTheAskersThread) {
  QObject asker;
  std::optional<std::optional<int>> got;
  QThread* answeredOn = nullptr;
  RunAside<int>(&asker, 60000, [] { return 42; }, [&](std::optional<int> result) {
    got = result;
    answeredOn = QThread::currentThread();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 60000));
  EXPECT_EQ(*got, 42);
  EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
}

TEST(AsideWorkTest, AWorkTheKernelHoldsPastItsLimitGivesNoAnswer) {
  HeldRead held;
  QObject asker;
  std::optional<std::optional<int>> got;
  RunAside<int>(&asker, 100, [&] { return held.Read(); }, [&](std::optional<int> result) { got = result; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 60000));
  EXPECT_EQ(*got, std::nullopt);

  HeldRead alsoHeld;
  const AsideWork waited([&] { alsoHeld.Read(); });
  EXPECT_FALSE(waited.Wait(100));
  alsoHeld.Release();
  EXPECT_TRUE(waited.Wait(AsideWork::kNoLimit));
}

TEST(AsideWorkTest, AWorkThatRunsPastItsLimitIsOnlyLate) {
  // Busy with the processor, never waiting on the system.
  const AsideWork busy([] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    std::atomic<long> spins = 0;
    while (std::chrono::steady_clock::now() < until) spins.fetch_add(1, std::memory_order_relaxed);
  });
  EXPECT_TRUE(busy.Wait(0));
}

// Only stretches marked as looks count against the limit: a work waiting on
// something of the program's own between them is not given up.
TEST(AsideWorkTest, AWorkOfStretchesIsHeldOnlyWithinALook) {
  HeldRead between, inLook;
  const AsideWork work(
      [&] {
        between.Read();
        const AsideWork::Looking looking;
        inLook.Read();
      },
      {}, AsideWork::Limit::Stretches);
  QObject asker;
  std::optional<bool> ended, other;
  work.Then(&asker, 100, [&](bool answered) { ended = answered; });
  // A whole work held as long, asked after it, is given up after it would be.
  HeldRead whole;
  const AsideWork wholeWork([&] { whole.Read(); });
  wholeWork.Then(&asker, 100, [&](bool answered) { other = answered; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return other.has_value(); }, 60000));
  EXPECT_FALSE(*other);
  EXPECT_FALSE(ended.has_value()) << "a wait between looks was given up";
  between.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 60000));
  EXPECT_FALSE(*ended);
}

TEST(AsideWorkTest, AsksOfOneKeyShareTheWorkUnderWayAndAGoneAskerGetsNothing) {
  HeldRead held;
  auto gone = std::make_unique<QObject>();
  QObject kept;
  bool goneAnswered = false;
  std::optional<int> first, second;
  const auto ask = [&](QObject* asker, std::function<int()> work, std::function<void(int)> answer) {
    auto result = std::make_shared<int>(0);
    const AsideWork aside([result, work] { *result = work(); }, "key", AsideWork::Limit::WholeWork, result);
    auto kept = std::static_pointer_cast<int>(aside.result());
    aside.Then(asker, AsideWork::kNoLimit, [kept, answer](bool) { answer(*kept); });
  };
  ask(gone.get(), [&] { return held.Read(); }, [&](int) { goneAnswered = true; });
  ask(&kept, [&] { return held.Read(); }, [&](int result) { first = result; });
  ask(&kept, [] { return 2; }, [&](int result) { second = result; });
  gone.reset();
  held.Release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return first.has_value() && second.has_value(); }, 60000));
  EXPECT_EQ(*first, 1);
  EXPECT_EQ(*second, 1) << "the second ask ran a work of its own";
  EXPECT_FALSE(goneAnswered);
}

}  // namespace
