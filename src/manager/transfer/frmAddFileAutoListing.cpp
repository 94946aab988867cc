// The import window's listing: the hidden file list, the folder listing, the
// split listings, the select-all box and the Addfile settings.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <cmath>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modMain.h"
#include "manager/transfer/ImportListing.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager::transfer {

namespace {
const QString kObject = QStringLiteral("frmAddFileAuto");
// The ini section that WriteKey writes and LoadData reads back.
const QString kSection = QStringLiteral("Addfile");
}  // namespace

// ReadImportFolder runs before any member changes, so a folder that raises leaves the old list and
// path in place. Setting the same folder again refreshes the names but does not relist the grid.
void frmAddFileAuto::SetFile1Path(const QString& folder) {
  // The file list reads its folder when the folder is set; a folder that
  // cannot be read raises, as the file list refuses it.
  const FolderNames read = ReadImportFolder(folder);
  const bool changed = folder != file1Path_;
  file1Path_ = folder;
  file1Names_ = read.names;
  file1Skipped_ = read.skipped;
  // Clearing the flag lets the skipped-name message appear again for this new read.
  skippedReported_ = false;
  if (changed) File1_PathChange();
}

// Rereads the names of the current folder without relisting the grid. With no folder set, it does
// nothing.
void frmAddFileAuto::File1_Refresh() {
  if (file1Path_.isEmpty()) return;
  const FolderNames read = ReadImportFolder(file1Path_);
  file1Names_ = read.names;
  file1Skipped_ = read.skipped;
  skippedReported_ = false;
}

// Picture 2 in column 2 is the idle state that the preview code resets rows to, so every new row
// starts idle.
void frmAddFileAuto::AddListedRow(const QStringList& cells) {
  const int row = grdMusic->AddRow(cells);
  grdMusic->SetCellPicture(row, 2, 2);
}

// Shows the message at most once per folder read, and names only the first 10 skipped files. For
// example, 25 skipped names report the count 25 but list 10.
void frmAddFileAuto::ReportSkippedNames() {
  if (file1Skipped_.isEmpty() || skippedReported_) return;
  skippedReported_ = true;
  platform::ui::MsgBox(QStringLiteral("ไฟล์ %1 ไฟล์ในตำแหน่งนี้มีชื่อที่ไม่ใช่ UTF-8 จึงไม่ได้แสดงในรายการ "
                                      "กรุณาเปลี่ยนชื่อไฟล์ก่อนนำเข้า :\r")
                           .arg(file1Skipped_.size()) +
                           file1Skipped_.mid(0, 10).join(QLatin1Char('\r')),
                       platform::ui::vbOKOnly + platform::ui::vbExclamation, core::ProgramTitle(), this);
}

// If simBlo raises, the guard handles it and the empty separator is returned.
QString frmAddFileAuto::SplitSeparator() {
  QString separator;
  core::Guard(kObject, QStringLiteral("simBlo"), [&] { separator = simBlo(cboChar->currentText()); });
  return separator;
}

void frmAddFileAuto::File1_PathChange() {
  // Each listing takes a new generation number. A loop whose number no longer matches
  // listingGeneration_ stops, because a later listing has cleared and refilled the grid.
  const int generation = ++listingGeneration_;
  core::Guard(kObject, QStringLiteral("File1_PathChange"), [&] {
    grdMusic->Clear();                                                   // 1
    // Split mode hands the whole listing to ShowListFile. Only the plain listing below checks that
    // each file exists.
    if (chkCutWord->isChecked()) {                                       // 2
      ShowListFile();
      return;
    }
    const QString folder = modMain::chkPath(txtPathFile->text());       // 3
    // chkPath turns the text box into the folder prefix. When it is empty, the grid stays cleared.
    if (folder.isEmpty()) return;  // no bare name is looked up beside the program
    auto& fs = platform::fso();
    for (const QString& name : file1Names_) {
      if (generation != listingGeneration_) return;
      if (!fs.FileExists(folder + name)) continue;
      const QString base = platform::FileSystem::GetBaseName(name);
      // Without splitting, the base name fills both the title and the artist cells.
      AddListedRow(ImportRowCells(folder, name, {base, base}));
    }
    ReportSkippedNames();
  });
}

void frmAddFileAuto::ShowListFile() {
  // The first option lists every name; the other lists only names not yet stored in the library.
  if (OptShowFile[0]->isChecked())
    TextChangAll();
  else
    TextChangReplace();
}

// Lists every read name, split into title and artist, without checking for the file or the
// library.
void frmAddFileAuto::TextChangAll() {
  const int generation = ++listingGeneration_;
  core::Guard(kObject, QStringLiteral("TextChangAll"), [&] {
    grdMusic->Clear();
    Label16->clear();
    const QString folder = modMain::chkPath(txtPathFile->text());
    const QString separator = SplitSeparator();
    const int order = cboCutWord->currentIndex();
    if (!folder.isEmpty()) {
      for (const QString& name : file1Names_) {
        if (generation != listingGeneration_) return;
        AddListedRow(ImportRowCells(folder, name, SplitFileName(name, separator, order)));
      }
    }
    // The count is taken from the grid after the loop, so it matches the rows actually added.
    Label16->setText(QStringLiteral("พบระบเบียนจำนวน : %1 ระเบียน").arg(grdMusic->ListCount()));
    ReportSkippedNames();
  });
}

void frmAddFileAuto::TextChangReplace() {
  const int generation = ++listingGeneration_;
  core::Guard(kObject, QStringLiteral("TextChangReplace"), [&] {
    grdMusic->Clear();
    Label16->clear();
    int shown = 0;
    const QString folder = modMain::chkPath(txtPathFile->text());
    const QString separator = SplitSeparator();
    const int order = cboCutWord->currentIndex();
    // The folder's stored songs, read once for the whole listing.
    RegisteredPaths saved;
    // The inner guard keeps a failed load from ending the listing.
    core::Guard(kObject, QStringLiteral("GetDataSongReplaceFile"), [&] { saved.Load(folder); });
    // Iterates over a copy: a folder change delivered during Yield replaces file1Names_ and must
    // not change the list being walked.
    const QStringList names = file1Names_;
    const int n = static_cast<int>(names.size());
    // The scope marks the window busy, so a close or WhenIdle waits for this loop.
    core::BusyLoop::Scope listing(*busy_);
    if (!folder.isEmpty()) {
      for (const QString& name : names) {
        // The window's close, or another listing started meanwhile (it
        // replaced this one), stops this one here.
        if (!busy_->Yield() || generation != listingGeneration_) return;
        if (saved.IsRegistered(folder + name)) continue;
        const SplitName split = SplitFileName(name, separator, order);
        AddListedRow(ImportRowCells(folder, name, split));
        if (n > 1) {
          // The percent is taken from the rows shown so far. For example, n=5 and shown=2 gives
          // 2/4*100 = 50. Names that are already stored are not counted, so the value can stay
          // under 100. A single name shows no percent.
          const double percent = std::nearbyint(double(shown) / double(n - 1) * 100.0);
          Label16->setText(QStringLiteral("  [%1%]  ระบบกำลังตรวจสอบจากฐานข้อมูล : ").arg(percent) + split.title +
                           QLatin1Char('-') + split.artist);
        }
        ++shown;
      }
    }
    // Here the count is the shown counter rather than ListCount, which is the same number in this
    // loop.
    Label16->setText(QStringLiteral("พบระบเบียนจำนวน : %1 ระเบียน").arg(shown));
    ReportSkippedNames();
  });
}

// The check box is stored as "1" or "0", and LoadData compares it with 1.
void frmAddFileAuto::WriteKey() {
  core::Guard(kObject, QStringLiteral("WriteKey"), [&] {
    mConfig::write_ini(kSection, QStringLiteral("chkCutWord"), chkCutWord->isChecked() ? QStringLiteral("1")
                                                                                       : QStringLiteral("0"));
    mConfig::write_ini(kSection, QStringLiteral("cboCutWord"), QString::number(cboCutWord->currentIndex()));
    mConfig::write_ini(kSection, QStringLiteral("cboChar"), cboChar->currentText());
    mConfig::write_ini(kSection, QStringLiteral("ValumeSound"), QString::number(ctSlide1->value()));
  });
}

// An out-of-range stored value raises, and the guard ends the load there. For example, a bad
// cboCutWord leaves the separator and volume unread. A volume of 7 against the slider's 0..6 range
// raises the same way.
void frmAddFileAuto::LoadData() {
  core::Guard(kObject, QStringLiteral("LoadData"), [&] {
    using platform::basic::ValInt;
    chkCutWord->setChecked(ValInt(mConfig::read_ini(kSection, QStringLiteral("chkCutWord"))) == 1);
    const int order = ValInt(mConfig::read_ini(kSection, QStringLiteral("cboCutWord")));
    if (order < 0 || order >= cboCutWord->count()) platform::Raise(platform::err::InvalidPropertyValue);
    cboCutWord->setCurrentIndex(order);
    const QString separator = mConfig::read_ini(kSection, QStringLiteral("cboChar")).trimmed();
    // A blank stored separator falls back to the combo's first entry.
    if (separator.isEmpty())
      cboChar->setCurrentIndex(0);
    else
      cboChar->setEditText(separator);
    const int volume = ValInt(mConfig::read_ini(kSection, QStringLiteral("ValumeSound")));
    if (volume < ctSlide1->minimum() || volume > ctSlide1->maximum()) platform::Raise(platform::err::InvalidPropertyValue);
    ctSlide1->setValue(volume);
  });
}

// Relists for the new mode first, then recolours the group box to show that split mode is on or
// off.
void frmAddFileAuto::chkCutWord_Click() {
  core::Guard(kObject, QStringLiteral("chkCutWord_Click"), [&] {
    File1_PathChange();
    GradientFrame1->setStyleSheet(QStringLiteral("QGroupBox#GradientFrame1 { background: %1; }")
                                      .arg(platform::window::FromVbColor(chkCutWord->isChecked() ? 8454016 : 14737632)
                                               .name()));
  });
}

void frmAddFileAuto::OptShowFile_Click(int) { ShowListFile(); }

// Applies the box's state to every row, ticking or unticking them all, and switches its caption to
// match.
void frmAddFileAuto::Check2_Click() {
  core::Guard(kObject, QStringLiteral("Check2_Click"), [&] {
    const bool all = Check2->isChecked();
    for (int row = 0; row < grdMusic->ListCount(); ++row) grdMusic->SetCellCheck(row, all ? 1 : 0);
    Check2->setText(all ? QStringLiteral("ยกเลิกทั้งหมด") : QStringLiteral("เลือกทั้งหมด"));
  });
}

}  // namespace manager::transfer
