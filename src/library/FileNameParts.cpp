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
  // The UTF-8 length of each prefix, added up character by character, finds
  // the shortest prefix that no longer fits (a surrogate pair is four bytes,
  // a lone half one "?"); then characters are dropped from the end as far as
  // below it, never leaving the first half of a pair at the cut.
  const qsizetype n = text.size();
  qsizetype tooLong = n + 1;  // the shortest prefix longer than maxBytes
  qsizetype twoShorter = 0, oneShorter = 0;  // UTF-8 lengths of the prefixes before p
  for (qsizetype p = 0; p <= n; ++p) {
    qsizetype bytes = 0;
    if (p > 0) {
      const char16_t c = text.at(p - 1).unicode();
      const bool pair = QChar::isLowSurrogate(c) && p >= 2 && text.at(p - 2).isHighSurrogate();
      bytes = pair ? twoShorter + 4 : oneShorter + (c < 0x80 || QChar::isSurrogate(c) ? 1 : c < 0x800 ? 2 : 3);
    }
    if (bytes > maxBytes) {
      tooLong = p;
      break;
    }
    twoShorter = oneShorter;
    oneShorter = bytes;
  }
  if (tooLong > n) return text;
  qsizetype keep = n;
  while (keep > 0 && keep >= tooLong) {
    --keep;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate()) --keep;
  }
  text.truncate(keep);
  return text;
}

}  // namespace library
