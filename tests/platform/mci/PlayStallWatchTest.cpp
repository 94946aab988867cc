// When a playing song counts as stopped by its file: a read of mpv's waiting
// on the file at one place, or its position and mpv's reads of the file both
// standing still, for the limit while it plays. Each
// row is a run of looks a second apart; the song counts as stalled at the
// row's expected look (or never).
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/mci/PlayStallWatch.h"

using platform::mci::PlayStallWatch;

namespace {

constexpr qint64 kLimit = PlayStallWatch::kStillMs;

struct Look {
  bool playing;
  long position;
  std::vector<qint64> reads;
  bool readWaiting = false;
};

struct Run {
  const char* name;
  // The look at second s (from 0) for s up to `seconds`.
  Look (*at)(qint64 s);
  qint64 seconds;
  std::optional<qint64> stalledAt;  // the first second it counts as stalled
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

constexpr qint64 kLimitS = kLimit / 1000;

class PlayStallWatchRuns : public ::testing::TestWithParam<Run> {};

INSTANTIATE_TEST_SUITE_P(
    Songs, PlayStallWatchRuns,
    ::testing::Values(
        // Plays 10 s, then position and reads stand: stalled a limit later.
        Run{"StandsStillWhilePlaying",
            [](qint64 s) { return Look{true, long(std::min<qint64>(s, 10) * 1000), {2097152}}; }, 10 + kLimitS + 5,
            10 + kLimitS},
        // Paused by the user at 10 s and held three limits long.
        Run{"PausedPastTheLimit", [](qint64 s) { return Look{s < 10, long(std::min<qint64>(s, 10) * 1000), {4096}}; },
            10 + 3 * kLimitS, std::nullopt},
        // What mpv cached plays on while its reads stand, none waiting (a
        // full cache).
        Run{"CachePlaysOnWhileReadsStand", [](qint64 s) { return Look{true, long(s * 1000), {2097152}}; },
            3 * kLimitS, std::nullopt},
        // What mpv cached plays on while a read waits on the share from 5 s:
        // stalled a limit after the read began, however much is cached.
        Run{"AReadHeldWhileTheCachePlaysOn",
            [](qint64 s) { return Look{true, long(s * 1000), {s < 5 ? 4096 * s : 2097152}, s >= 5}; }, 3 * kLimitS,
            5 + kLimitS},
        // A slow share: a read always waiting, each answered before the next look.
        Run{"ReadsWaitingOnASlowShareStillMoving",
            [](qint64 s) { return Look{true, long(s * 1000), {131072 * s}, true}; }, 3 * kLimitS, std::nullopt},
        // A slow file: the song waits for it, its reads moving now and then.
        Run{"SlowFileStillMoving",
            [](qint64 s) { return Look{true, 5000, {qint64(4096 * (s / (kLimitS - 1)))}}; }, 3 * kLimitS,
            std::nullopt},
        // Paused a long while, then played again standing still (the file
        // went quiet meanwhile): counted from the play, not from the pause.
        Run{"StillAfterAPause", [](qint64 s) { return Look{s >= 2 * kLimitS, 7000, {65536}}; }, 3 * kLimitS + 5,
            3 * kLimitS},
        // mpv holds no descriptor on the file (read to its end) and the
        // position stands.
        Run{"NoReadsAndStill", [](qint64) { return Look{true, 9000, {}}; }, kLimitS + 2, kLimitS}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(PlayStallWatchRuns, CountsAsStalledOnlyAfterTheLimitOfStandingStillWhilePlaying) {
  PlayStallWatch watch;
  std::optional<qint64> stalledAt;
  for (qint64 s = 0; s <= GetParam().seconds && !stalledAt; ++s) {
    const Look look = GetParam().at(s);
    if (watch.Stalled(s * 1000, look.playing, look.position, look.reads, look.readWaiting)) stalledAt = s;
  }
  EXPECT_EQ(stalledAt, GetParam().stalledAt);
}

}  // namespace

namespace {

// Closing a song waits on mpv unless the song stood still at its last look
// while playing (mpv may already be held by the file).
TEST(PlayStallWatch, StandsStillOnlyWhenTwoLooksWhilePlayingFoundItUnmoved) {
  PlayStallWatch watch;
  const std::vector<qint64> reads{2097152};
  watch.Stalled(0, true, 1000, reads);
  EXPECT_FALSE(watch.StandingStill()) << "one look";
  watch.Stalled(1000, true, 2000, reads);
  EXPECT_FALSE(watch.StandingStill()) << "the position moved";
  watch.Stalled(2000, true, 2000, reads);
  EXPECT_TRUE(watch.StandingStill());
  watch.Stalled(3000, true, 2000, {2162688});
  EXPECT_FALSE(watch.StandingStill()) << "the reads moved";
  watch.Stalled(4000, false, 2000, {2162688});
  EXPECT_FALSE(watch.StandingStill()) << "paused";
}

}  // namespace
