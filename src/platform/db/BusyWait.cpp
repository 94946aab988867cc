#include "platform/db/BusyWait.h"

#include <sqlite3.h>
#include <thread>
#include <unistd.h>

namespace platform::db {

BusyWait::BusyWait(int budgetMs)
    : budget_(budgetMs), random_(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(
                                    std::chrono::steady_clock::now().time_since_epoch().count())) {}

void BusyWait::Install(sqlite3* db) { sqlite3_busy_handler(db, &BusyWait::OnBusy, this); }

int BusyWait::OnBusy(void* self, int attempt) {
  auto* wait = static_cast<BusyWait*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) wait->since_ = now;
  if (now - wait->since_ >= wait->budget_) return 0;
  // A write of another program takes a few milliseconds: look again soon,
  // a little later the longer the wait has lasted.
  const int ceilingUs = attempt < 20 ? 250 : attempt < 200 ? 1000 : 4000;
  std::uniform_int_distribution<int> pause(ceilingUs / 4, ceilingUs);
  std::this_thread::sleep_for(std::chrono::microseconds(pause(wait->random_)));
  return 1;
}

}  // namespace platform::db
