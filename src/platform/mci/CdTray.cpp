/*
 * Finds the CD drive and sends it an eject request. CdDevice takes deviceFolder/cdrom when it
 * exists, else the first readable sr* entry in name order. EjectCdTray opens it non-blocking, so a
 * drive without a disc still opens, and returns silently on every failure.
 */
#include "platform/mci/CdTray.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::mci {

QString CdDevice(const QString& deviceFolder) {
  const QString cdrom = deviceFolder + QStringLiteral("/cdrom");
  if (QFileInfo::exists(cdrom)) return cdrom;
  const QStringList drives =
      QDir(deviceFolder).entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files | QDir::Readable, QDir::Name);
  return drives.isEmpty() ? QString() : deviceFolder + QLatin1Char('/') + drives.first();
}

void EjectCdTray() {
  const QString device = CdDevice();
  if (device.isEmpty()) return;
  const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  ::ioctl(fd, CDROMEJECT);
  ::close(fd);
}

}  // namespace platform::mci
