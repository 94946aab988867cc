#pragma once
// The short texts that show sizes and list summaries in the manager.
#include <QString>

namespace library {

// M megabytes: "512.00 Mb.", ".50 Mb."; from 1024 on in gigabytes: "1.50 Gb.".
QString SizeText(double megabytes);

// C songs of T whole megabytes: "12 ระเบียน       ขนาดไฟล์   345 Mb.";
// from 1024 on the size part is "1.00 Gb.".
QString SummaryText(qint64 count, qint64 totalMegabytes);

}  // namespace library
