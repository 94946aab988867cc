#include "platform/db/StatementCache.h"

#include <QHash>
#include <list>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace platform::db::statements {
namespace {

// The idle statements of one handle, the most recently given back first.
struct Idle {
  QString sql;
  sqlite3_stmt* statement;
};
struct Handle {
  std::list<Idle> idle;
  QHash<QString, std::list<Idle>::iterator> bySql;
};

// Never destroyed: a connection that lives in a static object closes after
// every static made later is gone, and still forgets its statements here.
std::mutex& Lock() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
QHash<sqlite3*, std::shared_ptr<Handle>>& Handles() {
  static auto* handles = new QHash<sqlite3*, std::shared_ptr<Handle>>;
  return *handles;
}

}  // namespace

void Keep(sqlite3* db) {
  const std::lock_guard<std::mutex> guard(Lock());
  Handles().insert(db, std::make_shared<Handle>());
}

void Forget(sqlite3* db) {
  std::shared_ptr<Handle> kept;
  {
    const std::lock_guard<std::mutex> guard(Lock());
    kept = Handles().take(db);
  }
  if (!kept) return;
  for (const Idle& idle : kept->idle) sqlite3_finalize(idle.statement);
}

sqlite3_stmt* Take(sqlite3* db, const QString& sql) {
  const std::lock_guard<std::mutex> guard(Lock());
  const auto handle = Handles().constFind(db);
  if (handle == Handles().constEnd()) return nullptr;
  Handle& kept = **handle;
  const auto found = kept.bySql.find(sql);
  if (found == kept.bySql.end()) return nullptr;
  sqlite3_stmt* statement = (*found)->statement;
  kept.idle.erase(*found);
  kept.bySql.erase(found);
  return statement;
}

void GiveBack(sqlite3_stmt* statement, const QString& sql) {
  if (!statement) return;
  // A reset reports the last step's failure again; the statement stays usable.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  sqlite3_stmt* dropped = statement;
  {
    const std::lock_guard<std::mutex> guard(Lock());
    const auto handle = Handles().constFind(sqlite3_db_handle(statement));
    if (handle != Handles().constEnd() && !(*handle)->bySql.contains(sql)) {
      Handle& kept = **handle;
      kept.idle.push_front({sql, statement});
      kept.bySql.insert(sql, kept.idle.begin());
      dropped = nullptr;
      if (kept.idle.size() > std::size_t(kMaxStatements)) {
        dropped = kept.idle.back().statement;
        kept.bySql.remove(kept.idle.back().sql);
        kept.idle.pop_back();
      }
    }
  }
  if (dropped) sqlite3_finalize(dropped);
}

int Kept(sqlite3* db) {
  const std::lock_guard<std::mutex> guard(Lock());
  const auto handle = Handles().constFind(db);
  return handle == Handles().constEnd() ? 0 : int((*handle)->idle.size());
}

}  // namespace platform::db::statements
