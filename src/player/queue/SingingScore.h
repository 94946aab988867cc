#pragma once
// Turns the microphone monitor's singing count (200 ms ticks in which the
// singer was heard) into the score of the score screen, and picks the level
// band of a score: its message key in section display and its sound slot in
// section FX.
#include <QRandomGenerator>
#include <QString>

namespace player {

class SingingScore {
 public:
  // 0 when count <= 9; else count / 9 (at most 99.99), replaced by a random
  // whole number from 50 up to minimum when it does not pass the minimum
  // (50 when the minimum is below 50); the whole part.
  static int FromCount(long count, int minimum, QRandomGenerator& random);

  struct Band {
    QString messageKey;  // "voteLevel1".."voteLevel6"
    QString soundSlot;   // "12".."16"
  };
  static Band BandOf(int score);
};

}  // namespace player
