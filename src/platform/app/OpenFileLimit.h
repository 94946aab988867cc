#pragma once
// The open-file limit a program starts with. A desktop session gives a
// program 1,024 open files (the soft limit) and allows far more (the hard
// limit); each program asks for all it may have as it starts. The programs it
// starts in turn (a file manager, a volume mixer, ffmpeg) get the session's
// limit back, as the desktop would have started them.
class QProcess;

namespace platform {

// Raises the soft open-file limit to the hard one; false when the system
// refuses (the limit stays as it was). The soft limit found is remembered for
// the programs started later.
bool RaiseOpenFileLimit();

// In a program being started, between its fork and its exec: puts back the
// soft limit this program had before it raised it (nothing when it never
// did). Only calls the system, as a forked child may.
void RestoreStartingOpenFileLimit();

// Has the program that `process` starts (and this program waits for) begin
// with the soft limit this program started with. A detached start needs
// nothing: every fork after the raise gives the limit back in the child.
void StartWithStartingOpenFileLimit(QProcess& process);

}  // namespace platform
