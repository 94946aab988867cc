#pragma once
// The data source "velmo" that names the song database for every program,
// and the compaction of the program folder's database.
//
// Register_Odbc is the one writer of a data-source registration; the start-up
// registration Set_ODBC, the location dialog and the upgrade tool all call it.
#include <QString>

namespace modODBC {

// The five texts that describe a data source to its registration.
struct DataSourceRecord {
  QString Name;          // "velmo"; also the name of its registry key
  QString DatabaseFile;  // written as DBQ
  QString Description;
  QString Password;      // never written: the song database has no password
  QString UserId;        // written as UID
};

// The key of a data source: "SOFTWARE\ODBC\ODBC.INI\<name>" under HKLM.
QString DataSourceKey(const QString& name);
// The driver the registration names: the home drive (player) or "C:"
// (manager) followed by "\WINNT\SYSTEM32\odbcjt32.dll".
QString DriverPath();

// Writes the data source, its "\Engines\Jet" subkey and its entry in
// "ODBC Data Sources", overwriting those values and keeping any other.
// Returns whether every value was stored; a failure is logged
// ("modODBC", "Register_Odbc"). A value the settings store refuses (a
// read-only or full home, a folder made by another user) is no program
// fault: it is logged without the manager's box, and the caller says it.
bool Register_Odbc(const DataSourceRecord& record);

// "ไม่สามารถบันทึกแหล่งข้อมูล velmo ลงในไฟล์ค่าตั้ง <store> ได้ เพราะ<reason>":
// why the settings store took no registration, naming the file and the cause.
QString RegistrationRefusalText();

// The database file the start-up registration names: DataBasePath of
// config.ini (player), the program folder's Karaoke.mdb (manager).
QString StartupDatabaseFile();

// The start-up registration of "velmo": the player registers DataBasePath of
// config.ini, the manager the program folder's Karaoke.mdb (matched without
// regard to case). Returns whether the registration was stored.
bool Set_ODBC();

// The path the location dialog proposes first: always "".
QString GetPath();

// Compacts the program folder's karaoke.mdb: closes the shared connection,
// takes the database for itself (another program holding it makes the
// compaction fail), removes a datacompact.mdb that a compaction of an earlier
// version left, compacts the library in place (SQLite's VACUUM under its own
// locks, so a program that ignores our lock file waits or is seen) and opens
// the shared connection again, whatever happened. -1 when all of it
// succeeded, else 0. A failure whose cause the user can act on (another
// program has the library, the disk is full, the library or its folder takes
// no writes) is logged without the program-fault box and its Thai text
// (core::ReplacementFailureText) goes to *refusal for the caller's one box;
// any other failure is logged as a program fault.
int CompactDB(QString* refusal = nullptr);

}  // namespace modODBC
