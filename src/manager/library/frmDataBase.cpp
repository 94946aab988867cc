/*
 * Backs up, restores and compacts the library database from three buttons, each action running
 * inside core::Guard and reporting through message boxes titled with the program title. A backup
 * checks the chosen folder, writes a dated copy through LibraryBackup and remembers the folder in
 * config.ini as the place where a restore starts. A restore or a compaction first asks for
 * confirmation and refuses a read-only library. A successful restore closes the dialog and
 * restarts the program; a successful compaction closes it and ends the manager. The clock and the
 * restart can be replaced through static hooks.
 */
#include "manager/library/frmDataBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/WriteRefusalText.h"
#include "core/mConfig.h"
#include "core/modODBC.h"
#include "manager/library/DialogParts.h"
#include "manager/library/LibraryBackup.h"
#include "manager/library/frmEditList.h"
#include "platform/basic/BasicError.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Ui.h"

namespace manager {
namespace {

const QString kObject = QStringLiteral("frmDataBase");
// Hooks set by SetClock and SetRestartHook; an empty function means the real clock or the real
// restart is used.
std::function<QDateTime()> g_clock;
std::function<void()> g_restart;

QDateTime Now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }

void EndManager() {
  // Ends through the main window's unloadFrom when that window is loaded; otherwise nothing
  // happens.
  if (auto* main = frmEditList::IfLoaded()) main->unloadFrom();
}

void Restart() {
  if (g_restart) {
    g_restart();
    return;
  }
  // Starts the same executable with the same arguments, mid(1) dropping the program path that
  // arguments() lists first, and then ends the running manager.
  platform::shell::StartDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
  EndManager();
}

// Returns the MsgBox result, which callers compare with vbYes.
int Ask(const QString& prompt, QWidget* owner) {
  return platform::ui::MsgBox(prompt, platform::ui::vbYesNo, core::ProgramTitle(), owner);
}

void Tell(const QString& prompt, int icon, QWidget* owner) {
  platform::ui::MsgBox(prompt, icon, core::ProgramTitle(), owner);
}

// Stores the backup folder as the restore's first place; when config.ini
// cannot keep it, one box says why.
void RememberBackupFolder(const QString& folder, QWidget* owner) {
  const mConfig::StoreResult stored = mConfig::store_ini(QStringLiteral("Database"), QStringLiteral("backup"), folder);
  QString why;
  switch (stored.kind) {
    // Exact storage needs no message; each of the other kinds sets the reason given in the single
    // box.
    case mConfig::StoreKind::Exact: return;
    case mConfig::StoreKind::Lossy: why = QStringLiteral("ชื่อมีอักษรที่ไฟล์ตั้งค่าเก็บไม่ได้"); break;
    case mConfig::StoreKind::CannotWrite:
      why = QStringLiteral("ไฟล์ตั้งค่าเขียนไม่ได้ เพราะ") + core::CannotWriteReason(stored.refusal, mConfig::ConfigFilePath());
      break;
    case mConfig::StoreKind::Failed: why = QStringLiteral("บันทึกไฟล์ตั้งค่าไม่สำเร็จ"); break;
  }
  Tell(QStringLiteral("ไม่สามารถจำตำแหน่ง ") + folder + QStringLiteral(" ไว้ใน config.ini ได้ (") + why +
           QStringLiteral(") การกู้ข้อมูลครั้งต่อไปจะไม่เริ่มที่โฟลเดอร์นี้"),
       platform::ui::vbExclamation, owner);
}

// The box of a library that takes no writes; true when it was shown.
bool RefuseWhenReadOnly(const QString& action, QWidget* owner) {
  const QString database = LibraryBackup::DatabaseFile();
  // The replacement's own write finds what the system refuses beyond this.
  const platform::WriteRefusal refusal = core::LibraryWriteRefusal(database);
  if (refusal == platform::WriteRefusal::None) return false;
  Tell(LibraryBackup::ReadOnlyRefusal(action, refusal), platform::ui::vbExclamation, owner);
  return true;
}

}  // namespace

frmDataBase::frmDataBase(QWidget* owner) : QDialog(owner) {
  // Dialog and panel sizes are in twips, like the button rectangles below.
  parts::SetUpDialog(this, kObject, 6705, 1905);
  QGroupBox* panel = parts::Panel(this, QStringLiteral("จัดการฐานข้อมูล"), 45, 45, 6615, 1815);
  cmdBackUp = parts::Button(panel, "cmdBackUp", QStringLiteral("สำรองฐานข้อมูล"), 360, 465, 1725, 930);
  cmdReData = parts::Button(panel, "cmdReData", QStringLiteral("กู้คืนฐานข้อมูล"), 2175, 465, 1725, 930);
  isButton1 = parts::Button(panel, "isButton1", QStringLiteral("กระชับฐานข้อมูล"), 4305, 465, 1725, 930);
  connect(cmdBackUp, &QPushButton::clicked, this, &frmDataBase::cmdBackUp_Click);
  connect(cmdReData, &QPushButton::clicked, this, &frmDataBase::cmdReData_Click);
  connect(isButton1, &QPushButton::clicked, this, &frmDataBase::isButton1_Click);
}

frmDataBase::~frmDataBase() = default;

frmDataBase* frmDataBase::IfLoaded() { return core::Forms::IfLoaded<frmDataBase>(); }

void frmDataBase::SetClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }

void frmDataBase::SetRestartHook(std::function<void()> restart) { g_restart = std::move(restart); }

void frmDataBase::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  parts::UnloadDialog(this);
}

void frmDataBase::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] { setWindowTitle(core::ProgramTitle()); });
}

void frmDataBase::cmdBackUp_Click() {
  core::Guard(kObject, QStringLiteral("cmdBackUp_Click"), [&] {
    const QString chosen = platform::ui::BrowseForFolder(QStringLiteral("<<<<  ค้นหาไฟล์  >>>>"), {}, this);
    // A cancelled browse returns empty text, and text of only blanks counts as cancelled too.
    if (chosen.trimmed().isEmpty()) return;  // cancelled
    // A folder problem stops the backup before any file is written.
    const QString problem = core::FolderProblem(chosen.trimmed());
    if (!problem.isEmpty()) {
      Tell(QStringLiteral("สำรองฐานข้อมูลไม่สำเร็จ เพราะ") + problem, platform::ui::vbExclamation, this);
      return;
    }
    QString file;
    try {
      file = LibraryBackup::MakeBackup(chosen, Now().date());
    } catch (const platform::BasicError& e) {
      // A cause the user can act on (a read-only disk, a full one...) is
      // named in Thai; anything else is said as it is.
      const QString folder = LibraryBackup::BackupFolderOf(chosen);
      // FailureCause gets the full path of the dated backup file; an empty cause means none was
      // recognised, and the raw error text goes on a new line instead.
      const QString cause =
          core::FailureCause(e, folder + QLatin1Char('/') + LibraryBackup::BackupFileName(Now().date()));
      Tell(QStringLiteral("สำรองฐานข้อมูลไม่สำเร็จ: ไม่สามารถเขียนไฟล์ในโฟลเดอร์ ") + folder +
               (cause.isEmpty() ? QStringLiteral("\r") + e.text() : QStringLiteral(" เพราะ") + cause),
           platform::ui::vbCritical, this);
      return;
    }
    // Only a successful backup stores the folder as the restore's starting folder.
    RememberBackupFolder(LibraryBackup::BackupFolderOf(chosen), this);
    Tell(QStringLiteral("สำรองไฟล์ ") + file + QStringLiteral(" เสร็จสมบูรณ์ "), platform::ui::vbInformation, this);
  });
}

void frmDataBase::cmdReData_Click() {
  core::Guard(kObject, QStringLiteral("cmdReData_Click"), [&] {
    if (Ask(QStringLiteral("หากคุณกำลังเปิดไฟล์ Karaoke.mdb อยู่ กรุณาปิดโปรแกรมก่อนการกู้ข้อมูล! \r\rคุณต้องการกู้ข้อมูลใช่หรือไม่?"),
            this) != platform::ui::vbYes)
      return;
    if (RefuseWhenReadOnly(QStringLiteral("กู้ข้อมูล"), this)) return;
    // The file dialog starts in the folder stored by the last successful backup.
    const QString file = platform::ui::GetOpenFileName(
        QString(), QStringLiteral("Microsoft Acess File|*.mdb"),
        mConfig::read_ini(QStringLiteral("Database"), QStringLiteral("backup")), this);
    if (file.isEmpty()) return;
    const LibraryBackup::RestoreResult result = LibraryBackup::RestoreFrom(file, Now());
    if (!result.ok) {
      Tell(result.message, platform::ui::vbCritical, this);
      return;
    }
    Tell(QStringLiteral("การกู้ข้อมูลเสร็จเรียบร้อยระบบจะทำการเริ่มใหม่"), platform::ui::vbInformation, this);
    // The dialog closes before the restart, so it is gone when the manager ends.
    close();
    Restart();
  });
}

void frmDataBase::isButton1_Click() {
  core::Guard(kObject, QStringLiteral("isButton1_Click"), [&] {
    if (Ask(QStringLiteral("หากคุณกำลังเปิดไฟล์ Karaoke.mdb อยู่ กรุณาปิดโปรแกรมก่อนการกระชับฐานข้อมูล! \r\rคุณต้องการกระชับฐานข้อมูลใช่หรือไม่?"),
            this) != platform::ui::vbYes)
      return;
    if (RefuseWhenReadOnly(QStringLiteral("กระชับฐานข้อมูล"), this)) return;
    QString refusal;
    // CompactDB reports success with -1; any other value is a failure, and refusal then holds text
    // only when the user can act on the cause.
    if (modODBC::CompactDB(&refusal) != -1) {
      // A cause the user can act on gets one box naming it; a program fault
      // has been shown with the log already. The window stays.
      if (!refusal.isEmpty()) Tell(refusal, platform::ui::vbExclamation, this);
      return;
    }
    Tell(QStringLiteral("การกระชับและซ่อมแซมฐานข้อมูล เสร็จเรียบร้อย ! กรุณาเข้าใช้ระบบอีกครั้ง"), platform::ui::vbInformation,
         this);
    close();
    // Unlike a restore, compaction does not start the program again; the user must open it afresh.
    EndManager();
  });
}

}  // namespace manager
