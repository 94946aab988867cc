#include "core/modMainConnect.h"

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Schema.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"

namespace modMain {

QString g_Str() { return QStringLiteral("velmo"); }

bool ConnectData() {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("ConnectData"), [] {
    core::Conn().Open(g_Str());
    // A file our programs used before stays checkable by stock SQLite tools.
    core::schema::DropIndexesNeedingOurFunctions(core::Conn());
  });
  return core::Conn().IsOpen();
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
