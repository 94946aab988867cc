// The song list of the main window: selecting a row (its marks go to the
// preview), editing a song through the shared song edit dialog, deleting a
// song with an optional delete of its file; and the album edit through the
// album dialog, with openAlbum for the import.
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/ModalShow.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "library/SongOwnFile.h"
#include "library/modFSo.h"
#include "manager/library/AlbumTexts.h"
#include "manager/library/frmAlbum.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileSub.h"
#include "media/modKara.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/Slider.h"

namespace manager {

namespace {

const QString kObject = QStringLiteral("frmEditList");
constexpr int kAlbumId = 6;
constexpr int kSongId = 2, kSongTitle = 3, kSongArtist = 4, kSongPath = 7, kSongStart = 8, kSongStop = 9;

int Box(const QString& prompt, int buttons, QWidget* owner) {
  return platform::ui::MsgBox(prompt, buttons, core::ProgramTitle(), owner);
}

}  // namespace

// --- album edit ----------------------------------------------------------------------

void frmEditList::grdFind_DblClick() {
  core::Guard(kObject, QStringLiteral("grdFind_DblClick"), [&] {
    const int row = grdFind->SelectedRow();
    if (grdFind->ListCount() == 0 || row < 0) {
      Box(QStringLiteral("กรุณาเลือกอัลบั้มที่ต้องการแก้ไข !"), platform::ui::vbOKOnly, this);
      return;
    }
    core::Forms::Unload<frmAlbum>();  // every opening starts from the designed controls
    frmAlbum* dialog = core::Forms::Load<frmAlbum>();
    QPointer<frmEditList> self(this);
    core::ShowModal(dialog, nullptr, [self, row] {
      if (!self) return;
      core::Guard(kObject, QStringLiteral("grdFind_DblClick"), [&] {
        if (self->txtidAlbum->text().isEmpty()) return;  // cancelled
        // Every album in id order, whatever the search; the selected index stays.
        self->ObjAlbum().FindGetData(QString(), *self->grdFind, 0);
        if (row < self->grdFind->ListCount()) self->grdFind->SetSelectedRow(row);
      });
    });
  });
}

bool frmEditList::openAlbum(const QString& albumId) {
  bool opened = false;
  core::Guard(kObject, QStringLiteral("openAlbum"), [&] {
    for (int row = 0; row < grdFind->ListCount(); ++row) {
      if (grdFind->CellText(row, kAlbumId).compare(albumId, Qt::CaseInsensitive) != 0) continue;
      OpenAlbumRow(row);
      opened = true;
      return;
    }
  });
  return opened;
}

// --- panel commands of the song group ---------------------------------------------------

void frmEditList::M12_Click() {
  core::Guard(kObject, QStringLiteral("M12_Click"), [&] {
    ClosePreview();
    ShowEdit(grdList->SelectedRow());
  });
}

void frmEditList::M14_Click() {
  core::Guard(kObject, QStringLiteral("M14_Click"), [&] {
    ClosePreview();
    DelData(*grdList);
  });
}

// --- selection, edit, delete -----------------------------------------------------------

void frmEditList::grdList_Click() {
  core::Guard(kObject, QStringLiteral("grdList_Click"), [&] {
    if (grdList->ListCount() == 0) return;
    const int row = grdList->CurrentRow();
    if (row < 0) return;
    ClosePreview();
    SelectSongRow(row);
    sldTime->setValue(0);
    SetPlaying(false);
  });
}

void frmEditList::grdList_DblClick() {
  core::Guard(kObject, QStringLiteral("grdList_DblClick"), [&] { ShowEdit(grdList->CurrentRow()); });
}

void frmEditList::ShowEdit(int row) {
  core::Guard(kObject, QStringLiteral("ShowEdit"), [&] {
    if (row < 0 || row >= grdList->ListCount()) {
      Box(QStringLiteral("กรุณาเลือกรายการที่ต้องการแก้ไข"), platform::ui::vbOKOnly | platform::ui::vbExclamation, this);
      return;
    }
    grdList->SetSelectedRow(row);
    const QString songId = grdList->CellText(row, kSongId);
    frmAddFileSub::G_FileForm = QString();
    frmAddFileSub::g_IDAlbum = txtidAlbum->text();
    frmAddFileSub::G_name = grdList->CellText(row, kSongTitle);
    frmAddFileSub::G_nameSong = grdList->CellText(row, kSongArtist);
    frmAddFileSub::G_nIndex = QString::number(row);
    frmAddFileSub::G_TimeStart = grdList->CellText(row, kSongStart);
    frmAddFileSub::G_TimeStop = grdList->CellText(row, kSongStop);
    QPointer<frmEditList> self(this);
    frmAddFileSub::Show(this, [self, row, songId] {
      if (!self) return;
      core::Guard(kObject, QStringLiteral("ShowEdit"), [&] {
        platform::widgets::ListGrid& list = *self->grdList;
        // The list may have changed meanwhile: write back only into the same song.
        if (row >= list.ListCount() || list.CellText(row, kSongId) != songId) return;
        // The row shows the edit once the library holds it: a write refused
        // (another program holding the library, and the user cancelled)
        // leaves the row as stored.
        if (!self->OBJSong().saveDataF(songId, frmAddFileSub::G_name, frmAddFileSub::G_nameSong,
                                       frmAddFileSub::G_TimeStart, frmAddFileSub::G_TimeStop))
          return;
        list.SetCellText(row, kSongTitle, frmAddFileSub::G_name);
        list.SetCellText(row, kSongArtist, frmAddFileSub::G_nameSong);
        list.SetCellText(row, kSongStart, frmAddFileSub::G_TimeStart);
        list.SetCellText(row, kSongStop, frmAddFileSub::G_TimeStop);
      });
    });
  });
}

void frmEditList::DelData(platform::widgets::ListGrid& list) {
  core::Guard(kObject, QStringLiteral("DelData"), [&] {
    using namespace platform::ui;
    const int row = list.CurrentRow();
    if (row < 0 || row >= list.ListCount()) {
      Box(QStringLiteral("กรุณาเลือกรายการเพลง"), vbOKOnly | vbExclamation, this);
      return;
    }
    const QString question = QStringLiteral("คุณต้องการลบรายการ :\r\r- รหัส : ") + list.CellText(row, kSongId) +
                             QStringLiteral("\r- เพลง : ") + list.CellText(row, kSongTitle) +
                             QStringLiteral("\r- ศิลปิน : ") + list.CellText(row, kSongArtist) +
                             QStringLiteral("\r\r ออกจากระบบ ใช่หรือไม่ !!!");
    if (Box(question, vbYesNo | vbExclamation, this) != vbYes) return;
    const QString path = list.CellText(row, kSongPath);
    const QString songId = list.CellText(row, kSongId);
    if (!OBJSong().DelData(songId)) return;  // logged by the song class
    GetGrd(txtidAlbum->text());
    SumFileSize();
    // A read-only file stays, and so does a file another song still leads
    // to: the completion box says so for the latter.
    bool keptShared = false;
    if (Box(QStringLiteral("คุณต้องการลบไฟล์ ") + path + QStringLiteral(" ใช่หรือไม่ !"), vbYesNo | vbExclamation,
            this) == vbYes) {
      keptShared = platform::fso().FileExists(path) && library::FilesNoSongNames({path}).isEmpty();
      if (!keptShared) modFSo::DelFile(path);
    }
    Box(keptShared ? SongDeletedFileKeptText() : QStringLiteral("ลบรายการเสร็จสมบูรณ์"), vbOKOnly | vbInformation, this);
  });
}

}  // namespace manager
