#pragma once
// The delete of ticked songs that the most-played and the missing-file
// dialogs share: the warning, then for every ticked row the song row and,
// only once the row is gone, the song's own file (only its album folder
// joined with its plain file name, never a bare name resolved elsewhere, and
// never a file another row still names); and the box that closes the run.
#include <QString>

#include "platform/fso/Fso.h"

class QWidget;
namespace core {
class BusyLoop;
}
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
  int keptShared = 0;  // own files of deleted rows kept because another row still names them
  bool readOnly = false;  // the library takes no writes: no row was tried
  platform::WriteRefusal refusal = platform::WriteRefusal::None;  // why, when readOnly
  QString database;       // the library's file, named by the refusal
  bool cancelled = false;  // the user answered Cancel to the in-use box: nothing changed
};

// For every row in order, letting waiting events run once per row (a close of
// the window waits for the last row, see core::BusyLoop): when it is
// ticked, removes the song row whose id is in cell idColumn, all rows in one
// transaction; once it is committed, deletes the own files of the rows that
// went when they exist and no remaining row names them (the outcome
// ignored). A row the database refuses on its own keeps its file; its
// failure is logged by clsSong and the run goes on. Another program's lock
// is answered at the transaction's beginning and end (core::LibraryInUse.h):
// Cancel there, a lock met on the way or a library that starts refusing
// writes leaves every row and every file, all counted as refused. On a
// library that takes no writes (core::LibraryWriteRefusal, asked first with
// a rolled-back write) no row is tried.
TickedDeletion DeleteTickedSongs(platform::widgets::ListGrid& list, int idColumn, library::clsSong& song,
                                 core::BusyLoop& busy);

// The closing box of a run with ticked rows (not shown after Cancel at the
// in-use box: the user chose to leave every row), after one refusal box naming
// why when the library takes no writes: "ลบรายการเสร็จสมบูรณ์" when every
// ticked row went (SongDeletedFileKeptText when a file stayed for another
// row), else an exclamation box saying how many went and how many
// stayed with their files.
void ShowTickedDeletion(const TickedDeletion& result, QWidget* owner);

}  // namespace manager
