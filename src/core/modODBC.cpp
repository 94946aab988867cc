#include "core/modODBC.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/WriteRefusalText.h"
#include "core/mConfig.h"
#include "core/modCRegister.h"
#include "core/modMainConnect.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseReplacement.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/registry/Registry.h"

namespace modODBC {
namespace {

using platform::registry::Root;

const QString kObject = QStringLiteral("modODBC");

// The module's own record, filled by Set_ODBC.
DataSourceRecord g_record;

void Store(bool stored, const QString& key, const QString& name) {
  if (!stored)
    platform::Raise(platform::err::PermissionDenied,
                    QStringLiteral("Could not write the registry value %1\\%2").arg(key, name));
}

void SetString(const QString& key, const QString& name, const QString& value) {
  Store(platform::registry::SetString(Root::LocalMachine, key, name, value), key, name);
}

void SetDword(const QString& key, const QString& name, quint32 value) {
  Store(platform::registry::SetDword(Root::LocalMachine, key, name, value), key, name);
}

// In the letters the disk keeps (pathcase::AsOnDisk): the library keeps its
// name through a compaction, and every program locks one file.
QString ProgramFile(const QString& name) {
  return platform::pathcase::AsOnDisk(platform::FileSystem::BuildPath(platform::ProgramFolder(), name));
}

// Writes the data source, its "\Engines\Jet" subkey and its entry in
// "ODBC Data Sources"; raises err::PermissionDenied at the first value the
// store refuses.
void WriteRecord(const DataSourceRecord& record) {
  const QString key = DataSourceKey(record.Name);
  SetString(key, QStringLiteral("DBQ"), record.DatabaseFile);
  SetString(key, QStringLiteral("Description"), record.Description);
  SetString(key, QStringLiteral("Driver"), DriverPath());
  SetDword(key, QStringLiteral("DriverId"), 25);
  SetDword(key, QStringLiteral("SafeTransactions"), 0);
  SetString(key, QStringLiteral("FIL"), QStringLiteral("MS Access;"));
  SetString(key, QStringLiteral("UID"), record.UserId);
  // SQLite has no password: the value stays empty in both programs.
  SetString(key, QStringLiteral("PWD"), QString());

  const QString jet = key + QStringLiteral("\\Engines\\Jet");
  SetString(jet, QStringLiteral("ImplicitCommitSync"), QString());
  SetDword(jet, QStringLiteral("MaxBufferSize"), 2048);
  SetDword(jet, QStringLiteral("PageTimeout"), 5);
  SetDword(jet, QStringLiteral("Threads"), 3);
  SetString(jet, QStringLiteral("UserCommitSync"), QStringLiteral("Yes"));

  SetString(QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\ODBC Data Sources"), record.Name,
            QStringLiteral("Microsoft Access Driver (*.mdb)"));
}

// The compaction under the database's lock, in place: SQLite's VACUUM of the
// library itself, so a program that ignores our lock file waits for it or is
// seen by it. A copy that a compaction of an earlier version left half-way
// goes first: under our lock nobody else can own it.
void CompactInPlace(const QString& database, const QString& leftoverCopy) {
  platform::db::DatabaseReplacement replacement(database);
  replacement.RemoveLeftovers(leftoverCopy);
  replacement.Compact();
}

}  // namespace

QString DataSourceKey(const QString& name) { return QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\") + name; }

QString DriverPath() {
  // The Windows-version test always takes the NT branch.
  const QString drive = core::IsPlayer() ? modCRegister::GetHomeDrive() : QStringLiteral("C:");
  return drive + QStringLiteral("\\WINNT\\SYSTEM32\\odbcjt32.dll");
}

bool Register_Odbc(const DataSourceRecord& record) {
  bool stored = false;
  const QString procedure = QStringLiteral("Register_Odbc");
  core::Guard(kObject, procedure, [&] {
    try {
      WriteRecord(record);
      stored = true;
    } catch (const platform::BasicError& e) {
      if (e.number() != platform::err::PermissionDenied) throw;
      // The settings store refused the value: no program fault. Logged here,
      // said by the caller in its own words.
      mConfig::LogQuietly(kObject, procedure, e.text());
    }
  });
  return stored;
}

QString RegistrationRefusalText() {
  const QString store = platform::registry::StoreFile();
  platform::WriteRefusal refusal = platform::fso().WhyCannotWrite(store);
  if (refusal == platform::WriteRefusal::None) refusal = platform::WriteRefusal::Refused;
  return QStringLiteral("ไม่สามารถบันทึกแหล่งข้อมูล velmo ลงในไฟล์ค่าตั้ง %1 ได้ เพราะ").arg(store) +
         core::CannotWriteReason(refusal, store);
}

QString StartupDatabaseFile() {
  return core::IsPlayer() ? mConfig::read_ini(QStringLiteral("DataBase"), QStringLiteral("DataBasePath"))
                          : ProgramFile(QStringLiteral("Karaoke.mdb"));
}

bool Set_ODBC() {
  bool stored = false;
  core::Guard(kObject, QStringLiteral("Set_ODBC"), [&] {
    g_record.Name = modMain::g_Str();
    g_record.Password.clear();
    g_record.DatabaseFile = StartupDatabaseFile();
    stored = Register_Odbc(g_record);
  });
  return stored;
}

QString GetPath() { return {}; }

int CompactDB(QString* refusal) {
  int result = 0;
  platform::db::Connection& conn = core::Conn();
  const QString connected = conn.FilePath();
  conn.Close();
  const QString procedure = QStringLiteral("CompactDB");
  core::Guard(kObject, procedure, [&] {
    const QString database = ProgramFile(QStringLiteral("Karaoke.mdb"));
    const QString copy = ProgramFile(QStringLiteral("datacompact.mdb"));
    try {
      CompactInPlace(database, copy);
    } catch (const platform::BasicError& e) {
      const QString why = core::ReplacementFailureText(QStringLiteral("กระชับฐานข้อมูล"), e, database);
      if (why.isEmpty()) throw;
      mConfig::LogQuietly(kObject, procedure, e.text());
      if (refusal) *refusal = why;
      return;
    }
    result = -1;
  });
  // The program goes on with its connection, whatever happened above.
  modMain::ConnectAgain(connected);
  return result;
}

}  // namespace modODBC
