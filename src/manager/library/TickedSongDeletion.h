#pragma once
// The delete of ticked songs that the most-played and the missing-file
// dialogs share: the warning, then for every ticked row the song's own file
// (only its album folder joined with its plain file name, never a bare name
// resolved elsewhere) and its song row.
#include <QString>

namespace library {
class clsSong;
}
namespace platform::widgets {
class ListGrid;
}

namespace manager {

// "คำเตือน ! ...\r คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?"
QString DeleteTickedWarning();

// For every row in order, letting waiting events run once per row: when it is
// ticked, deletes the song's own file when it exists (the outcome ignored),
// then the song row whose id is in cell idColumn. Returns the number of
// ticked rows. A database failure is logged by clsSong and the run goes on.
int DeleteTickedSongs(platform::widgets::ListGrid& list, int idColumn, library::clsSong& song);

}  // namespace manager
