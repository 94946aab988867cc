#include "core/modMainConnect.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/modODBC.h"
#include "core/Schema.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"

namespace modMain {

QString g_Str() { return QStringLiteral("velmo"); }

namespace {

bool Connect(const QString& dataSource) {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("ConnectData"), [&] {
    core::Conn().Open(dataSource);
    // A file our programs used before stays checkable by stock SQLite tools.
    core::schema::DropIndexesNeedingOurFunctions(core::Conn());
  });
  return core::Conn().IsOpen();
}

}  // namespace

bool ConnectData() { return Connect(g_Str()); }

bool ConnectAtStart() {
  if (modODBC::Set_ODBC()) return ConnectData();
  platform::ui::MsgBox(modODBC::RegistrationRefusalText() + QStringLiteral("\rโปรแกรมจะเปิดฐานข้อมูล %1 โดยตรง")
                           .arg(modODBC::StartupDatabaseFile()),
                       platform::ui::vbExclamation, core::ProgramTitle());
  return Connect(modODBC::StartupDatabaseFile());
}

int chkFoder(const QString& name) {
  int result = 0;
  core::Guard(QStringLiteral("modMain"), QStringLiteral("chkFoder"), [&] {
    const QString path = platform::FileSystem::BuildPath(platform::ProgramFolder(), name);
    if (platform::fso().FolderExists(path)) return;
    if (!platform::NewFolder(path))
      platform::Raise(platform::err::PathNotFound, platform::DefaultDescription(platform::err::PathNotFound) +
                                                       QStringLiteral(": ") + path);
    result = -1;
  });
  return result;
}

}  // namespace modMain
