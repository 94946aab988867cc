#include "library/FileNameParts.h"

namespace library {

QString CleanFileNamePart(QString text) {
  static const QString refused = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c)) c = QLatin1Char('_');
  while (text.contains(QStringLiteral(".."))) text.replace(QStringLiteral(".."), QStringLiteral("."));
  return text.trimmed();
}

QString FitFileNameBytes(QString text, int maxBytes) {
  while (!text.isEmpty() && text.toUtf8().size() > maxBytes) {
    text.chop(1);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
}

}  // namespace library
