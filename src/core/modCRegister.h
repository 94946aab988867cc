#pragma once
// Reading text values of the registry store, and the user's home drive
// ("C:", or "" where the store holds none, as on every Linux machine unless
// a test or an emulation sets it).
#include <QString>

#include "platform/registry/Registry.h"

namespace modCRegister {

// The data of a value, or defaultValue when the key or the value is missing.
// The value name "*" reads the key's unnamed value. Never fails.
QString ReadRegistryString(platform::registry::Root root, const QString& keyPath, const QString& valueName,
                           const QString& defaultValue);

// Drops one leading and then one trailing backslash: "\Volatile Environment\"
// gives "Volatile Environment", "\" and "\\" give "".
QString TrimKeyBackslashes(const QString& keyPath);

// HKCU "Volatile Environment" value "HOMEDRIVE", "" when missing.
QString GetHomeDrive();

}  // namespace modCRegister
