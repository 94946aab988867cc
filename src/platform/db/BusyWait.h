#pragma once
// How a connection waits while another program holds the database's lock.
//
// SQLite's own busy_timeout sleeps in growing steps of up to 100 ms, so a
// waiting writer keeps sleeping through the short gaps between the other
// programs' writes and may lose every race until its time runs out ("database
// is locked"). BusyWait polls in short sleeps with random jitter instead, so
// that two waiting programs do not wake in step, and gives up only once the
// whole wait has lasted its budget.
#include <chrono>
#include <random>

struct sqlite3;

namespace platform::db {

class BusyWait {
 public:
  explicit BusyWait(int budgetMs);
  // Makes this object the busy handler of db; it must outlive the handle.
  void Install(sqlite3* db);
  void SetBudget(int budgetMs) { budget_ = std::chrono::milliseconds(budgetMs); }

 private:
  static int OnBusy(void* self, int attempt);
  std::chrono::milliseconds budget_;
  std::chrono::steady_clock::time_point since_;
  std::minstd_rand random_;
};

}  // namespace platform::db
