#pragma once
// The classic run-time error number for a system error code (ENOENT gives
// 76 Path not found, ENOSPC 61 Disk full...), shared by the file backends.
namespace platform {

long NumberOfErrno(int code);

}  // namespace platform
