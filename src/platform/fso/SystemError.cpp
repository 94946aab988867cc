/*
 * Maps system error codes onto the classic error numbers in groups: missing path, refused or busy,
 * full disk, name taken; any other code gives the general path/file access error.
 */
#include "platform/fso/SystemError.h"

#include <cerrno>

#include "platform/basic/BasicError.h"

namespace platform {

long NumberOfErrno(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY: return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case EEXIST:
    case ENOTEMPTY: return err::FileAlreadyExists;
    default: return err::PathFileAccessError;
  }
}

}  // namespace platform
