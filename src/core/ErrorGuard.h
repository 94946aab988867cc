#pragma once
// The one error guard of the programs. A procedure runs its body inside
// core::Guard; any error that escapes the body is logged once through
// mConfig::msgErrLog(object, procedure, "number '  description") and goes no
// further. The procedure then returns its result as far as the body had set it:
//
//   int clsSong::GetCount() {
//     int result = 0;
//     core::Guard("clsSong", "GetCount", [&] { result = ...; });
//     return result;
//   }
#include <QString>
#include <exception>
#include <new>

#include "platform/basic/BasicError.h"

namespace core {

namespace detail {
void LogGuardedError(const QString& object, const QString& procedure, const platform::BasicError& error);
}

template <class Body>
bool Guard(const QString& object, const QString& procedure, Body&& body) {
  try {
    body();
    return true;
  } catch (const platform::BasicError& e) {
    detail::LogGuardedError(object, procedure, e);
  } catch (const std::bad_alloc&) {
    detail::LogGuardedError(object, procedure, platform::BasicError(platform::err::OutOfMemory));
  } catch (const std::exception& e) {
    detail::LogGuardedError(object, procedure,
                            platform::BasicError(platform::err::InternalError, QString::fromUtf8(e.what())));
  }
  return false;
}

}  // namespace core
