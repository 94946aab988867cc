#include "manager/library/TickedSongDeletion.h"

#include <QCoreApplication>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "library/SongOwnFile.h"
#include "library/clsSong.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager {

QString DeleteTickedWarning() {
  return QStringLiteral("คำเตือน ! การดำเนินการต่อไปนี้จะทำให้ข้อมูลไฟล์ที่เลือกศูนย์หาย\r"
                        " คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?");
}

TickedDeletion DeleteTickedSongs(platform::widgets::ListGrid& list, int idColumn, library::clsSong& song) {
  TickedDeletion result;
  for (int row = 0; row < list.ListCount(); ++row) {
    QCoreApplication::processEvents();
    if (list.CellCheck(row) != 1) continue;
    ++result.ticked;
    const QString id = list.CellText(row, idColumn);
    QString file;
    core::Guard(QStringLiteral("clsSong"), QStringLiteral("DelData"), [&] { file = library::SongOwnFile(id); });
    if (!song.DelData(id)) continue;  // the row stays, and so does its file
    ++result.deleted;
    if (!file.isEmpty() && platform::fso().FileExists(file)) platform::DelFile(file);
  }
  return result;
}

void ShowTickedDeletion(const TickedDeletion& result, QWidget* owner) {
  using namespace platform::ui;
  if (result.deleted == result.ticked) {
    MsgBox(QStringLiteral("ลบรายการเสร็จสมบูรณ์"), vbInformation, core::ProgramTitle(), owner);
    return;
  }
  MsgBox(QStringLiteral("ลบรายการได้ ") + QString::number(result.deleted) + QStringLiteral(" รายการ\r") +
             QStringLiteral("ลบไม่ได้ ") + QString::number(result.ticked - result.deleted) +
             QStringLiteral(" รายการ (ฐานข้อมูลไม่ยอมให้แก้ไข) ไฟล์ของรายการที่ลบไม่ได้ยังอยู่ครบ"),
         vbExclamation, core::ProgramTitle(), owner);
}

}  // namespace manager
