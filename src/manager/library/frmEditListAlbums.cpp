// The album side of the main window: the album search with its three modes,
// opening an album into the song list, the totals, deleting the selected
// album, and renaming every media file of the library.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "library/modFSo.h"
#include "manager/library/AlbumDeletion.h"
#include "manager/library/AlbumTexts.h"
#include "manager/library/frmEditList.h"
#include "media/modKara.h"
#include "platform/fso/FolderFileIndex.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager {

namespace {

const QString kObject = QStringLiteral("frmEditList");

// Album list cells: 2 name, 3 folder, 6 id.
constexpr int kAlbumName = 2, kAlbumFolder = 3, kAlbumId = 6;
// Song list cells: 2 id, 3 title, 4 artist, 7 full media path.
constexpr int kSongId = 2, kSongTitle = 3, kSongArtist = 4, kSongPath = 7;

int Ask(const QString& prompt, int buttons, QWidget* owner) {
  return platform::ui::MsgBox(prompt, buttons, core::ProgramTitle(), owner);
}

}  // namespace

int frmEditList::SearchMode() const {
  for (int i = 0; i < 3; ++i)
    if (optFind[i]->isChecked()) return i;
  return 1;
}

// --- search -----------------------------------------------------------------

void frmEditList::txtFind_Change() {
  // The fill runs to its end without letting events through, so no other
  // refill (a keystroke, an edit's or a delete's reload) can run inside it:
  // the list always ends with one fill's rows.
  core::Guard(kObject, QStringLiteral("txtFind_Change"), [&] {
    ObjAlbum().FindGetData(txtFind->text().trimmed(), *grdFind, SearchMode());
  });
}

void frmEditList::cmdFindID_Click() {
  core::Guard(kObject, QStringLiteral("cmdFindID_Click"), [&] {
    optFind[0]->setChecked(true);
    optFind_Click(0);
  });
}

void frmEditList::cmdFindName_Click() {
  core::Guard(kObject, QStringLiteral("cmdFindName_Click"), [&] {
    optFind[1]->setChecked(true);
    optFind_Click(1);
  });
}

void frmEditList::cmdFindArtis_Click() {
  core::Guard(kObject, QStringLiteral("cmdFindArtis_Click"), [&] {
    optFind[2]->setChecked(true);
    optFind_Click(2);
  });
}

void frmEditList::optFind_Click(int Index) {
  core::Guard(kObject, QStringLiteral("optFind_Click"), [&] {
    static const QString captions[3] = {QStringLiteral(" รหัสอัลบั้ม:"), QStringLiteral(" ชื่ออัลบั้ม:"),
                                        QStringLiteral(" ประเภท:")};
    if (Index < 0 || Index > 2) return;
    lblFind->setText(captions[Index]);
    txtFind->setFocus();
  });
}

// --- the current album --------------------------------------------------------

void frmEditList::setInterface() {
  core::Guard(kObject, QStringLiteral("setInterface"), [&] {
    grdList->Clear();
    RefreshMarkButtons();
    txtNameAlbum->setText(QString());
    txtidAlbum->setText(ObjAlbum().GetRunAlbum());
  });
}

void frmEditList::formOption() {
  core::Guard(kObject, QStringLiteral("formOption"), [&] {
    txtidAlbum->setText(ObjAlbum().id);
    txtNameAlbum->setText(ObjAlbum().nameAlbum);
  });
}

void frmEditList::OpenAlbumRow(int row) {
  grdFind->SetSelectedRow(row);
  grdFind_Click();
}

bool frmEditList::GetGrd(const QString& albumId, platform::FolderFileIndex* folderFiles) {
  bool any = false;
  core::Guard(kObject, QStringLiteral("GetGrd"), [&] { any = OBJSong().GetDataGrd(albumId, *grdList, folderFiles); });
  RefreshMarkButtons();
  return any;
}

void frmEditList::grdFind_Click() {
  core::Guard(kObject, QStringLiteral("grdFind_Click"), [&] {
    const int row = grdFind->SelectedRow();
    auto albumCell = [&](int column) { return row < 0 ? QString() : grdFind->CellText(row, column); };
    platform::FolderFileIndex folderFiles;  // the album folder listed once for the songs and the size
    setInterface();                                                                   // 1
    g_IDAlbum = albumCell(kAlbumId);                                                  // 2
    // The folder is read and its size measured aside while the songs are read.
    modFSo::FolderSize folderSize(albumCell(kAlbumFolder), &folderFiles);
    if (ObjAlbum().GetData(g_IDAlbum)) {                                              // 3
      formOption();
      GetGrd(g_IDAlbum, &folderFiles);
    } else {
      setInterface();
    }
    const QString firstPath = grdList->ListCount() > 0 ? grdList->CellText(0, kSongPath) : QString();
    const QString folderText = FirstSongFolderText(firstPath);                       // 4
    jcTitleAlbum->setText(AlbumTitleText(g_IDAlbum, albumCell(kAlbumName), folderText));  // 5
    lblSize->setText(folderSize.Text());                                              // 6
    ClosePreview();                                                                   // 7
    SetPlaying(false);
    const int song = grdList->SelectedRow();                                          // 8
    captionSongId_ = song < 0 ? QString() : grdList->CellText(song, kSongId);
    lblShowFile->setText(song < 0 ? QStringLiteral(" - ")
                                  : grdList->CellText(song, kSongTitle) + QStringLiteral(" - ") +
                                        grdList->CellText(song, kSongArtist));
  });
}

void frmEditList::SumFileSize() {
  core::Guard(kObject, QStringLiteral("SumFileSize"), [&] {
    lblSizeAll->setText(OBJSong().GetDataSizeAll());
    const int row = grdFind->SelectedRow();
    lblSize->setText(modFSo::FolderSizeText(row < 0 ? QString() : grdFind->CellText(row, kAlbumFolder)));
    lblnumCount->setText(SongCountText(OBJSong().GetDataCount()));
  });
}

void frmEditList::RefreshLibraryView() {
  core::Guard(kObject, QStringLiteral("RefreshLibraryView"), [&] {
    // The album selected, else the open one (a refill may have cleared the selection).
    const int row = grdFind->SelectedRow();
    const QString albumId = row < 0 ? txtidAlbum->text() : grdFind->CellText(row, kAlbumId);
    txtFind_Change();
    // The album stays selected and open while it exists; else the song list
    // shows what is left of the holder's album.
    if (albumId.isEmpty() || !openAlbum(albumId)) GetGrd(txtidAlbum->text());
    SumFileSize();
  });
}

// --- album commands -------------------------------------------------------------

void frmEditList::DelAllAlbum() {
  core::Guard(kObject, QStringLiteral("DelAllAlbum"), [&] {
    using namespace platform::ui;
    const int row = grdFind->SelectedRow();
    if (row < 0) {
      Ask(QStringLiteral("กรุณาเลือกรายการอัลบั้มที่ต้องการลบ"), vbOKOnly, this);
      return;
    }
    // The album asked about is the album deleted: the selected row's.
    const QString albumId = grdFind->CellText(row, kAlbumId);
    const QString albumName = grdFind->CellText(row, kAlbumName);
    const QString question = QStringLiteral("การลบอัลบั้ม [ ") + albumName + QStringLiteral(" ]  \r") +
                             QStringLiteral("จะทำให้ข้อมูลรายการเพลงทั้งหมดสูญหาย\r") +
                             QStringLiteral(" คุณต้องการลบอับปั้ม ใช่หรือไม่ ");
    if (Ask(question, vbYesNo | vbCritical, this) != vbYes) return;

    const QStringList files = AlbumDeletion::AlbumFiles(albumId);
    if (!AlbumDeletion::DeleteRows(albumId)) return;

    ObjAlbum().FindGetData(QString(), *grdFind, 0);
    if (grdFind->ListCount() > 0) {
      OpenAlbumRow(0);
    } else {
      // Nothing is left to show: no album is current any more.
      g_IDAlbum.clear();
      setInterface();
      jcTitleAlbum->clear();
    }
    SumFileSize();

    int keptShared = 0;  // files another song still plays
    if (Ask(QStringLiteral("คุณต้องการลบไฟล์ในอัลบั้ม ") + albumName + QStringLiteral(" ใช่หรือไม่ !"),
            vbYesNo | vbExclamation, this) == vbYes)
      AlbumDeletion::DeleteFiles(files, &keptShared);
    Ask(keptShared > 0 ? AlbumDeletedFilesKeptText(keptShared) : QStringLiteral("การลบเสร็จสมบูรณ์ "),
        vbOKOnly | vbInformation, this);
  });
}

void frmEditList::ReplaceFile() {
  busy_->WhenIdle([this] {
    using namespace platform::ui;
    if (Ask(QStringLiteral("คุณต้องการเปลี่ยนชื่อไฟล์ใหม่ ด้วย ชื่อศิลปิน-ชื่อเพลง ใช่หรือไม่ ?"), vbYesNo | vbExclamation,
            this) != vbYes)
      return;
    // A close meanwhile ends the run after the song it is renaming; the
    // window closes once the run has said how far it went.
    core::BusyLoop::Scope renaming(*busy_);
    OBJSong().setReplaceFile(this, busy_);
  });
}

}  // namespace manager
