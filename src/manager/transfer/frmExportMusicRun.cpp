// The export window's run (job name, export folder, copying), its list files,
// its preview and the row edit.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMain.h"
#include "manager/transfer/ExportCopyRun.h"
#include "manager/transfer/ExportListFile.h"
#include "manager/transfer/ExportSongSearch.h"
#include "manager/transfer/ExportTargets.h"
#include "manager/transfer/frmAddFileSub.h"
#include "manager/transfer/frmExportMusic.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Slider.h"

namespace manager {

namespace {

const QString kObject = QStringLiteral("frmExportMusic");
// The window lets its events in this often while the copies run aside.
constexpr int kMsBetweenYields = 10;
// The label and the bar follow the run a few times a second: redrawing them
// for every small file would cost more than the copies.
constexpr qint64 kMsBetweenShows = 50;
// Rows whose songs are looked up in the library at once (one statement).
constexpr int kRowsPerLookup = 500;
const QString kListFilter = QStringLiteral("Tunora File|*.m3u");

// Asked when the window is closed during the run.
QString StopCopyQuestion(int copied, int total) {
  return QStringLiteral("กำลังคัดลอกไฟล์ คัดลอกแล้ว ") + QString::number(copied) + QStringLiteral(" จาก ") +
         QString::number(total) +
         QStringLiteral(" ไฟล์\r\rต้องการหยุดการคัดลอกและปิดหน้าต่าง ใช่หรือไม่ ?\r(ไฟล์ที่คัดลอกแล้วยังอยู่ครบ)");
}

}  // namespace

// One line for a song the run does not copy, naming its target and, when
// known, why.
void frmExportMusic::SongNotCopied(const QString& target, const QString& why) {
  QString text = QStringLiteral("เกิดข้อผิดพลาดในการคัดลอกไฟล์ ") + QStringLiteral("\r\r") + target +
                 QStringLiteral("\r\r") + QStringLiteral("ไม่สามารถคัดลอกได้ !");
  if (!why.isEmpty()) text += QStringLiteral(" ") + why;
  platform::ui::MsgBox(text, platform::ui::vbOKOnly, core::ProgramTitle(), this);
}

// --- run -------------------------------------------------------------------

void frmExportMusic::cmdJob_Click() {
  core::Guard(kObject, QStringLiteral("cmdJob_Click"), [&] { txtJob->setText(ExportJobName(clock())); });
}

void frmExportMusic::cmdpathFile_Click() {
  core::Guard(kObject, QStringLiteral("cmdpathFile_Click"), [&] {
    const QString chosen = platform::ui::BrowseForFolder(QStringLiteral("<<<<  ค้นหาไฟล์  >>>>"),
                                                         txtPathFile->text(), this);
    if (chosen.isEmpty()) return;
    txtPathFile->setText(chosen);
    if (!mConfig::write_ini(QStringLiteral("ExportFile"), QStringLiteral("pathFileExport"), chosen))
      platform::ui::MsgBox(QStringLiteral("ไม่สามารถจดจำตำแหน่งส่งออกนี้ใน config.ini ได้:\r\n") + chosen +
                               QStringLiteral("\r\nครั้งหน้าจะต้องเลือกตำแหน่งอีกครั้ง"),
                           platform::ui::vbExclamation, core::ProgramTitle(), this);
  });
}

// Pressed during a search or an add-all fill, the run starts once the list is
// whole: it never copies a list that is still being filled. Pressed again
// (or Enter on the button) while it waits, it is still the one run.
void frmExportMusic::cmdStart_Click() {
  if (startWaiting_) return;
  startWaiting_ = true;
  busy_->WhenIdle([this] {
    startWaiting_ = false;
    RunExport();
  });
}

void frmExportMusic::RunExport() {
  const QString job = txtJob->text();
  const QString folder = txtPathFile->text();
  if (grdMusic->ListCount() == 0 || job.trimmed().isEmpty() || folder.trimmed().isEmpty()) return;
  if (platform::ui::MsgBox(QStringLiteral("คุณแน่ใจหรือไม่ที่ต้องการ นำข้อมูลออก ? "),
                           platform::ui::vbYesNo | platform::ui::vbInformation, core::ProgramTitle(),
                           this) != platform::ui::vbYes)
    return;
  cmdStart->setEnabled(false);
  core::BusyLoop::Scope running(*busy_);
  core::Guard(kObject, QStringLiteral("cmdStart_Click"), [&] {
    if (!IsSingleFolderName(job))
      platform::Raise(platform::err::BadFileNameOrNumber,
                      QStringLiteral("Bad file name or number: ") + job);
    // The job folder is made (and cleared of killed runs' hidden copies)
    // aside, while the window answers.
    copyRun_ = std::make_unique<ExportCopyRun>(ExportJobFolder(folder, job));
    ExportCopyRun::Progress setup;
    do {
      setup = copyRun_->Take(kMsBetweenYields);
      if (!busy_->Yield()) break;
    } while (!setup.ready);
    if (!setup.ready) {
      copyRun_.reset();
      return;
    }
    if (setup.setupFailed) {
      copyRun_.reset();
      platform::Raise(setup.failureNumber, setup.failureDescription);
    }
    StartCopy();
  });
  copyRun_.reset();
  cmdStart->setEnabled(true);
}

// The copies run aside (ExportCopyRun); the window follows them, says each
// song not copied in the list's order, and lets its events in meanwhile.
void frmExportMusic::StartCopy() {
  if (!copyRun_) return;
  core::BusyLoop::Scope running(*busy_);
  const bool finished = core::Guard(kObject, QStringLiteral("StartCopy"), [&] {
    setCursor(Qt::WaitCursor);
    const int count = grdMusic->ListCount();
    pgCopy->setMaximum(count);
    const QString jobFolder = ExportJobFolder(txtPathFile->text(), txtJob->text());
    // The list as it stands now: rows edited during the run change nothing of it.
    QStringList ids, titles, artists;
    for (int row = 0; row < count; ++row) {
      ids << grdMusic->CellText(row, 2);
      titles << grdMusic->CellText(row, 3);
      artists << grdMusic->CellText(row, 4);
    }
    // Each song's file, looked up by its id a batch of rows at a time; the
    // copies begin with the first batch.
    std::vector<ExportCopyRow> targets(static_cast<size_t>(count));
    if (count == 0) copyRun_->Copy({}, 0);
    for (int first = 0; first < count; first += kRowsPerLookup) {
      const int last = std::min(count, first + kRowsPerLookup);
      const QHash<QString, QString> sources = ExportSongSearch::SourcesOf(ids.mid(first, last - first));
      std::vector<ExportCopyRow> batch;
      batch.reserve(size_t(last - first));
      for (int row = first; row < last; ++row) {
        const QString& id = ids[row];
        // A song the library no longer holds leaves its id as the source, which names no file.
        targets[size_t(row)] = {sources.value(id.trimmed().toLower(), id),
                                jobFolder + ExportTargetName(row + 1, titles[row], artists[row])};
        batch.push_back(targets[size_t(row)]);
      }
      copyRun_->Copy(std::move(batch), count);
    }
    // A close asked for during the run stops it only once the user agrees;
    // the copies stand still while the user is asked.
    core::BusyLoop::AskBeforeClose asking(*busy_, [&] {
      copyRun_->Pause();
      const bool stop = platform::ui::MsgBox(StopCopyQuestion(copyRun_->Copied(), count),
                                             platform::ui::vbYesNo | platform::ui::vbQuestion, core::ProgramTitle(),
                                             this) == platform::ui::vbYes;
      if (!stop) copyRun_->Resume();
      return stop;
    });
    QElapsedTimer sinceShown;
    int reached = 0;
    ExportCopyRun::Progress progress;
    for (;;) {
      progress = copyRun_->Take(kMsBetweenYields);
      for (const ExportCopyRun::RowOutcome& outcome : progress.rows) {
        reached = outcome.row + 1;
        if (!outcome.copied) SongNotCopied(targets[size_t(outcome.row)].target, outcome.why);
      }
      if (progress.finished) break;
      if (!sinceShown.isValid() || sinceShown.elapsed() >= kMsBetweenShows) {
        const int shown = std::min(reached, count - 1);
        pgCopy->setValue(shown);
        lblFileCopy->setText(titles[shown] + QLatin1Char('_') + artists[shown]);
        sinceShown.start();
      }
      // A close of the window the user agreed to ends the run here: the
      // songs copied whole take their names aside, and nothing waits for them.
      if (!busy_->Yield()) {
        copyRun_->Stop();
        break;
      }
    }
    if (progress.finished && progress.failureNumber != 0)
      platform::Raise(progress.failureNumber, progress.failureDescription);
    unsetCursor();
    lblFileCopy->clear();
    if (!busy_->Closing()) platform::shell::OpenFolder(jobFolder.chopped(1));
  });
  if (!finished) {
    unsetCursor();
    lblFileCopy->clear();
  }
  pgCopy->setValue(0);
}

// --- list files ------------------------------------------------------------------

void frmExportMusic::cmdSave_Click() {
  busy_->WhenIdle([this] { SaveListAs(); });
}

void frmExportMusic::SaveListAs() {
  dialogTitle_ = QStringLiteral("บันทึกรายการนำออก");
  const QString fileName = platform::ui::GetSaveFileName(dialogTitle_, kListFilter, {}, this);
  if (fileName.trimmed().isEmpty()) return;
  saveList(fileName);
}

void frmExportMusic::saveList(const QString& fileName) { saveData(*grdMusic, fileName); }

int frmExportMusic::saveData(platform::widgets::ListGrid& grid, const QString& fileName) {
  QList<QStringList> rows;
  for (int row = 0; row < grid.ListCount(); ++row) rows.append(grid.RowCells(row));
  const ExportListBytes file = EncodeExportList(rows);
  QString failure;
  try {
    platform::fso().WriteFile(fileName, file.bytes);
  } catch (const platform::BasicError& e) {
    failure = e.description();
  }
  if (!failure.isEmpty()) {
    platform::ui::MsgBox(QStringLiteral("ไม่สามารถบันทึกรายการนำออกลงไฟล์ได้:\r\n") + fileName + QStringLiteral("\r\n") +
                             failure + QStringLiteral("\r\nไฟล์เดิม (ถ้ามี) ยังคงอยู่เหมือนเดิม"),
                         platform::ui::vbExclamation, core::ProgramTitle(), this);
  } else if (!file.lossless) {
    platform::ui::MsgBox(QStringLiteral("บันทึกแล้ว แต่ตัวอักษรบางตัวบันทึกในรหัสภาษาไทยไม่ได้ จึงกลายเป็น \"?\":\r\n") +
                             fileName + QStringLiteral("\r\nการนำออกยังใช้รหัสเพลงได้ตามปกติ"),
                         platform::ui::vbInformation, core::ProgramTitle(), this);
  }
  return 0;
}

void frmExportMusic::cmdLoad_Click() {
  busy_->WhenIdle([this] { LoadListFrom(); });
}

void frmExportMusic::LoadListFrom() {
  const QString fileName = platform::ui::GetOpenFileName(dialogTitle_, kListFilter, {}, this);
  if (fileName.trimmed().isEmpty()) return;
  LoadFile(fileName);
}

void frmExportMusic::LoadFile(const QString& fileName) {
  QByteArray bytes;
  QString failure;
  try {
    bytes = platform::fso().ReadFile(fileName);
  } catch (const platform::BasicError& e) {
    failure = e.description();
  }
  if (!failure.isEmpty()) {
    platform::ui::MsgBox(QStringLiteral("ไม่สามารถอ่านไฟล์รายการนำออกได้:\r\n") + fileName + QStringLiteral("\r\n") +
                             failure,
                         platform::ui::vbExclamation, core::ProgramTitle(), this);
    return;
  }
  core::BusyLoop::Scope running(*busy_);
  for (const QStringList& cells : DecodeExportList(bytes)) {
    if (!busy_->Yield()) break;
    grdMusic->AddRow(cells);
  }
  busy_->Yield();
  VCountFile();
  VSizeFile();
}

// --- preview ---------------------------------------------------------------------

void frmExportMusic::SetPlayPicture(int picture) {
  cmdControl[1]->setText(picture == 2 ? QStringLiteral("❚❚") : QStringLiteral("▶"));
}

void frmExportMusic::showMovie(const QString& path, QWidget* box) {
  core::Guard(kObject, QStringLiteral("showMovie"), [&] {
    modKara::CloseMusic();
    loadedRow_ = grdList->CurrentRow();
    modKara::OpenMusic(path, box);
    modKara::SetMusicPos(2000);
    modKara::SetAudioSource(2);
    modKara::setScreenWindown(box);
    modKara::PlayMusic();
    sldTime->setValue(0);
    sldTime->setMaximum(100);
    length_ = modKara::GetMusicLength();
  });
}

void frmExportMusic::grdList_DblClick() {
  core::Guard(kObject, QStringLiteral("grdList_DblClick"), [&] {
    const int row = grdList->SelectedRow();
    if (row < 0) return;
    previewRow_ = row;
    loadedRow_ = row;
    SetPlayPicture(2);
    showMovie(grdList->CellText(row, 6), MPshow);
  });
}

void frmExportMusic::cmdControl_Click(int Index) {
  core::Guard(kObject, QStringLiteral("cmdControl_Click"), [&] {
    const int rows = grdList->ListCount();
    switch (Index) {
      case 1:
        if (playing_ == -1) {
          SetPlayPicture(1);
          modKara::doPlay(2);
          playing_ = 0;
          return;
        }
        {
          const int current = grdList->CurrentRow();
          if (current < 0 || current >= rows) {
            if (loadedRow_ < 0) return;  // nothing loaded and nothing to load
          } else if (current != loadedRow_) {
            modKara::CloseMusic();
            SetPlayPicture(2);
            showMovie(grdList->CellText(current, 6), MPshow);
          }
        }
        SetPlayPicture(2);
        modKara::doPlay(1);
        playing_ = -1;
        return;
      case 2:
        if (rows == 0) return;
        if (previewRow_ <= 0) previewRow_ = rows;
        --previewRow_;
        grdList->SetSelectedRow(previewRow_);
        showMovie(grdList->CellText(previewRow_, 6), MPshow);
        return;
      case 3:
        if (rows == 0) return;
        if (previewRow_ >= rows - 1) previewRow_ = -1;
        ++previewRow_;
        grdList->SetSelectedRow(previewRow_);
        showMovie(grdList->CellText(previewRow_, 6), MPshow);
        return;
      case 4:
        SetPlayPicture(1);
        modKara::doPlay(3);
        playing_ = 0;
        return;
      case 5:
        modKara::PlayFullScreen();
        SetPlayPicture(1);
        playing_ = 0;
        return;
      default:
        return;
    }
  });
}

void frmExportMusic::sldTime_MouseUp() {
  core::Guard(kObject, QStringLiteral("sldTime_MouseUp"), [&] {
    const qint64 product = static_cast<qint64>(sldTime->value()) * static_cast<qint64>(length_);
    const double exact = static_cast<double>(product) / 100.0;
    const qint64 position = static_cast<qint64>(std::nearbyint(exact));  // halves to even
    modKara::SetMusicPos(static_cast<long>(position));
    modKara::PlayMusic();
  });
}

void frmExportMusic::ShowEdit(int row) {
  if (row < 0 || row >= grdMusic->ListCount()) {
    platform::ui::MsgBox(QStringLiteral("กรุณาเลือกรายการที่ต้องการแก้ไข"), platform::ui::vbExclamation,
                         core::ProgramTitle(), this);
    return;
  }
  core::Guard(kObject, QStringLiteral("ShowEdit"), [&] {
    grdMusic->SetSelectedRow(row);
    const QString songId = grdMusic->CellText(row, 2);
    frmAddFileSub::G_FileForm = QString();
    frmAddFileSub::g_IDAlbum = QString();
    frmAddFileSub::G_name = grdMusic->CellText(row, 3);
    frmAddFileSub::G_nameSong = grdMusic->CellText(row, 4);
    frmAddFileSub::G_nIndex = QString::number(row);
    QPointer<frmExportMusic> self(this);
    frmAddFileSub::Show(this, [self, row, songId] {
      if (!self) return;
      // Only this export row changes; the library keeps its title and artist.
      platform::widgets::ListGrid& list = *self->grdMusic;
      if (row >= list.ListCount() || list.CellText(row, 2) != songId) return;
      list.SetCellText(row, 3, frmAddFileSub::G_name);
      list.SetCellText(row, 4, frmAddFileSub::G_nameSong);
    });
  });
}

}  // namespace manager
