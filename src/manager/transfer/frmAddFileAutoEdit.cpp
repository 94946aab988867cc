// The import window's row edit through the song edit dialog.
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager::transfer {

void frmAddFileAuto::cmdEdit_Click() {
  core::Guard(QStringLiteral("frmAddFileAuto"), QStringLiteral("cmdEdit_Click"), [&] {
    const int row = grdMusic->CurrentRow();
    if (row < 0) {
      platform::ui::MsgBox(QStringLiteral("กรุณาเลือกรายการ !"), platform::ui::vbOKOnly, core::ProgramTitle(), this);
      return;
    }
    // The song edit dialog joins here once it is in the tree.
  });
}

void frmAddFileAuto::UnloadEditDialog() {}

}  // namespace manager::transfer
