#include "core/ErrorGuard.h"

#include "core/Conn.h"
#include "core/LibraryDamage.h"
#include "core/mConfig.h"
#include "platform/db/Connection.h"

namespace core::detail {

void LogGuardedError(const QString& object, const QString& procedure, const platform::BasicError& error) {
  // The user was told the library is in use and chose not to wait.
  if (dynamic_cast<const platform::db::LockDeclined*>(&error)) return mConfig::LogQuietly(object, procedure, error.text());
  if (IsDamaged(error)) return SayLibraryDamaged(object, procedure, error);
  // A read of the damaged library, closed once the user was told.
  if (LibraryDamageSaid() && error.number() == platform::err::DbFail && !Conn().IsOpen()) return;
  mConfig::msgErrLog(object, procedure, error.text());
}

}  // namespace core::detail
