// The import window's source, destination and album panel.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/WriteRefusalText.h"
#include "core/modMain.h"
#include "library/FieldValues.h"
#include "library/Identifiers.h"
#include "library/clsAlbum.h"
#include "library/modFSo.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/ImportListing.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager::transfer {

namespace {

// Object name passed to every core::Guard call in this file, together with the name of the step
// that is running.
const QString kObject = QStringLiteral("frmAddFileAuto");
namespace ui = platform::ui;

// Reads the source folder that cmdpathFile_Click saves under the same key, so Load_Album can
// reopen the last folder imported from.
QString RememberedFolder() {
  return platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"));
}

QString BrowseTitle() { return QStringLiteral("<<<<  ค้นหาไฟล์  >>>>"); }

}  // namespace

// --- opening ---------------------------------------------------------------------

void frmAddFileAuto::Load_Album() {
  // Order matters: the lists and a blank album come first, then the source folder, whose change
  // also resets the destination, and last the listing. The listing either comes from an album
  // already registered on that folder or from the bare folder.
  core::Guard(kObject, QStringLiteral("Load_Album"), [&] {
    core::Guard(kObject, QStringLiteral("setInterface"), [&] {               // 1
      setWindowTitle(core::ProgramTitle());
      GetDataToCbo(QStringLiteral("typeSong"), cboTypeSong);
      GetDataToCbo(QStringLiteral("GroupSong"), cboGroupSong);
      GetDataToCbo(QStringLiteral("nameAlbum"), txtNameAlbum);
      formOption(1);
    });
    core::Guard(kObject, QStringLiteral("LoadData_album"), [&] { formOption(1); });  // 2
    const QString remembered = RememberedFolder();                            // 3
    // A remembered folder is used only if it is non-empty and still exists; otherwise the
    // program's own folder is the source.
    SetSourceFolder(!remembered.isEmpty() && platform::fso().FolderExists(remembered) ? remembered
                                                                                       : platform::ProgramFolder());
    // No album holds this folder, so the folder is listed as it stands; getDatarefolder has
    // already listed it when one does.
    if (!getDatarefolder()) SetFile1Path(modMain::chkPath(txtPathFile->text()));  // 4
  });
}

void frmAddFileAuto::GetDataToCbo(const QString& prmS, QComboBox* prmCbo) {
  core::Guard(kObject, QStringLiteral("GetDataToCbo"), [&] {
    static const QStringList kColumns{QStringLiteral("typeSong"), QStringLiteral("GroupSong"),
                                      QStringLiteral("nameAlbum")};
    // Only these three album columns are accepted, because prmS is pasted into the query text
    // through arg rather than bound as a value; any other name raises before a query is built.
    if (!kColumns.contains(prmS)) platform::Raise(platform::err::InvalidProcedureCall);
    // Filling the list changes no text the user sees: no lookup runs.
    const QSignalBlocker quiet(prmCbo);
    // The text typed so far is kept so that it can be put back after the items are added.
    const QString edit = prmCbo->currentText();
    auto rs = core::Conn().Query(QStringLiteral("SELECT DISTINCT %1 FROM album WHERE %1 IS NOT NULL "
                                                "ORDER BY %1 COLLATE THAI")
                                     .arg(prmS));
    for (; !rs.AtEnd(); rs.MoveNext()) prmCbo->addItem(library::fields::AsStored(rs.Value(0)));
    // No item is left picked; with the edit text restored, the box shows what the user had and not
    // the first album value.
    prmCbo->setCurrentIndex(-1);
    prmCbo->setEditText(edit);
  });
}

// --- folders ------------------------------------------------------------------------

void frmAddFileAuto::SetSourceFolder(const QString& folder) {
  // The change handling below runs only on a real change; setting the same folder again leaves a
  // destination the user chose elsewhere untouched.
  const bool changed = txtPathFile->text() != folder;
  txtPathFile->setText(folder);
  if (!changed) return;
  // txtPathFile_Change
  core::Guard(kObject, QStringLiteral("txtPathFile_Change"), [&] {
    txtPathFileDis->setText(txtPathFile->text());
    chkPathRedata();
  });
}

bool frmAddFileAuto::chkPathRedata() {
  bool copy = false;
  core::Guard(kObject, QStringLiteral("chkPathRedata"), [&] {
    // Files are copied only when the destination differs from the source. For example, source
    // /media/a with destination /songs/a gives true and the copy caption; equal paths register the
    // files where they lie.
    copy = txtPathFile->text() != txtPathFileDis->text();
    FramDis->setTitle(RunCaption(copy));
  });
  return copy;
}

QString frmAddFileAuto::NextAlbumId() {
  // A counter left behind by the album table never hands out an id in use.
  return ObjAlbum().GetFreeAlbumId();
}

QString frmAddFileAuto::chkPathToAlbum(const QString& prmPath) {
  QString answer;
  core::Guard(kObject, QStringLiteral("chkPathToAlbum"), [&] {
    const QString path = prmPath.trimmed();
    // Matches the trimmed path case-insensitively and takes the earliest stored album when several
    // share the path.
    const QVariant id = core::Conn().Scalar(
        QStringLiteral("SELECT id FROM album WHERE pathFile = ?1 COLLATE NOCASE ORDER BY rowid LIMIT 1"), {path});
    // Either way the id box is filled: with a fresh id for an unknown folder, or with the stored
    // album's id. The returned "0" against an empty string is what callers test for "album
    // exists".
    if (id.isNull()) {
      txtidAlbum->setText(NextAlbumId());
    } else {
      txtidAlbum->setText(library::fields::AsStored(id));
      answer = QStringLiteral("0");
    }
  });
  return answer;
}

bool frmAddFileAuto::getDatarefolder() {
  bool found = false;
  core::Guard(kObject, QStringLiteral("getDatarefolder"), [&] {
    if (chkPathToAlbum(txtPathFile->text()).isEmpty()) return;
    // An album is used only if the path lookup found one and loading it by that id succeeds;
    // otherwise found stays false and the caller lists the folder itself.
    if (!ObjAlbum().GetData(txtidAlbum->text())) return;
    formOption(5);
    SetFile1Path(modMain::chkPath(txtPathFile->text()));
    found = true;
  });
  return found;
}

void frmAddFileAuto::cmdpathFile_Click() {
  core::Guard(kObject, QStringLiteral("cmdpathFile_Click"), [&] {
    const QString chosen = ui::BrowseForFolder(BrowseTitle(), txtPathFile->text(), this);    // 1
    if (chosen.isEmpty()) return;
    const QString before = txtPathFile->text();
    const QString beforeDestination = txtPathFileDis->text();
    // A folder that cannot be listed is refused before anything changes: a
    // missing one (or a file) and one that may not be read are the host's
    // to mend, each said in a box of its own; any other failure of the disk
    // as such.
    const QString problem = core::FolderProblem(chosen);
    if (!problem.isEmpty()) {
      ui::MsgBox(QStringLiteral("นำเข้าเพลงจากโฟลเดอร์นี้ไม่ได้ เพราะ") + problem +
                     QStringLiteral(" กรุณาเลือกโฟลเดอร์อื่น"),
                 ui::vbExclamation, core::ProgramTitle(), this);
      return;
    }
    try {
      // Reading the folder before any text changes means a read failure also leaves the window
      // untouched. Permission denied gets its own message; any other error is raised again with
      // the folder appended.
      ReadImportFolder(chosen);
    } catch (const platform::BasicError& e) {
      if (e.number() == platform::err::PermissionDenied) {
        ui::MsgBox(QStringLiteral("ไม่สามารถอ่านโฟลเดอร์ :\r\r") + chosen +
                       QStringLiteral("\r\rไม่มีสิทธิ์อ่านโฟลเดอร์นี้ กรุณาตรวจสอบสิทธิ์การเข้าถึง หรือเลือกโฟลเดอร์อื่น"),
                   ui::vbExclamation, core::ProgramTitle(), this);
        return;
      }
      platform::Raise(e.number(), e.description() + QStringLiteral(" : ") + chosen);
    }
    // This sets the destination to the new source as well, because the text changed.
    SetSourceFolder(chosen);                                                                   // 2
    // A registered folder has just been shown with its album and listed, so none of the new-album
    // defaults below apply.
    if (getDatarefolder()) return;                                                             // 3
    if (platform::IsDriveRoot(txtPathFile->text())) {                                          // 4
      // "/" or a mount point: the songs go into its folder qzSong.
      try {
        SetSourceFolder(modFSo::SongFolderAtDriveRoot(txtPathFile->text()));
      } catch (const platform::BasicError&) {
        // The song folder cannot be made (a read-only disk): nothing changes.
        SetSourceFolder(before);
        txtPathFileDis->setText(beforeDestination);
        chkPathRedata();
        throw;
      }
    }
    // A new album is named after the folder's last path part by default.
    txtNameAlbum->setEditText(platform::FileSystem::GetBaseName(txtPathFile->text()));        // 5
    // Only the id box matters here; for a folder that reached this point no album is registered,
    // so it gets the next free id.
    chkPathToAlbum(txtPathFile->text());                                                       // 6
    SetFile1Path(txtPathFile->text());                                                         // 7
    File1_Refresh();
    Check2->setChecked(false);                                                                 // 8
    Check2_Click();
    // Saved under the key RememberedFolder reads, so the next opening starts from this folder.
    platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"),       // 9
                                    QStringLiteral("pathFileSong"), txtPathFile->text());
    clearLable(0);                                                                             // 10
  });
}

void frmAddFileAuto::cmdPath_Click() {
  core::Guard(kObject, QStringLiteral("cmdPath_Click"), [&] {
    txtPathFileDis->setText(txtPathFile->text());
    chkPathRedata();
  });
}

void frmAddFileAuto::cmdPathFileDis_Click() {
  core::Guard(kObject, QStringLiteral("cmdPathFileDis_Click"), [&] {
    const QString chosen = ui::BrowseForFolder(BrowseTitle(), txtPathFileDis->text(), this);
    if (chosen.isEmpty()) return;
    txtPathFileDis->setText(chosen);
    chkPathRedata();
    // A different destination means a different album, so it gets a fresh id, and the memo of the
    // album shown before is dropped.
    txtidAlbum->setText(NextAlbumId());
    ObjAlbum().Memmo.clear();  // a new album: no memo of the album shown before
  });
}

void frmAddFileAuto::cdmRef_Click() {
  core::Guard(kObject, QStringLiteral("cdmRef_Click"), [&] {
    // The name is reset to the source folder's base name and looked up at once, which shows a
    // stored album of that name or blanks to a new one.
    txtNameAlbum->setEditText(platform::FileSystem::GetBaseName(txtPathFile->text()));
    getDataOption();
  });
}

void frmAddFileAuto::txtNameAlbum_Change() {
  // Set while getDataOption runs: the edits it makes to the name box must not start a second
  // lookup.
  if (nameLookup_) return;
  core::Guard(kObject, QStringLiteral("txtNameAlbum_Change"), [&] {
    // The name is looked up only when the files are registered in place; while a copy run is set
    // up, typing a name loads no album.
    if (!chkPathRedata()) getDataOption();
  });
}

void frmAddFileAuto::txtNameAlbum_Click() {
  core::Guard(kObject, QStringLiteral("txtNameAlbum_Click"), [&] { getDataOption(); });
}

void frmAddFileAuto::getDataOption() {
  if (nameLookup_) return;
  // The flag is cleared after the guarded block, so the next change of the name box looks up
  // again.
  nameLookup_ = true;
  core::Guard(kObject, QStringLiteral("getDataOption"), [&] {
    if (ObjAlbum().GetDataName(txtNameAlbum->currentText().trimmed())) {
      formOption(5);
    } else {
      // An unknown name starts a new album: a free id, today's date, destination equal to the
      // source, and no memo.
      txtidAlbum->setText(NextAlbumId());
      DtcurDate->setDateTime(QDateTime::currentDateTime());
      txtPathFileDis->setText(txtPathFile->text());
      ObjAlbum().Memmo.clear();
    }
    chkPathRedata();
  });
  nameLookup_ = false;
}

bool frmAddFileAuto::formOption(int prmOption) {
  bool answer = false;
  core::Guard(kObject, QStringLiteral("formOption"), [&] {
    switch (prmOption) {
      case 1: {
        txtNameAlbum->setEditText(QString());
        DtcurDate->setDateTime(QDateTime::currentDateTime());
        // The first item is picked only if one was picked already; a box left at -1 by
        // GetDataToCbo stays blank.
        if (cboTypeSong->currentIndex() >= 0) cboTypeSong->setCurrentIndex(0);
        if (cboGroupSong->currentIndex() >= 0) cboGroupSong->setCurrentIndex(0);
        txtidAlbum->setText(NextAlbumId());
        ObjAlbum().Memmo.clear();
        answer = true;
        break;
      }
      case 2: {
        auto& album = ObjAlbum();
        album.id = txtidAlbum->text();
        album.nameAlbum = txtNameAlbum->currentText();
        album.curDate = DtcurDate->dateTime();
        album.typeSong = cboTypeSong->currentText();
        album.groupSong = cboGroupSong->currentText();
        album.pathFile = txtPathFileDis->text();
        // A new album takes the first free id at the moment it is stored, in
        // one transaction with the counter, which keeps the id it used.
        library::clsAlbum::SaveOutcome outcome;
        // chkID decides between inserting and updating. Only an insert that reports Added writes
        // the id it actually used back into the id box, since that id may differ from the one
        // shown.
        if (album.chkID(txtidAlbum->text())) {
          // A blank memo is stored as "-".
          if (album.Memmo.trimmed().isEmpty()) album.Memmo = QStringLiteral("-");
          outcome = album.saveNew();
          if (outcome == library::clsAlbum::SaveOutcome::Added) txtidAlbum->setText(album.id);
        } else {
          outcome = album.save(txtidAlbum->text());
        }
        answer = outcome != library::clsAlbum::SaveOutcome::Failed;
        break;
      }
      case 4: {
        const auto refuse = [&](const QString& text, QWidget* focus) {
          ui::MsgBox(text, ui::vbOKOnly + ui::vbExclamation, core::ProgramTitle(), this);
          if (focus) focus->setFocus();
        };
        const QString missing = QStringLiteral("กรุณากรอกข้อมูลให้ครบด้วย");
        // Each refusal returns from the guarded lambda with answer still false, so SaveAlbum stops
        // before formOption(2) stores anything.
        if (txtNameAlbum->currentText().trimmed().isEmpty()) return refuse(missing, txtNameAlbum);
        if (cboTypeSong->currentText().trimmed().isEmpty()) return refuse(missing, cboTypeSong);
        if (cboGroupSong->currentText().trimmed().isEmpty()) return refuse(missing, cboGroupSong);
        if (txtPathFileDis->text().trimmed().isEmpty()) {
          refuse(QStringLiteral("กรุณาเลือกตำแหน่งบันทึกไฟล์ด้วย"), nullptr);
          // With no destination the source browser opens; choosing a folder there also sets the
          // destination to it, but this check still answers false.
          cmdpathFile_Click();
          return;
        }
        answer = true;
        break;
      }
      case 5: {
        // A copy is taken because setting the name below may run a lookup that replaces the album
        // held by ObjAlbum.
        const library::clsAlbum shown = ObjAlbum();
        txtidAlbum->setText(shown.id);
        txtNameAlbum->setEditText(shown.nameAlbum);
        // A name lookup that ran on the name loaded the album shown from here on.
        const library::clsAlbum& album = ObjAlbum();
        txtidAlbum->setText(album.id);
        DtcurDate->setDateTime(album.curDate);
        cboTypeSong->setEditText(album.typeSong);
        cboGroupSong->setEditText(album.groupSong);
        txtPathFileDis->setText(album.pathFile);
        answer = true;
        break;
      }
      default:
        break;
    }
  });
  return answer;
}

bool frmAddFileAuto::SaveAlbum() {
  bool saved = false;
  core::Guard(kObject, QStringLiteral("SaveAlbum"), [&] {
    bool valid = false;
    // The && means the album is stored only after every field has passed the checks of case 4.
    core::Guard(kObject, QStringLiteral("SaveDataOption"), [&] { valid = formOption(4) && formOption(2); });
    if (!valid) return;
    // If the song list window is open, its find handler runs again so that it reflects the stored
    // album.
    if (auto* main = manager::frmEditList::IfLoaded()) main->txtFind_Change();
    saved = true;
  });
  return saved;
}

}  // namespace manager::transfer
