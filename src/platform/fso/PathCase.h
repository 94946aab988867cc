#pragma once
// Case-insensitive path resolution: Windows matched file names without regard
// to case, and the programs' stored names rely on it (Karaoke.mdb and
// karaoke.mdb, Picture and picture). Each missing component is looked up in
// its folder by a case-insensitive comparison.
#include <QString>

namespace platform::pathcase {

// The existing path matching without regard to case, or the path unchanged.
QString ResolveExisting(const QString& path);
// For a path about to be created: the parent resolved, the last name as given.
QString ResolveForCreate(const QString& path);
// For a file named exactly: the parent resolved, the last name as given, so
// the disk itself decides which file the name is (a disk that tells letter
// case apart finds only that spelling; vfat or a Windows share any).
QString ResolveParent(const QString& path);
// The existing path in the letters its disk keeps, in every component, on a
// file system that ignores letter case too (vfat, exFAT, a Windows share):
// there "Karaoke.mdb" opens karaoke.mdb as well, yet as a file of its own to
// the system (through FUSE each spelling is another inode, so locks taken
// under one spelling do not exclude a holder under another, nor do their
// caches agree), and a file renamed over it takes the new letters. The part
// from the first missing component on stays as given. For the names of
// files that several programs share (a library, its lock file).
QString AsOnDisk(const QString& path);
// The path itself when it exists, else its nearest existing folder ("." for a
// relative path none of whose folders exists): the place whose disk a path is on.
QString NearestExisting(const QString& path);

}  // namespace platform::pathcase
