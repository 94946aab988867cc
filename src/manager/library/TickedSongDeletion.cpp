#include "manager/library/TickedSongDeletion.h"

#include <QCoreApplication>

#include "core/ErrorGuard.h"
#include "library/SongOwnFile.h"
#include "library/clsSong.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"

namespace manager {

QString DeleteTickedWarning() {
  return QStringLiteral("คำเตือน ! การดำเนินการต่อไปนี้จะทำให้ข้อมูลไฟล์ที่เลือกศูนย์หาย\r"
                        " คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?");
}

int DeleteTickedSongs(platform::widgets::ListGrid& list, int idColumn, library::clsSong& song) {
  int ticked = 0;
  for (int row = 0; row < list.ListCount(); ++row) {
    QCoreApplication::processEvents();
    if (list.CellCheck(row) != 1) continue;
    ++ticked;
    const QString id = list.CellText(row, idColumn);
    QString file;
    core::Guard(QStringLiteral("clsSong"), QStringLiteral("DelData"), [&] { file = library::SongOwnFile(id); });
    if (!file.isEmpty() && platform::fso().FileExists(file)) platform::DelFile(file);
    song.DelData(id);
  }
  return ticked;
}

}  // namespace manager
