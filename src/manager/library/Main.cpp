/*
 * Starts and ends the manager. Main runs every start-up step inside one error guard and ends by
 * showing frmEditList. End closes the import window and the main window through their own close
 * paths before exiting.
 */
#include "manager/library/Main.h"

#include <QCoreApplication>

#include "core/ErrorGuard.h"
#include "core/LibraryInUse.h"
#include "core/modMainConnect.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileAuto.h"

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

void End() {
  // The import window, if loaded, is cancelled before the main window unloads.
  if (auto* import = transfer::frmAddFileAuto::IfLoaded()) import->cmdCancle_Click();
  if (frmEditList* shown = frmEditList::IfLoaded()) shown->unloadFrom();
  // Qt's own quit asks every window first, and a window may refuse.
  QCoreApplication::exit(0);
}

}  // namespace manager
