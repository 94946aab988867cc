#pragma once
// The operations behind the database location dialog, apart from any window:
// registering a typed database file as the data source, the connection test
// through the data source, the box a failed test shows, and storing the
// path that passed in config.ini.
#include <QString>

namespace platform {
class BasicError;
}
namespace platform::db {
class Connection;
}

namespace core::location {

// The file the dialog proposes: <program folder>/karaoke.mdb.
QString ProposedDatabasePath();

// Registers "velmo" for the file when it exists (blanks around the path
// removed); false, registering nothing, when there is no such file, and
// false when the registration could not be stored (it is logged).
bool RegisterDatabaseFile(const QString& path);

// Opens `connection` on the data source and reads the song table, then
// closes it, whatever happened. Raises the failure.
void TestConnection(platform::db::Connection& connection, const QString& dataSource);

// The box that tells the user why a connection test failed.
struct Box {
  QString prompt;
  int buttons = 0;  // icon and buttons, as platform::ui::MsgBox takes them
  QString title;    // "" for the application's default title
};
Box FailureBox(const platform::BasicError& error);

// Stores the path as DataBase/DataBasePath; true only when it reads back
// exactly as given (a read-only config.ini, characters code page 874 lacks
// or a path past 255 characters give false, and the setting keeps its
// previous value).
bool StoreDatabasePath(const QString& path);

}  // namespace core::location
