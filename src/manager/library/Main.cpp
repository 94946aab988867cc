#include "manager/library/Main.h"

#include "core/ErrorGuard.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "manager/library/frmEditList.h"

namespace manager {

void Main() {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("Main"), [] {
    // A registration that could not be stored leaves "velmo" naming the file it
    // named before (perhaps another program's database): never open that one.
    if (modODBC::Set_ODBC()) modMain::ConnectData();
    modMain::chkFoder(QStringLiteral("song"));
    modMain::chkFoder(QStringLiteral("Picture"));
    modMain::chkFoder(QStringLiteral("soundFX"));
    frmEditList::Load()->show();
  });
}

}  // namespace manager
