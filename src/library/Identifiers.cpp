/*
 * Formats identifiers through the platform's Format, reads the stored counter strictly and builds
 * song identifiers. Any input that is malformed raises a program error carrying the text that was
 * given.
 */
#include "library/Identifiers.h"

#include <QVariant>
#include <limits>

#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"

namespace library {

using platform::basic::Format;

QString FormatIdentifier(qint64 number) { return Format(static_cast<double>(number), QStringLiteral("####0000")); }

QString NextIdentifier(const QVariant& stored) {
  if (stored.isNull()) platform::Raise(platform::err::InvalidUseOfNull);
  const qint32 last = platform::basic::ToLngStrict(stored.toString().trimmed());
  // The counter stays within 32 bits: at its largest value Overflow is raised rather than
  // producing 2147483648.
  if (last == std::numeric_limits<qint32>::max()) platform::Raise(platform::err::Overflow);
  return FormatIdentifier(static_cast<qint64>(last) + 1);
}

namespace {
bool AllDigits(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}
}  // namespace

QString ComposeSongId(const QString& albumId, const QString& run) {
  const QString album = albumId.trimmed();
  // Only ASCII digits count after trimming, so "" or "12a" raise, with the untrimmed text in the
  // message.
  if (!AllDigits(album))
    platform::Raise(platform::err::InvalidProcedureCall,
                    QStringLiteral("รหัสอัลบั้ม \"%1\" ไม่ถูกต้อง").arg(albumId));
  if (run.size() != 4 || !AllDigits(run) || run == QStringLiteral("0000"))
    platform::Raise(platform::err::InvalidProcedureCall,
                    QStringLiteral("ลำดับเพลง \"%1\" ไม่ถูกต้อง (ต้องเป็น 0001 ถึง 9999)").arg(run));
  // ValLng drops the leading zeros: "0012" becomes 12, then "12", then "12" + "0005" gives
  // "120005".
  return platform::basic::CStr(static_cast<qint64>(platform::basic::ValLng(album))) + run;
}

}  // namespace library
