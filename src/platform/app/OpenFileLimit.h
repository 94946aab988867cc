#pragma once
// The open-file limit a program starts with. A desktop session gives a
// program 1,024 open files (the soft limit) and allows far more (the hard
// limit); each program asks for all it may have as it starts.

namespace platform {

// Raises the soft open-file limit to the hard one; false when the system
// refuses (the limit stays as it was).
bool RaiseOpenFileLimit();

}  // namespace platform
