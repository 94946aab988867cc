#include "player/queue/SingingScore.h"

#include <cmath>

namespace player {

int SingingScore::FromCount(long count, int minimum, QRandomGenerator& random) {
  if (count <= 9) return 0;
  double score = static_cast<double>(count) / 9.0;
  if (score > minimum) {
    if (score >= 100) score = 99.99;
  } else {
    // A measured score that does not pass the minimum is lifted to a random
    // whole number between 50 and the minimum.
    score = minimum < 50 ? 50 : random.bounded(50, minimum + 1);
  }
  return static_cast<int>(std::floor(score));
}

SingingScore::Band SingingScore::BandOf(int score) {
  if (score >= 95) return {QStringLiteral("voteLevel1"), QStringLiteral("12")};
  if (score >= 85) return {QStringLiteral("voteLevel2"), QStringLiteral("13")};
  if (score >= 75) return {QStringLiteral("voteLevel3"), QStringLiteral("14")};
  if (score >= 65) return {QStringLiteral("voteLevel4"), QStringLiteral("15")};
  if (score >= 1) return {QStringLiteral("voteLevel5"), QStringLiteral("16")};
  return {QStringLiteral("voteLevel6"), QStringLiteral("16")};
}

}  // namespace player
