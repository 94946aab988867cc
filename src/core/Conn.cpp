#include "core/Conn.h"

namespace core {

platform::db::Connection& Conn() {
  static platform::db::Connection connection;
  return connection;
}

}  // namespace core
