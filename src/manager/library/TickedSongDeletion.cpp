#include "manager/library/TickedSongDeletion.h"

#include <QSet>

#include "core/BusyLoop.h"
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/WriteRefusalText.h"
#include "library/SongOwnFile.h"
#include "manager/library/AlbumTexts.h"
#include "library/clsSong.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace manager {

namespace {

int TickedRows(const platform::widgets::ListGrid& list) {
  int ticked = 0;
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.CellCheck(row) == 1) ++ticked;
  return ticked;
}

}  // namespace

QString DeleteTickedWarning() {
  return QStringLiteral("คำเตือน ! การดำเนินการต่อไปนี้จะทำให้ข้อมูลไฟล์ที่เลือกศูนย์หาย\r"
                        " คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?");
}

TickedDeletion DeleteTickedSongs(platform::widgets::ListGrid& list, int idColumn, library::clsSong& song,
                                 core::BusyLoop& busy) {
  TickedDeletion result;
  if (TickedRows(list) == 0) return result;  // nothing to write, nothing to ask
  // A library that takes no writes refuses every row alike: it is said once
  // (ShowTickedDeletion), not once per row.
  if (core::Conn().IsOpen()) {
    result.database = core::Conn().FilePath();
    result.refusal = core::LibraryWriteRefusal(result.database, true);
    result.readOnly = result.refusal != platform::WriteRefusal::None;
  }
  if (result.readOnly) {
    result.ticked = TickedRows(list);
    return result;
  }
  auto& db = core::Conn();
  // The transaction's beginning and end, noting a Cancel at the in-use box.
  const auto step = [&](void (platform::db::Connection::*run)()) {
    return core::Guard(QStringLiteral("clsSong"), QStringLiteral("DelData"), [&] {
      try {
        (db.*run)();
      } catch (const platform::db::LockDeclined&) {
        result.cancelled = true;
        throw;
      }
    });
  };
  // The rows go in one transaction: another program that holds the library
  // at its beginning or its end is answered once for the whole delete, and
  // Cancel leaves every row.
  if (!step(&platform::db::Connection::Begin)) {
    result.ticked = TickedRows(list);
    return result;
  }
  QStringList files;  // of the rows that went
  int deleted = 0;
  bool abandoned = false;  // the transaction cannot be committed as it stands
  core::BusyLoop::Scope deleting(busy);
  for (int row = 0; row < list.ListCount(); ++row) {
    busy.Yield();  // the user asked for every ticked row: a close waits
    if (list.CellCheck(row) != 1) continue;
    ++result.ticked;
    if (abandoned) continue;
    const QString id = list.CellText(row, idColumn);
    QString file;
    core::Guard(QStringLiteral("clsSong"), QStringLiteral("DelData"), [&] { file = library::SongOwnFile(id); });
    if (!song.DelData(id)) {  // the row stays, and so does its file
      if (core::Conn().IsReadOnly()) {
        result.readOnly = true;  // the system refused the write: no row goes
        result.refusal = core::Conn().WhyReadOnly();
      }
      // A row the database refuses on its own stays while the others go; a
      // lock or a refused write leaves none of them.
      abandoned = result.readOnly || db.LastFailureWasLock() || !db.InTransaction();
      continue;
    }
    ++deleted;
    if (!file.isEmpty()) files << file;
  }
  const bool committed = !abandoned && step(&platform::db::Connection::Commit);
  if (!committed) {
    core::Guard(QStringLiteral("clsSong"), QStringLiteral("DelData"), [&] { db.Rollback(); });
    return result;
  }
  result.deleted = deleted;
  // Once the rows are gone: a file that a row still names stays.
  core::Guard(QStringLiteral("clsSong"), QStringLiteral("DelData"), [&] {
    const QStringList unnamed = library::FilesNoSongNames(files);
    const QSet<QString> goes(unnamed.cbegin(), unnamed.cend());
    for (const QString& file : files)
      if (!goes.contains(file) && platform::fso().FileExists(file)) ++result.keptShared;
    for (const QString& file : unnamed)
      if (platform::fso().FileExists(file)) platform::DelFile(file);
  });
  return result;
}

void ShowTickedDeletion(const TickedDeletion& result, QWidget* owner) {
  using namespace platform::ui;
  if (result.readOnly)
    MsgBox(core::LibraryRefusalText(QStringLiteral("ลบรายการ"), result.refusal, result.database), vbExclamation,
           core::ProgramTitle(), owner);
  if (result.deleted == result.ticked) {
    MsgBox(result.keptShared > 0 ? SongDeletedFileKeptText() : QStringLiteral("ลบรายการเสร็จสมบูรณ์"), vbInformation,
           core::ProgramTitle(), owner);
    return;
  }
  MsgBox(QStringLiteral("ลบรายการได้ ") + QString::number(result.deleted) + QStringLiteral(" รายการ\r") +
             QStringLiteral("ลบไม่ได้ ") + QString::number(result.ticked - result.deleted) +
             QStringLiteral(" รายการ (ฐานข้อมูลไม่ยอมให้แก้ไข) ไฟล์ของรายการที่ลบไม่ได้ยังอยู่ครบ"),
         vbExclamation, core::ProgramTitle(), owner);
}

}  // namespace manager
