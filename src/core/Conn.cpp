#include "core/Conn.h"

#include "core/Flavour.h"

namespace core {

namespace {

// How long a statement waits for another of our programs' lock before it is
// refused "database is locked". The manager's statements are the host's
// edits: a few seconds more than a player's statement, still bounded (the
// player's play counts wait as long as it takes, aside: PlayCountQueue).
constexpr int kEditBudgetMs = 20000;
constexpr int kPlayerBudgetMs = 5000;
// With an answer to the lock: each try waits this long, the answer yields
// between tries and decides when to ask.
constexpr int kAnsweredTryMs = 100;

bool answered = false;

}  // namespace

platform::db::Connection& Conn() {
  static platform::db::Connection connection;
  connection.SetBusyBudget(answered ? kAnsweredTryMs : IsManager() ? kEditBudgetMs : kPlayerBudgetMs);
  return connection;
}

void SetConnLockAnswer(platform::db::Connection::LockAnswerer answer) {
  answered = static_cast<bool>(answer);
  Conn().SetLockAnswer(std::move(answer));
}

}  // namespace core
