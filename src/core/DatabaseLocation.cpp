/*
 * Implements the location operations on top of the configuration, data-source and connection
 * helpers. A typed path is checked and registered under the program's data source name, and a test
 * opens and queries through it. A failure is mapped to a message box, and the path that passed is
 * stored and checked by reading it back.
 */
#include "core/DatabaseLocation.h"

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"

namespace core::location {

QString ProposedDatabasePath() {
  return platform::FileSystem::BuildPath(platform::ProgramFolder(), QStringLiteral("karaoke.mdb"));
}

bool RegisterDatabaseFile(const QString& path) {
  // The trimmed path is both the one checked and the one registered, so blanks pasted around a
  // path do not fail the check.
  const QString file = path.trimmed();
  if (file.isEmpty() || !platform::fso().FileExists(file)) return false;
  modODBC::DataSourceRecord record;
  record.Name = modMain::g_Str();
  record.Password.clear();
  record.DatabaseFile = file;
  // A registration that did not land (logged by Register_Odbc) leaves the
  // data source naming another file: a test through it would test that file.
  return modODBC::Register_Odbc(record);
}

void TestConnection(platform::db::Connection& connection, const QString& dataSource) {
  try {
    connection.Open(dataSource);
    // The result is closed at once: only whether the statement runs matters.
    connection.Query(QStringLiteral("select * from song ")).Close();
  } catch (...) {
    connection.Close();
    // Closes, then rethrows the original error so that FailureBox still sees its number and
    // description.
    throw;
  }
  connection.Close();
}

Box FailureBox(const platform::BasicError& error) {
  using namespace platform::ui;
  const QString& description = error.description();
  if (error.number() != platform::err::DbFail) return {description, vbCritical, QString()};
  // The texts are tried case-insensitively in this order and the first match wins, so a
  // description holding both "corrupt" and "network" gets the corrupt box.
  if (description.contains(QLatin1String("corrupt"), Qt::CaseInsensitive))
    return {QStringLiteral("ข้อมูลของท่านได้รับความเสียหาย ท่านต้องการเรียกคืนจากข้อมูลเก่าหรือไม่ "), vbExclamation,
            QString()};
  if (description.contains(QLatin1String("network"), Qt::CaseInsensitive))
    return {QStringLiteral("กรุณาตรวจสอบระบบ Network "), vbExclamation, QString()};
  if (description.contains(QLatin1String("Could not find file '(unknown)'"), Qt::CaseInsensitive))
    return {QStringLiteral("ไม่พบแฟ้มข้อมูล กรุณาตรวจสอบระบบเครือข่ายของท่านอีกครั้ง"), vbExclamation, QString()};
  // An unmatched database failure shows its own description under the program's title.
  return {description, vbCritical, core::ProgramTitle()};
}

bool StoreDatabasePath(const QString& path) {
  const QString section = QStringLiteral("DataBase");
  const QString key = QStringLiteral("DataBasePath");
  // Read before the write so that it can be put back.
  const QString previous = mConfig::read_ini(section, key);
  const bool stored = mConfig::write_ini(section, key, path);
  // The exact read-back matters, since a write can report success yet store altered text.
  if (stored && mConfig::read_ini(section, key) == path) return true;
  // The setting keeps the path that last passed, never one start-up cannot find.
  if (mConfig::read_ini(section, key) != previous) mConfig::write_ini(section, key, previous);
  return false;
}

}  // namespace core::location
