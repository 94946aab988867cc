// The import window's runs: the register run, which stores the ticked files
// where they lie, and the copy run's hand-over to the file copier.
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>

#include "core/BusyLoop.h"
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/WriteRefusalText.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/modMain.h"
#include "library/clsSong.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/ImportSongs.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmFileCopy.h"
#include "media/modKara.h"
#include "platform/app/EndSignals.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager::transfer {

namespace {

const QString kObject = QStringLiteral("frmAddFileAuto");
namespace ui = platform::ui;

QString NoRowsText() { return QStringLiteral("กรุณาเลือกไฟล์ในการสร้างรายการ !"); }

// The names a summary lists before it says how many more there are.
constexpr int kNamesShown = 10;

QString NamesText(const QStringList& names) {
  QString text = names.mid(0, kNamesShown).join(QStringLiteral(", "));
  if (names.size() > kNamesShown) text += QStringLiteral(" และอีก %1 ไฟล์").arg(names.size() - kNamesShown);
  return text;
}

// Shows the album of a run in the main window, found by its id (another
// album of the same name is never taken for it); when the main window's
// search leaves it out, the search is cleared first.
void ShowAlbum(const QString& albumId) {
  auto* main = manager::frmEditList::IfLoaded();
  if (!main || main->openAlbum(albumId)) return;
  main->txtFind->clear();  // its change reloads the list
  main->openAlbum(albumId);
}

}  // namespace

// A library that takes no writes is said once, before the run writes or
// copies anything; true when it was.
static bool RefuseReadOnlyLibrary(QWidget* owner) {
  if (!core::Conn().IsOpen()) return false;
  const QString database = core::Conn().FilePath();
  const platform::WriteRefusal refusal = core::LibraryWriteRefusal(database, true);
  if (refusal == platform::WriteRefusal::None) return false;
  ui::MsgBox(core::LibraryRefusalText(QStringLiteral("บันทึกเพลงเข้าฐานข้อมูล"), refusal, database) +
                 QStringLiteral(" ไม่มีไฟล์หรือรายการใดถูกเปลี่ยน"),
             ui::vbExclamation, core::ProgramTitle(), owner);
  return true;
}

// A source folder that is not there (or is a file), or for a copy such a
// destination, is said once before anything is made, the album row
// included; true when it was.
static bool RefuseMissingFolder(const QString& source, const QString& destination, bool copy, QWidget* owner) {
  QString problem = source.isEmpty() ? QString() : core::FolderProblem(source);
  if (problem.isEmpty() && copy && !destination.isEmpty()) problem = core::FolderProblem(destination);
  if (problem.isEmpty()) return false;
  ui::MsgBox(QStringLiteral("นำเข้าเพลงไม่ได้ เพราะ") + problem + QStringLiteral(" ไม่มีไฟล์หรือรายการใดถูกสร้าง"),
             ui::vbExclamation, core::ProgramTitle(), owner);
  return true;
}

// Pressed during a listing, the import waits for the whole list; during a
// run it does nothing.
void frmAddFileAuto::cmdOK_Click() {
  if (running_) return;
  busy_->WhenIdle([this] {
    core::Guard(kObject, QStringLiteral("cmdOK_Click"), [&] {
      if (running_) return;
      if (RefuseReadOnlyLibrary(this)) return;
      const bool copy = chkPathRedata();
      if (RefuseMissingFolder(txtPathFile->text().trimmed(), txtPathFileDis->text().trimmed(), copy, this)) return;
      if (copy)
        CopyFileData();
      else
        Copy_No_FileData();
    });
  });
}

// The duplicate question for one row: true keeps the row.
static bool KeepDuplicate(library::clsSong& songs, const KnownSongs& known, const QString& title,
                          const QString& artist, QWidget* owner) {
  if (!known.MayHold(title, artist)) return true;
  const QString duplicate = songs.ReplaceSong(title, artist);
  if (duplicate.isEmpty()) return true;
  return ui::MsgBox(QStringLiteral("ไฟล์เพลง") + duplicate + QLatin1Char('\r') +
                        QStringLiteral("ซ้ำกับเพลงเดิมที่เคยมีอยู่คุณต้องการดำเนินการต่อไปหรือไม่ ! "),
                    ui::vbYesNo + ui::vbInformation, core::ProgramTitle(), owner) == ui::vbYes;
}

void frmAddFileAuto::Copy_No_FileData() {
  // A close during the run waits for it: the window closes once it has ended.
  core::BusyLoop::Scope running(*busy_);
  core::Guard(kObject, QStringLiteral("Copy_No_FileData"), [&] {
    WriteKey();                                                                // 1
    modKara::CloseMusic();
    SetRunning(true);
    ProgressBar->setValue(0);
    ProgressBar->show();
    Label16->hide();
    const auto finish = [&] {
      ProgressBar->hide();
      Label16->show();
      SetRunning(false);
    };
    if (!SaveAlbum()) return finish();                                         // 2
    const QString albumId = txtidAlbum->text();
    const QString folder = modMain::chkPath(txtPathFile->text());
    int attempted = 0;
    int written = 0;
    QStringList failed;
    KnownSongs known;
    core::Guard(kObject, QStringLiteral("Copy_No_FileData"), [&] { known.Load(); });
    {
      ImportBatch batch(OBJSong());
      const int n = grdMusic->ListCount();
      for (int r = 0; r < n; ++r) {                                            // 3
        // A close of the window waits for the whole run; the program's end
        // (a logout) stops it here, after the song in hand.
        busy_->Yield();
        if (platform::EndSignals::Ending()) break;
        if (r >= grdMusic->ListCount()) break;  // a listing replaced the rows
        if (grdMusic->CellCheck(r) == 1) {
          const QString title = grdMusic->CellText(r, 3);
          const QString artist = grdMusic->CellText(r, 4);
          // No question is asked while rows wait uncommitted.
          batch.Commit();
          if (KeepDuplicate(OBJSong(), known, title, artist, this)) {
            ++attempted;
            if (batch.SaveSongAll(albumId, folder,
                                  {title, artist, grdMusic->CellText(r, 5), grdMusic->CellText(r, 8),
                                   grdMusic->CellText(r, 9)}))
              known.Add(title, artist);
            batch.CommitWhenDue();
          }
        }
        ProgressBar->setValue(n == 1 ? 100 : static_cast<int>(qint64{r} * 100 / (n - 1)));
      }
      batch.Commit();
      written = batch.Written();
      failed = batch.Failed();
    }
    if (attempted == 0) {                                                      // 4
      ui::MsgBox(NoRowsText(), ui::vbOKOnly, core::ProgramTitle(), this);
      return finish();
    }
    QString summary = QStringLiteral("การบันทึกเสร็จเรียบร้อย %1 ระเบียน").arg(written);   // 5
    if (!failed.isEmpty())
      summary += QLatin1Char('\r') + QStringLiteral("ไม่ได้บันทึก %1 ไฟล์ : ").arg(failed.size()) + NamesText(failed);
    ui::MsgBox(summary, ui::vbOKOnly, core::ProgramTitle(), this);
    ShowAlbum(albumId);                                                        // 6
    finish();                                                                  // 7
  });
  if (running_) {
    ProgressBar->hide();
    Label16->show();
    SetRunning(false);
  }
}

void frmAddFileAuto::CopyFileData() {
  QPointer<frmAddFileAuto> alive(this);
  core::Guard(kObject, QStringLiteral("CopyFileData"), [&] {
    WriteKey();                                                                // 1
    modKara::CloseMusic();
    SetRunning(true);
    const auto finish = [&] { SetRunning(false); };
    if (!SaveAlbum()) return finish();                                         // 2
    KnownSongs known;
    known.Load();
    QVector<QStringList> rows;                                                 // 3
    for (int j = 0; j < grdMusic->ListCount(); ++j) {
      if (grdMusic->CellCheck(j) != 1) continue;
      QStringList cells = grdMusic->RowCells(j);
      while (cells.size() < 9) cells << QString();
      if (KeepDuplicate(OBJSong(), known, cells[2], cells[3], this)) rows << cells;
      if (!alive) return;
    }
    if (rows.isEmpty()) {                                                      // 4
      ui::MsgBox(NoRowsText(), ui::vbOKOnly, core::ProgramTitle(), this);
      return finish();
    }
    auto* copier = core::Forms::Load<frmFileCopy>();
    for (const QStringList& cells : rows) copier->grdMusic->AddRow(cells);
    copier->IdAlbum = txtidAlbum->text();                                      // 5
    UnloadEditDialog();                                                        // 6
    SetRunning(false);
    Unload();
    copier->show();                                                            // 7
  });
  if (alive && running_ && !unloading_) SetRunning(false);
}

}  // namespace manager::transfer
