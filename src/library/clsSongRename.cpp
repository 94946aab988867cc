// The bulk renaming of clsSong: the run itself lives in SongFileRenamer; here
// it gets its progress window and its closing message.
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "library/SongFileRenamer.h"
#include "library/clsSong.h"
#include "library/frmReplaceFileName.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

namespace library {

// The id matches without regard to case, and only the first matching row is updated, so other rows
// with the same id keep their path; the result is Guard's.
bool clsSong::saveDataPathFile(const QString& prmId, const QString& prmPath) {
  return core::Guard(QStringLiteral("clsSong"), QStringLiteral("saveDataPathFile"), [&] {
    core::Conn().Execute(QStringLiteral("UPDATE song SET pathFileTo = ?2 WHERE rowid = "
                                        "(SELECT rowid FROM song WHERE id = ?1 COLLATE NOCASE LIMIT 1)"),
                         {prmId, prmPath});
  });
}

// Returns false only when the run found no song; every other outcome ends in one message box and
// true.
bool clsSong::setReplaceFile(QWidget* owner, core::BusyLoop* busy) {
  RenameOutcome outcome;
  {
    // The window lives only for the run: it is finished and destroyed before any message is shown.
    frmReplaceFileName window(owner);
    outcome = RenameSongFiles(*this, &window, busy);
    window.Finish();
  }
  if (!outcome.anySong) return false;
  // With any refusal the message lists at most ten reasons (the first, then up to nine more) and
  // ends with "..." past ten; with 12 refusals, 10 are shown.
  if (!outcome.refusals.isEmpty()) {
    QString text = QStringLiteral("เปลี่ยนชื่อไฟล์ไม่ได้ เพราะ") + outcome.refusals.first();
    for (const QString& reason : outcome.refusals.mid(1, 9)) text += QStringLiteral("\r") + reason;
    if (outcome.refusals.size() > 10) text += QStringLiteral("\r...");
    text += QStringLiteral("\rไม่มีไฟล์ใดถูกเปลี่ยนชื่อ");
    platform::ui::MsgBox(text, platform::ui::vbOKOnly | platform::ui::vbExclamation, core::ProgramTitle(), owner);
    return true;
  }
  QString text = QStringLiteral("ดำเนินการเปลี่ยนชื่อไฟล์เรียบร้อยจำนวน : %1 ไฟล์").arg(outcome.renamed);
  // Clashing paths are listed up to ten, below the count of renamed files.
  if (!outcome.clashes.isEmpty()) {
    text += QStringLiteral("\r\nไม่ได้เปลี่ยนชื่อ %1 ไฟล์ เพราะมีไฟล์ชื่อใหม่นั้นอยู่แล้ว:").arg(outcome.clashes.size());
    for (const QString& path : outcome.clashes.mid(0, 10)) text += QStringLiteral("\r\n") + path;
    if (outcome.clashes.size() > 10) text += QStringLiteral("\r\n...");
  }
  // Stopping and closing the window each add their own line, and both can appear.
  if (outcome.stopped)
    text += QStringLiteral("\r\nหยุดการเปลี่ยนชื่อก่อนครบทุกไฟล์ ดูรายละเอียดใน log.txt");
  if (outcome.closed)
    text += QStringLiteral("\r\nปิดหน้าต่างระหว่างเปลี่ยนชื่อ: หยุดหลังเพลงที่ %1 จาก %2 เพลง "
                           "เพลงที่เหลือยังใช้ชื่อไฟล์เดิม")
                .arg(outcome.processed)
                .arg(outcome.total);
  platform::ui::MsgBox(text, platform::ui::vbInformation | platform::ui::vbOKOnly, core::ProgramTitle(), owner);
  return true;
}

}  // namespace library
