#include "manager/library/Main.h"

#include "core/ErrorGuard.h"
#include "core/LibraryInUse.h"
#include "core/modMainConnect.h"
#include "manager/library/frmEditList.h"

namespace manager {

void Main() {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("Main"), [] {
    core::AnswerLibraryInUse();
    modMain::ConnectAtStart();
    modMain::chkFoder(QStringLiteral("song"));
    modMain::chkFoder(QStringLiteral("Picture"));
    modMain::chkFoder(QStringLiteral("soundFX"));
    frmEditList::Load()->show();
  });
}

}  // namespace manager
