#pragma once
// The mount points of the running system, which stand in for Windows drives:
// what a path's drive is (GetDriveName) and whether a folder is a drive root.
//
// The table is read from /proc/self/mountinfo on every call (a disk may come
// or go while a program runs). Tests inject a fixed list instead.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

class MountTable {
 public:
  // The mount points now: the injected list when one is set, else the
  // system's ("/" at least).
  static QStringList MountPoints();

  // Tests: a fixed list of mount points; std::nullopt restores the system's.
  static void Inject(std::optional<QStringList> mountPoints);

  // The mount points (field 5) of mountinfo text, octal escapes ("\040" for a
  // blank) decoded, in file order.
  static QStringList ParseMountInfo(const QByteArray& text);

  // The type of the file system the absolute path lies on ("ext4",
  // "fuse.sshfs", "nfs4"…), from the system's mountinfo alone: nothing is
  // asked of that file system. "" when unknown. Which kinds are trusted to
  // keep times is FileSystemKind's to say.
  static QString TypeOf(const QString& path);
};

// True when the folder is a drive root: "/", a mount point, or Windows text
// "X:", "X:\" or "\\server\share". A removable-disk folder whose disk is not
// mounted is no drive root (nothing may be created on it as on a disk).
// Trailing separators are ignored.
bool IsDriveRoot(const QString& folder);

}  // namespace platform
