#pragma once
// The one database connection of the program, created on first use and kept
// for the whole run. ConnectData opens it on the data source "velmo"; every
// data operation runs its statements on it. Only the compaction closes it
// (and opens it again). In the manager a statement waits up to 20 s for
// another program's lock (the host's edits), in the player 5 s; once the
// connection has an answer to that lock (LibraryInUse.h), a moment at a time.
#include "platform/db/Connection.h"

namespace core {

platform::db::Connection& Conn();

// Gives Conn() the answer to another program's lock past the wait; its
// statements then wait only a moment each time before they ask it.
void SetConnLockAnswer(platform::db::Connection::LockAnswerer answer);

}  // namespace core
