#include "core/modCRegister.h"

namespace modCRegister {

QString TrimKeyBackslashes(const QString& keyPath) {
  QString key = keyPath;
  if (key.startsWith(QLatin1Char('\\'))) key.remove(0, 1);
  if (key.endsWith(QLatin1Char('\\'))) key.chop(1);
  return key;
}

QString ReadRegistryString(platform::registry::Root root, const QString& keyPath, const QString& valueName,
                           const QString& defaultValue) {
  const QString key = TrimKeyBackslashes(keyPath);
  if (!platform::registry::KeyExists(root, key)) return defaultValue;
  const QString name = valueName == QLatin1String("*") ? QString() : valueName;
  if (const auto text = platform::registry::QueryString(root, key, name)) return *text;
  // The type plays no part: a number is read as its data bytes less the
  // last one, as a text read of it always was.
  if (const auto number = platform::registry::QueryDword(root, key, name)) {
    QString bytes;
    for (int i = 0; i < 3; ++i) bytes += QChar(char16_t((*number >> (8 * i)) & 0xff));
    return bytes;
  }
  return defaultValue;
}

QString GetHomeDrive() {
  return ReadRegistryString(platform::registry::Root::CurrentUser, QStringLiteral("Volatile Environment"),
                            QStringLiteral("HOMEDRIVE"), QString());
}

}  // namespace modCRegister
