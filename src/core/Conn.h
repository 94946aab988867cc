#pragma once
// The one database connection of the program, created on first use and kept
// for the whole run. ConnectData opens it on the data source "velmo"; every
// data operation runs its statements on it. Only the compaction closes it
// (and opens it again). In the manager a statement waits up to 20 s for
// another program's lock (the host's edits), in the player 5 s.
#include "platform/db/Connection.h"

namespace core {

platform::db::Connection& Conn();

}  // namespace core
