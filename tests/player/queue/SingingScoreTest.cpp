// The score from the singing count, and the level bands.
#include <gtest/gtest.h>

#include "player/queue/SingingScore.h"

namespace player {
namespace {

// The cases fit the count divided by 9, rounded down and capped at 99, with counts below 10 giving
// 0: 855 / 9 = 95, 899 / 9 = 99, 900 / 9 = 100 which caps to 99.
TEST(SingingScore, ScoreFromCountWithoutMinimum) {
  // A fixed seed makes any random draw repeat from run to run.
  QRandomGenerator random(7);
  const struct { long count; int score; } cases[] = {
      {0, 0}, {9, 0}, {10, 1}, {855, 95}, {899, 99}, {900, 99}, {10000, 99}};
  for (const auto& c : cases) EXPECT_EQ(SingingScore::FromCount(c.count, 0, random), c.score) << c.count;
}

// 450 / 9 = 50 measured under a minimum of 60 gives a drawn score from 50 to 60; 200 draws check
// no draw leaves that range.
TEST(SingingScore, MinimumLiftsLowScores) {
  QRandomGenerator random(11);
  for (int i = 0; i < 200; ++i) {
    const int score = SingingScore::FromCount(450, 60, random);  // 50 measured
    ASSERT_GE(score, 50);
    ASSERT_LE(score, 60);
  }
  // A minimum of 30 still lifts the measured 20 to exactly 50, 630 / 9 = 70 is above 60 and kept,
  // and 9 measures 0, which no minimum lifts.
  EXPECT_EQ(SingingScore::FromCount(180, 30, random), 50);  // 20 measured, minimum below 50
  EXPECT_EQ(SingingScore::FromCount(630, 60, random), 70);  // passes the minimum
  EXPECT_EQ(SingingScore::FromCount(9, 60, random), 0);     // nothing sung stays 0
}

// Bands: 95 to 99 level 1 slot 12, 85 to 94 level 2 slot 13, 75 to 84 level 3 slot 14, 65 to 74
// level 4 slot 15, 1 to 64 level 5 slot 16; 0 has its own message key, level 6, but shares slot
// 16.
TEST(SingingScore, Bands) {
  const struct { int score; const char* key; const char* slot; } cases[] = {
      {99, "voteLevel1", "12"}, {95, "voteLevel1", "12"}, {94, "voteLevel2", "13"}, {85, "voteLevel2", "13"},
      {84, "voteLevel3", "14"}, {75, "voteLevel3", "14"}, {74, "voteLevel4", "15"}, {65, "voteLevel4", "15"},
      {64, "voteLevel5", "16"}, {1, "voteLevel5", "16"},  {0, "voteLevel6", "16"}};
  for (const auto& c : cases) {
    const auto band = SingingScore::BandOf(c.score);
    EXPECT_EQ(band.messageKey, QString(c.key)) << c.score;
    EXPECT_EQ(band.soundSlot, QString(c.slot)) << c.score;
  }
}

}  // namespace
}  // namespace player
