#include "core/modMainConnect.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/LibraryDamage.h"
#include "core/LibraryInUse.h"
#include "core/modODBC.h"
#include "core/Schema.h"
#include "core/WriteRefusalText.h"
#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"

namespace modMain {

QString g_Str() { return QStringLiteral("velmo"); }

namespace {

enum class WhenInUse { Log, Ask };

// One attempt: true when it failed only because another program holds the
// library past the wait (logged quietly then; any other failure is logged as
// every guarded one is).
bool ConnectOnce(const QString& dataSource, WhenInUse whenInUse) {
  bool inUse = false;
  const QString object = QStringLiteral("modMain"), procedure = QStringLiteral("ConnectData");
  core::Guard(object, procedure, [&] {
    try {
      core::Conn().Open(dataSource);
      // A file our programs used before stays checkable by stock SQLite tools,
      // and holds nothing of what earlier releases logged.
      core::schema::DropIndexesNeedingOurFunctions(core::Conn());
      core::schema::DropRetiredChangeLog(core::Conn());
    } catch (const platform::BasicError& e) {
      if (whenInUse == WhenInUse::Log || core::Conn().IsOpen() || !core::IsInUse(e)) throw;
      mConfig::LogQuietly(object, procedure, e.text());
      inUse = true;
    }
  });
  return inUse;
}

// file: the database file the box names.
bool Connect(const QString& dataSource, WhenInUse whenInUse, const QString& file) {
  core::NewLibraryOpening();
  // Another program (a database browser, a script) holding the library
  // locked is said in Thai, and the user may close it and try again.
  while (ConnectOnce(dataSource, whenInUse))
    if (!core::AskRetryWhileInUse(core::OpeningInUseLead(), file)) break;
  return core::Conn().IsOpen();
}

}  // namespace

bool ConnectData() { return Connect(g_Str(), WhenInUse::Log, modODBC::StartupDatabaseFile()); }

bool ConnectAtStart() {
  if (modODBC::Set_ODBC()) return Connect(g_Str(), WhenInUse::Ask, modODBC::StartupDatabaseFile());
  platform::ui::MsgBox(modODBC::RegistrationRefusalText() + QStringLiteral("\rโปรแกรมจะเปิดฐานข้อมูล %1 โดยตรง")
                           .arg(modODBC::StartupDatabaseFile()),
                       platform::ui::vbExclamation, core::ProgramTitle());
  return Connect(modODBC::StartupDatabaseFile(), WhenInUse::Ask, modODBC::StartupDatabaseFile());
}

bool ConnectAgain(const QString& databaseFile) {
  if (databaseFile.isEmpty()) return ConnectData();
  return Connect(databaseFile, WhenInUse::Ask, databaseFile);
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
