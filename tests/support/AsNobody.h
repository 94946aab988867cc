#pragma once
// "Cannot write" as an ordinary user meets it: a body run as the user nobody
// in a forked child (CI runs as root, which the system lets write anywhere).
#include <QString>
#include <functional>
#include <sys/types.h>

namespace tunora::test {

inline constexpr uid_t kNobody = 65534;

// Runs body as nobody in a forked child; the text it returns comes back
// through a pipe ("" when the child died, "setuid failed" when this process
// may not become nobody). Close every database connection before, as for a
// kill test: a child must not inherit SQLite's locks.
QString AsNobody(const std::function<QString()>& body);

}  // namespace tunora::test
