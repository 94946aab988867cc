/*
 * Turns megabyte counts into the manager's size texts, switching to gigabytes from 1024 MB on.
 * SizeText always shows two decimals; SummaryText prints whole megabytes below that line.
 */
#include "library/SizeText.h"

#include "platform/basic/Basic.h"

namespace library {

using platform::basic::Format;

QString SizeText(double megabytes) {
  if (megabytes >= 1024) return Format(megabytes / 1024, QStringLiteral("##.00")) + QStringLiteral(" Gb.");
  return Format(megabytes, QStringLiteral("##.00")) + QStringLiteral(" Mb.");
}

QString SummaryText(qint64 count, qint64 totalMegabytes) {
  // Example: 1536 MB gives 1536 / 1024 = 1.5, shown as "1.50 Gb."; 345 MB stays "345 Mb.".
  const QString size = totalMegabytes >= 1024
                           ? Format(static_cast<double>(totalMegabytes) / 1024, QStringLiteral("##.00")) +
                                 QStringLiteral(" Gb.")
                           : platform::basic::CStr(totalMegabytes) + QStringLiteral(" Mb.");
  return platform::basic::CStr(count) + QStringLiteral(" ระเบียน       ขนาดไฟล์   ") + size;
}

}  // namespace library
