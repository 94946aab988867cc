#pragma once
// Large buffers written once from start to end (a list read at start) take a
// page fault per 4 KiB page on first write; asked to, the system backs them
// with 2 MiB pages instead, one fault each, which a virtual machine, where
// every fault is costly, feels most. Only memory the buffer then writes is
// taken, rounded up to 2 MiB.
#include <cstddef>

namespace platform {

// Asks for large pages behind the whole 2 MiB steps of [data, data + bytes)
// not yet written. Nothing happens where the system has none to give.
void AdviseLargePages(const void* data, std::size_t bytes);

// Makes the whole pages of [data, data + bytes) the process's in one call,
// ready to be written, instead of a fault at each page's first write. Where
// the system cannot, nothing happens: the writes then fault as before.
// True when the pages are the process's now.
bool CommitPages(const void* data, std::size_t bytes);

}  // namespace platform
