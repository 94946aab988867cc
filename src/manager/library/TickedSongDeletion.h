#pragma once
// The delete of ticked songs that the most-played and the missing-file
// dialogs share: the warning, then for every ticked row the song row and,
// only once the row is gone, the song's own file (only its album folder
// joined with its plain file name, never a bare name resolved elsewhere);
// and the box that closes the run.
#include <QString>

class QWidget;
namespace library {
class clsSong;
}
namespace platform::widgets {
class ListGrid;
}

namespace manager {

// "คำเตือน ! ...\r คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?"
QString DeleteTickedWarning();

struct TickedDeletion {
  int ticked = 0;   // rows ticked
  int deleted = 0;  // song rows the database really removed
};

// For every row in order, letting waiting events run once per row: when it is
// ticked, removes the song row whose id is in cell idColumn and, when the
// database did remove it, then deletes the song's own file when it exists (the
// outcome ignored). A row the database refuses (a read-only library) keeps its
// file; its failure is logged by clsSong and the run goes on.
TickedDeletion DeleteTickedSongs(platform::widgets::ListGrid& list, int idColumn, library::clsSong& song);

// The closing box of a run with ticked rows: "ลบรายการเสร็จสมบูรณ์" when every
// ticked row went, else an exclamation box saying how many went and how many
// stayed with their files.
void ShowTickedDeletion(const TickedDeletion& result, QWidget* owner);

}  // namespace manager
