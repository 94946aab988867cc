#include "upgrade/modODBC.h"

#include <QFileInfo>
#include <exception>
#include <filesystem>

#include "core/Conn.h"
#include "core/modODBC.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "upgrade/Texts.h"

namespace upgrade::modODBC {
namespace {

DataSourceRecord g_record;

bool NamesSameFile(const QString& a, const QString& b) {
  std::error_code error;
  return std::filesystem::equivalent(QFileInfo(a).filesystemAbsoluteFilePath(),
                                     QFileInfo(b).filesystemAbsoluteFilePath(), error) &&
         !error;
}

}  // namespace

bool SetKaraokeDsn(const QString& databaseFile) {
  g_record = DataSourceRecord{};
  g_record.Name = QStringLiteral("velmo");
  // Stored absolute, so that the other programs find it from any folder.
  g_record.DatabaseFile = QFileInfo(databaseFile).absoluteFilePath();
  if (!RegisterOdbcDsn(g_record)) return false;
  // The registration holds when DBQ now names the file. The file itself need
  // not be there any more: the open that follows reports that with its own box.
  const QString stored = platform::registry::QueryString(platform::registry::Root::LocalMachine,
                                                         ::modODBC::DataSourceKey(g_record.Name), QStringLiteral("DBQ"))
                             .value_or(QString());
  return stored == g_record.DatabaseFile || NamesSameFile(stored, g_record.DatabaseFile);
}

bool RegisterOdbcDsn(const DataSourceRecord& record) {
  ::modODBC::DataSourceRecord core;
  core.Name = record.Name;
  core.DatabaseFile = record.DatabaseFile;
  core.Description = record.Description;
  core.UserId = record.UserId;
  return ::modODBC::Register_Odbc(core);
}

bool OpenKaraokeConnection() {
  try {
    platform::db::Connection& connection = Conn();
    if (connection.IsOpen()) connection.Close();
    connection.Open(QStringLiteral("velmo"));
    return true;
  } catch (const std::exception&) {
    // The upgrade program keeps no log: the box is its whole report.
  }
  platform::ui::MsgBox(text::ConnectionFailed, platform::ui::vbCritical, text::ProgramTitle);
  return false;
}

platform::db::Connection& Conn() { return core::Conn(); }

const DataSourceRecord& CurrentRecord() { return g_record; }

}  // namespace upgrade::modODBC
