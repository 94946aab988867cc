#pragma once
// The upgrade program's data source and connection: registers "velmo" for the
// upgraded database through core's one data-source writer (with the values of
// the upgrade program: no password, drive "C:") and opens the program's one
// connection on it.
#include <QString>

namespace platform::db {
class Connection;
}

namespace upgrade::modODBC {

// The data-source record of the module: name, database file, description,
// password (never filled: no password is written or kept), user id.
struct DataSourceRecord {
  QString Name;
  QString DatabaseFile;
  QString Description;
  QString Password;
  QString UserId;
};

// Fills the record with "velmo" and the file, and registers it. True only when
// the registry now names that file: a failed registration must stop the run
// before anything opens whatever "velmo" named before.
bool SetKaraokeDsn(const QString& databaseFile);
// Writes the data-source keys for the record; true when every write succeeded.
bool RegisterOdbcDsn(const DataSourceRecord& record);
// Opens Conn() on "velmo" (closing it first when open). On failure shows the
// critical box " กรุณาตรวจสอบ..." titled "Sorvane Tunora Player 1.006" and
// returns false.
bool OpenKaraokeConnection();
// The program's one connection (core's), created on first use.
platform::db::Connection& Conn();

// The record the last SetKaraokeDsn filled.
const DataSourceRecord& CurrentRecord();

}  // namespace upgrade::modODBC
