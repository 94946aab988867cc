#pragma once
// Kill tests: run an operation in a child process and kill it (SIGKILL) at a
// chosen moment, so that the parent can check what a kill leaves on disk.
#include <QString>
#include <functional>

namespace tunora::test {

// Runs body in a forked child (which then exits); true when the child died of
// SIGKILL. Close every database connection before: a child must not inherit
// SQLite's locks of open files.
bool KilledInChild(const std::function<void()>& body);

// In this process from now on: SQLite's file layer kills the process at the
// n-th write (counting from 1) into a file whose path matches the regular
// expression ("/karaoke\\.mdb$", "-journal$"...), before the write happens.
// For the child of KilledInChild only.
void KillAtSqliteWrite(const QString& pathPattern, int n);

}  // namespace tunora::test
