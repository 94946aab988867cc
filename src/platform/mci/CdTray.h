#pragma once
// The CD drive's tray, as the media control command "set CDAudio door open"
// opens it: an eject request to /dev/cdrom, else to the first /dev/sr*.
// Every failure (no drive, no disc, no right) is silent.
#include <QString>

namespace platform::mci {

// The device an eject goes to; "" when there is none.
QString CdDevice(const QString& deviceFolder = QStringLiteral("/dev"));
void EjectCdTray();

}  // namespace platform::mci
