#include "core/ErrorGuard.h"

#include "core/mConfig.h"

namespace core::detail {

void LogGuardedError(const QString& object, const QString& procedure, const platform::BasicError& error) {
  mConfig::msgErrLog(object, procedure, error.text());
}

}  // namespace core::detail
