#pragma once
// The start-up steps both programs share: the data-source name, opening the
// shared connection on it, and making sure the program's own folders exist.
#include <QString>

namespace modMain {

// The data-source name: "velmo".
QString g_Str();

// Opens core::Conn() on the data source g_Str(). A failure is logged
// ("modMain", "ConnectData") and the program goes on without a connection.
// Returns whether the connection is open.
bool ConnectData();

// Makes sure the folder <program folder>/<name> exists. Returns 0 when it was
// there, -1 when it was missing and has been created, and 0 with a log entry
// ("modMain", "chkFoder") when it could not be created.
int chkFoder(const QString& name);

// The start-up connection of both programs: registers "velmo" for the
// program's database file (modODBC::Set_ODBC), then opens it through the
// data source. A registration the settings store refuses is logged and said
// once in Thai (modODBC::RegistrationRefusalText), and the file is opened by
// its own path: the data source may still name another file, which is never
// opened in its place. A library another program holds locked past the wait
// is said in Thai with Retry and Cancel: Retry connects again, Cancel goes on
// without a connection (the failure logged). A damaged library file is said
// once in Thai (core/LibraryDamage.h), and the program goes on without a
// connection. Returns whether the connection is open.
bool ConnectAtStart();

// Opens core::Conn() again on the file it had open before a replacement of
// the library's content (compaction, restore); the data source "velmo" when
// the file is "". A library another program holds past the wait is said as
// at the start, with Retry and Cancel. Returns whether the connection is open.
bool ConnectAgain(const QString& databaseFile);

}  // namespace modMain
