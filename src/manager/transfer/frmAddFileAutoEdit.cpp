// The import window's row edit through the song edit dialog.
#include <QLabel>
#include <QPointer>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmAddFileSub.h"
#include "media/modKara.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager::transfer {

namespace {
const QString kObject = QStringLiteral("frmAddFileAuto");
}

// Copies the current row into frmAddFileSub's static fields, pauses playback with doPlay(2), then
// opens the dialog with a callback that writes the edited values back into the same row.
void frmAddFileAuto::cmdEdit_Click() {
  core::Guard(kObject, QStringLiteral("cmdEdit_Click"), [&] {
    const int row = grdMusic->CurrentRow();
    // With no row chosen (CurrentRow below 0, or the grid empty), a message is shown and no dialog
    // opens.
    if (row < 0 || row >= grdMusic->ListCount()) {                                  // 1
      platform::ui::MsgBox(QStringLiteral("กรุณาเลือกรายการ !"), platform::ui::vbOKOnly, core::ProgramTitle(), this);
      return;
    }
    // The dialog reads these statics, so they must all be set before Show. Only the name, song
    // name and the two times (columns 3, 4, 8 and 9) come back in the callback.
    frmAddFileSub::G_FileForm = txtPathFile->text();                                 // 2
    frmAddFileSub::g_IDAlbum = txtidAlbum->text();
    frmAddFileSub::G_name = grdMusic->CellText(row, 3);
    frmAddFileSub::G_nameSong = grdMusic->CellText(row, 4);
    frmAddFileSub::G_nIndex = QString::number(row);
    frmAddFileSub::G_TimeStart = grdMusic->CellText(row, 8);
    frmAddFileSub::G_TimeStop = grdMusic->CellText(row, 9);
    modKara::doPlay(2);                                                              // 3
    const QString file = grdMusic->CellText(row, 7);
    // The QPointer lets the callback find out that the window was destroyed while the dialog was
    // open, and then return without touching the grid.
    QPointer<frmAddFileAuto> self(this);
    frmAddFileSub::Show(this, [self, row, file] {                                    // 4
      if (!self) return;
      core::Guard(kObject, QStringLiteral("cmdEdit_Click"), [&] {
        platform::widgets::ListGrid& grid = *self->grdMusic;
        // The values go back into the row of the same file.
        if (row >= grid.ListCount() || grid.CellText(row, 7) != file) return;
        // The row index was captured when the dialog opened. Because a relisting may reorder the
        // grid, the check above it compares column 7 against the captured file before anything is
        // written.
        grid.SetCellText(row, 3, frmAddFileSub::G_name);                             // 5
        grid.SetCellText(row, 4, frmAddFileSub::G_nameSong);
        grid.SetCellText(row, 8, frmAddFileSub::G_TimeStart);
        grid.SetCellText(row, 9, frmAddFileSub::G_TimeStop);
        // Ticking the edited row puts it into the next register or copy run.
        grid.SetCellCheck(row, 1);                                                   // 6
        self->activateWindow();                                                      // 7
      });
    });
  });
}

// Closes the edit dialog by its form name, so a copy run can drop the dialog before it unloads
// this window.
void frmAddFileAuto::UnloadEditDialog() { core::Forms::Unload(QStringLiteral("frmAddFileSub")); }

}  // namespace manager::transfer
