// The most-played dialog and the missing-file check, opened from the main
// window's utilities panel: listings, summaries, ticks, clearing, deleting.
#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QTemporaryDir>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmHotMusic.h"
#include "manager/library/frmchkBadFile.h"
#include "platform/db/Connection.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using platform::ui::Script;
// The summary label is built as kFound, the row count, kRecords, then the size text, e.g. kFound +
// "3" + kRecords + "512 Mb.".
const QString kFound = QStringLiteral("พบรายการเพลงจำนวน : ");
const QString kRecords = QStringLiteral(" ระเบียน       ขนาดไฟล์   ");
// The delete warning both dialogs ask first; its two lines are joined by a bare carriage return,
// the separator the message boxes here expect.
const QString kWarning = QStringLiteral(
    "คำเตือน ! การดำเนินการต่อไปนี้จะทำให้ข้อมูลไฟล์ที่เลือกศูนย์หาย\r"
    " คุณต้องการลบรายการ ปัจจุบันที่เลือก ออกจากระบบ ใช่หรือไม่ ?");
// The refusal of a ticked delete, with the reason that names the cause.
QString ReadOnlyRefusal(const QString& reason) {
  // The reason is appended with no space, so callers start it with their own leading word.
  return QStringLiteral("ลบรายการไม่ได้ ไม่สามารถแก้ไขฐานข้อมูลได้ เพราะ") + reason;
}

// Each test starts the manager on the fixture library and drives its two utility dialogs with
// scripted message-box answers.
class ManagerUtilities : public ManagerTest {
 protected:
  manager::frmEditList* Start() {
    MakeLibrary();
    return StartManager();
  }
  // Binds vote to ?1, size to ?2 and id to ?3; the size goes in as text, as the dialogs sum it
  // from the column.
  void Set(const char* id, int vote, const char* size) {
    core::Conn().Execute("UPDATE song SET vote = ?1, sizeFile = ?2 WHERE id = ?3", {vote, size, id});
  }
  // Column 2 holds the song id, since column 1 is the tick cell (see RowCells below).
  static QStringList Ids(const platform::widgets::ListGrid& grid) { return Column(grid, 2); }
  // Clears the recorded media commands first, so a test can check that closing the preview is the
  // first thing the dialog sends; returns null if the command left no dialog loaded.
  manager::frmHotMusic* OpenHot(manager::frmEditList* w) {
    media->commands.clear();
    w->PanelCommand("M3(1)")->click();
    return manager::frmHotMusic::IfLoaded();
  }
  // The scan runs only after the dialog is shown, so this waits up to five seconds for the summary
  // to appear; it uses EXPECT because a helper returning a value cannot ASSERT.
  manager::frmchkBadFile* OpenCheck(manager::frmEditList* w) {
    w->PanelCommand("M3(2)")->click();
    auto* d = manager::frmchkBadFile::IfLoaded();
    if (d) {
      EXPECT_TRUE(QTest::qWaitFor([d] { return !d->lblTitle->text().isEmpty(); }, 5000));
    }
    return d;
  }
};

TEST_F(ManagerUtilities, MostPlayedListsClearsAndSumsItsSizes) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Set("10001", 5, "500");
  Set("30001", 5, "12");  // a tie: song id order
  Set("10002", 3, "0");
  Set("20001", 0, "1024");
  auto* d = OpenHot(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(media->commands.value(0), "close KOVELTA");
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(d->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(d->grdMusic->ListCount(), 0);  // nothing until "ค้นหา"
  EXPECT_EQ(d->lblTitle->text(), "");

  d->cmdStart->click();
  // 20001 has vote 0 and is left out; 10001 and 30001 tie at 5 and go by id.
  EXPECT_EQ(Ids(*d->grdMusic), (QStringList{"10001", "30001", "10002"}));
  EXPECT_EQ(d->grdMusic->RowCells(0),
            (QStringList{"", "10001", "ยังรักกันอยู่ไหม", "ต่าย อรทัย", "ลูกทุ่งฮิต", "5", "500", AlbumFolder("0001") + "/a.mp3"}));
  // Sizes 500 + 12 + 0 = 512, shown as "512 Mb." on the first listing.
  EXPECT_EQ(d->lblTitle->text(), kFound + "3" + kRecords + "512 Mb.");

  // Clearing the ticked row: the count goes in the database, the row leaves the
  // list, and the summary is summed from the rows left.
  d->grdMusic->SetCellCheck(2, 1);
  // Queues the answer the next message box receives.
  Script::Answer("Yes");
  d->cmdEdit->click();
  EXPECT_EQ(Script::Asked().last().prompt, "คุณต้องการล้างผลคะแนนการร้องใช่หรือไม่ !");
  EXPECT_EQ(Script::Asked().last().buttons, platform::ui::vbYesNo);
  EXPECT_EQ(Ids(*d->grdMusic), (QStringList{"10001", "30001"}));
  // The re-summed total is still 512, now formatted with two decimals as "512.00 Mb.".
  EXPECT_EQ(d->lblTitle->text(), kFound + "2" + kRecords + "512.00 Mb.");
  EXPECT_EQ(Count("SELECT vote FROM song WHERE id = '10002'"), 0);
  EXPECT_EQ(Count("SELECT vote FROM song WHERE id = '10001'"), 5);

  // Least played first lists every song.
  d->optFind[1]->click();
  d->cmdStart->click();
  // Ascending vote: 10002 (cleared to 0) and 20001 (0) first, then the two fives by id.
  EXPECT_EQ(Ids(*d->grdMusic), (QStringList{"10002", "20001", "10001", "30001"}));
  // 0 + 1024 + 500 + 12 = 1536 Mb, which is 1536 / 1024 = 1.50 Gb.
  EXPECT_EQ(d->lblTitle->text(), kFound + "4" + kRecords + "1.50 Gb.");
  d->Check2->click();
  EXPECT_EQ(d->Check2->text(), "ยกเลิกทั้งหมด");
  EXPECT_EQ(Column(*d->grdMusic, 1).size(), 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(d->grdMusic->CellCheck(r), 1);
  d->Check2->click();
  EXPECT_EQ(d->Check2->text(), "เลือกทั้งหมด");
  for (int r = 0; r < 4; ++r) EXPECT_EQ(d->grdMusic->CellCheck(r), 0);
  // All cleared: the empty list still sums.
  d->Check2->click();
  Script::Answer("Yes");
  d->cmdEdit->click();
  EXPECT_EQ(d->grdMusic->ListCount(), 0);
  // With no rows the sum is zero and the format leaves no digit before the point.
  EXPECT_EQ(d->lblTitle->text(), kFound + "0" + kRecords + ".00 Mb.");
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE vote <> 0"), 0);
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerUtilities, MostPlayedSumsBeyondSixteenBits) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Set("10001", 2, "20000");
  Set("10002", 1, "20000");
  auto* d = OpenHot(w);
  ASSERT_NE(d, nullptr);
  d->cmdStart->click();
  // 20000 + 20000 = 40000 Mb exceeds a signed 16-bit value (32767); 40000 / 1024 = 39.0625, shown
  // as "39.06 Gb.".
  EXPECT_EQ(d->lblTitle->text(), kFound + "2" + kRecords + "39.06 Gb.");
  Script::Answer("Yes");
  d->cmdEdit->click();  // nothing ticked: only the summary is summed again
  EXPECT_EQ(d->grdMusic->ListCount(), 2);
  EXPECT_EQ(d->lblTitle->text(), kFound + "2" + kRecords + "39.06 Gb.");
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerUtilities, MostPlayedDeletesTickedSongsAndOnlyTheirOwnFiles) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Set("10001", 4, "5");
  Set("20001", 3, "4");  // its file is missing
  Set("30001", 2, "2");
  auto* d = OpenHot(w);
  ASSERT_NE(d, nullptr);
  d->cmdStart->click();
  // Nothing ticked: the warning alone.
  Script::Answer("Yes");
  d->cmdDel->click();
  // Asked still holds only the warning, so with nothing ticked no completion box follows.
  EXPECT_EQ(Script::Asked().size(), 1);
  EXPECT_EQ(Script::Asked()[0].prompt, kWarning);
  EXPECT_EQ(Script::Asked()[0].buttons, platform::ui::vbYesNo | platform::ui::vbExclamation);
  // No keeps everything.
  d->grdMusic->SetCellCheck(0, 1);
  Script::Answer("No");
  d->cmdDel->click();
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);

  d->grdMusic->SetCellCheck(0, 1);
  d->grdMusic->SetCellCheck(1, 1);
  // Reset empties both the asked list and any answers left unused from the earlier clicks.
  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->cmdDel->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kWarning, "ลบรายการเสร็จสมบูรณ์"}));
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id IN ('10001', '20001')"), 0);
  EXPECT_FALSE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
  // 30001's file in album 0003 shares the name a.mp3, so deleting must use the full album path.
  EXPECT_TRUE(QFile::exists(AlbumFolder("0003") + "/a.mp3"));  // same name, other album
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  // The remaining song is listed again after the delete, and the tick-all box is left unticked.
  EXPECT_EQ(Ids(*d->grdMusic), QStringList{"30001"});  // listed again
  EXPECT_TRUE(d->Check2->isChecked() == false);
  EXPECT_EQ(Log(), "");
}

// Closed by its title bar while the ticked songs are being deleted: every
// ticked song still goes (the user said yes to all), then the dialog closes.
TEST_F(ManagerUtilities, ClosingDuringTheDeleteOfTickedSongsWaitsForTheLastOne) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Set("10001", 4, "5");
  Set("20001", 3, "4");
  Set("30001", 2, "2");
  QPointer<manager::frmHotMusic> d = OpenHot(w);
  ASSERT_TRUE(d);
  d->cmdStart->click();
  for (int row = 0; row < d->grdMusic->ListCount(); ++row) d->grdMusic->SetCellCheck(row, 1);
  Script::Reset();
  Script::Answer("Yes");
  Script::Answer("OK");
  // Queued, the close arrives only when events are processed during the delete started by the
  // click below, not before it.
  QMetaObject::invokeMethod(d, [&] { d->windowHandle()->close(); }, Qt::QueuedConnection);
  QTest::mouseClick(d->cmdDel, Qt::LeftButton);
  // The dialog must survive the click itself; deletion is deferred until the last ticked song is
  // gone.
  ASSERT_FALSE(d.isNull());
  // Several passes let the queued close run and the resulting deferred delete be processed.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(d.isNull());
  EXPECT_EQ(Count("SELECT count(*) FROM song WHERE id IN ('10001', '20001', '30001')"), 0);
  EXPECT_EQ(AskedPrompts(), (QStringList{kWarning, "ลบรายการเสร็จสมบูรณ์"}));
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerUtilities, MissingFilesAreFoundOnceAfterShowingAndSummed) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // With both album 0001 files gone and 20001's hotel.mp3 never created, 10001, 10002 and 20001
  // are missing.
  QFile::remove(AlbumFolder("0001") + "/a.mp3");
  QFile::remove(AlbumFolder("0001") + "/b.mp3");
  Set("10001", 7, "700");
  Set("10002", 0, "200");
  Set("20001", 0, "300");
  media->commands.clear();
  w->PanelCommand("M3(2)")->click();
  auto* d = manager::frmchkBadFile::IfLoaded();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(media->commands.value(0), "close KOVELTA");
  // Nothing is listed yet because the scan starts only once the window is up.
  EXPECT_EQ(d->grdMusic->ListCount(), 0);  // the scan waits until the window is up
  ASSERT_TRUE(QTest::qWaitFor([d] { return !d->lblTitle->text().isEmpty(); }, 5000));
  // The timer stopped after one run, so the scan happens once.
  EXPECT_FALSE(d->Timer1->isActive());
  // Missing sizes 700 + 200 + 300 = 1200 Mb, and 1200 / 1024 = 1.17 Gb.
  EXPECT_EQ(d->lblTitle->text(), kFound + "3" + kRecords + "1.17 Gb.");
  EXPECT_EQ(Ids(*d->grdMusic), (QStringList{"10001", "10002", "20001"}));
  // Six columns: cells 1 to 5 and the tested path; play count and size hidden.
  EXPECT_TRUE(d->grdMusic->isColumnHidden(5));
  EXPECT_TRUE(d->grdMusic->isColumnHidden(6));
  EXPECT_FALSE(d->grdMusic->isColumnHidden(7));
  EXPECT_EQ(d->grdMusic->CellText(0, 8), AlbumFolder("0001") + "/a.mp3");
  EXPECT_EQ(d->grdMusic->CellText(0, 3), "ยังรักกันอยู่ไหม");
  EXPECT_EQ(Log(), "");
}

TEST_F(ManagerUtilities, MissingFileSummaryWithAllFilesThereAndWithNoSongs) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Creating hotel.mp3 makes every song's file present.
  QFile f(AlbumFolder("0002") + "/hotel.mp3");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  auto* d = OpenCheck(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->lblTitle->text(), kFound + "0" + kRecords + "0 Mb.");
  EXPECT_EQ(d->grdMusic->ListCount(), 0);
  // Flushing deferred deletes lets IfLoaded give a fresh dialog on the next open.
  d->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  core::Conn().Execute("DELETE FROM song");
  d = OpenCheck(w);
  ASSERT_NE(d, nullptr);
  // With no songs at all, only the prefix is shown, with no count or size.
  EXPECT_EQ(d->lblTitle->text(), kFound);
}

TEST_F(ManagerUtilities, MissingFileDeleteSparesASameNamedFileInTheWorkingFolder) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Album 0002's folder is gone: its row carries the bare file name.
  ASSERT_TRUE(QDir(AlbumFolder("0002")).removeRecursively());
  QTemporaryDir work;
  const QString oldCurrent = QDir::currentPath();
  // The working folder is switched to hold a file with the same bare name, to prove the delete
  // leaves it alone.
  QDir::setCurrent(work.path());
  QFile same(work.path() + "/hotel.mp3");
  ASSERT_TRUE(same.open(QIODevice::WriteOnly));
  same.close();
  // Makes 10002 missing too, so rows 10002 and 20001 are listed.
  QFile::remove(AlbumFolder("0001") + "/b.mp3");

  auto* d = OpenCheck(w);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Ids(*d->grdMusic), (QStringList{"10002", "20001"}));
  EXPECT_EQ(d->grdMusic->CellText(1, 8), "hotel.mp3");
  d->Check2->click();
  Script::Answer("Yes");
  Script::Answer("OK");
  d->cmdDel->click();
  // Restored right after the delete, the only step that needs the temporary working folder.
  QDir::setCurrent(oldCurrent);
  EXPECT_TRUE(QFile::exists(work.path() + "/hotel.mp3"));
  // 10001 and 30001 remain of the four songs.
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 2);
  EXPECT_EQ(d->grdMusic->ListCount(), 0);  // scanned again
  EXPECT_EQ(d->lblTitle->text(), kFound + "0" + kRecords + "0 Mb.");
  EXPECT_EQ(AskedPrompts(), (QStringList{kWarning, "ลบรายการเสร็จสมบูรณ์"}));
  EXPECT_EQ(Log(), "");
}

// A library whose database file is read-only refuses every delete: one box
// says why (not one program-fault box per row), every row keeps its media
// file, and the closing box says that nothing went instead of
// "ลบรายการเสร็จสมบูรณ์".
TEST_F(ManagerUtilities, AReadOnlyLibraryKeepsEveryMediaFileThroughBothDialogs) {
  MakeLibrary();
  // Opens the database directly to set votes, then closes it so the file can be marked read-only
  // before the manager opens it.
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  Set("10001", 4, "5");
  Set("30001", 2, "2");
  core::Conn().Close();
  platform::fso().SetReadOnly(home->file("Karaoke.mdb"), true);
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  // Every media file still on disk; all must survive both dialogs.
  const QStringList files{AlbumFolder("0001") + "/a.mp3", AlbumFolder("0001") + "/b.mp3",
                          AlbumFolder("0003") + "/a.mp3"};
  const QString noneWent = QStringLiteral(
      "ลบรายการได้ 0 รายการ\rลบไม่ได้ 2 รายการ (ฐานข้อมูลไม่ยอมให้แก้ไข) ไฟล์ของรายการที่ลบไม่ได้ยังอยู่ครบ");
  const QString kReadOnlyRefusal =
      ReadOnlyRefusal("ไฟล์ " + home->file("Karaoke.mdb") + " ถูกตั้งเป็นแบบอ่านอย่างเดียว");

  auto* hot = OpenHot(w);
  ASSERT_NE(hot, nullptr);
  hot->cmdStart->click();
  ASSERT_EQ(Ids(*hot->grdMusic), (QStringList{"10001", "30001"}));
  hot->Check2->click();
  Script::Reset();
  // Answers, in order, the warning, the single refusal and the closing summary.
  for (const char* answer : {"Yes", "OK", "OK"}) Script::Answer(answer);
  hot->cmdDel->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kWarning, kReadOnlyRefusal, noneWent}));
  EXPECT_EQ(Script::Asked().value(1).buttons, platform::ui::vbExclamation);
  EXPECT_EQ(Script::Asked().value(2).buttons, platform::ui::vbExclamation);
  EXPECT_EQ(Ids(*hot->grdMusic), (QStringList{"10001", "30001"}));
  for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  hot->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // The missing-file check: b.mp3 is gone while the scan runs and back when
  // the delete comes (a disk mounted again).
  const QByteArray content = home->read("song/0001/b.mp3");
  QFile::remove(files[1]);
  auto* check = OpenCheck(w);
  ASSERT_NE(check, nullptr);
  ASSERT_EQ(Ids(*check->grdMusic), (QStringList{"10002", "20001"}));
  // Restored before the delete; because the row is refused, this file must still be there
  // afterwards.
  home->write("song/0001/b.mp3", content);
  check->Check2->click();
  Script::Reset();
  for (const char* answer : {"Yes", "OK", "OK"}) Script::Answer(answer);
  check->cmdDel->click();
  EXPECT_EQ(AskedPrompts(), (QStringList{kWarning, kReadOnlyRefusal, noneWent}));
  for (const QString& file : files) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
  // All four songs remain in the database.
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 4);
  EXPECT_EQ(Log(), "");
}

// The same on a disk mounted read-only (whatever the file's own mode), with
// 200 ticked rows: still one refusal, then the summary.
TEST_F(ManagerUtilities, ManyTickedRowsOnAReadOnlyDiskGiveOneRefusal) {
  MakeLibrary();
  core::Conn().OpenFile(home->file("Karaoke.mdb"));
  // Adds 200 songs in album 0002 with vote 1 and size "1", ids 21000 to 21199.
  for (int i = 0; i < 200; ++i)
    core::Conn().Execute("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                         "VALUES (?1, '0002', ?2, 'ศิลปิน', '1', ?3, 1)",
                         {QString::number(21000 + i), QStringLiteral("เพลง %1").arg(i), QStringLiteral("s%1.mp3").arg(i)});
  core::Conn().Close();
  // Static so it is still alive when TearDown closes the windows that use it.
  static platform::FaultyFileSystem readOnlyDisk;  // outlives the windows, which TearDown closes
  // Clears failures left by an earlier run of this test in the same process.
  readOnlyDisk.Clear();
  // Every access under the program folder now fails with PermissionDenied, as on a read-only
  // mount.
  readOnlyDisk.Fail(QStringLiteral("ReadOnlyDisk"), home->path(), platform::err::PermissionDenied);
  platform::SetFileSystem(&readOnlyDisk);
  // A byte snapshot of the database, compared at the end to show nothing was written.
  const QByteArray before = home->read("Karaoke.mdb");
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  auto* hot = OpenHot(w);
  ASSERT_NE(hot, nullptr);
  hot->cmdStart->click();
  ASSERT_EQ(hot->grdMusic->ListCount(), 200);
  hot->Check2->click();
  Script::Reset();
  for (const char* answer : {"Yes", "OK", "OK"}) Script::Answer(answer);
  hot->cmdDel->click();
  EXPECT_EQ(AskedPrompts(),
            (QStringList{kWarning, ReadOnlyRefusal("ดิสก์ที่เก็บไฟล์ " + home->file("Karaoke.mdb") + " เป็นแบบอ่านได้อย่างเดียว"),
                         "ลบรายการได้ 0 รายการ\rลบไม่ได้ 200 รายการ (ฐานข้อมูลไม่ยอมให้แก้ไข) ไฟล์ของรายการที่ลบไม่ได้ยังอยู่ครบ"}));
  EXPECT_EQ(hot->grdMusic->ListCount(), 200);
  hot->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // 4 fixture songs + 200 inserted = 204, so none went.
  EXPECT_EQ(Count("SELECT count(*) FROM song"), 204);
  EXPECT_EQ(home->read("Karaoke.mdb"), before);
  EXPECT_EQ(Log(), "");
}

// One row refused among others: the others go with their files, the refused
// one keeps its file, and the box counts both.
TEST_F(ManagerUtilities, ARefusedRowKeepsItsFileAndIsCounted) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  Set("10001", 4, "5");
  Set("10002", 3, "3");
  Set("30001", 2, "2");
  // The trigger aborts the delete of 10002 alone, so two rows go and one is refused.
  core::Conn().Execute(
      "CREATE TRIGGER keep10002 BEFORE DELETE ON song WHEN old.id = '10002' BEGIN SELECT RAISE(ABORT, 'kept'); END");
  auto* d = OpenHot(w);
  ASSERT_NE(d, nullptr);
  d->cmdStart->click();
  d->Check2->click();
  Script::Reset();
  for (const char* answer : {"Yes", "OK", "OK"}) Script::Answer(answer);
  d->cmdDel->click();
  EXPECT_EQ(AskedPrompts().last(),
            "ลบรายการได้ 2 รายการ\rลบไม่ได้ 1 รายการ (ฐานข้อมูลไม่ยอมให้แก้ไข) ไฟล์ของรายการที่ลบไม่ได้ยังอยู่ครบ");
  EXPECT_EQ(Ids(*d->grdMusic), QStringList{"10002"});
  // 10002's file stays, while 10001's a.mp3 in album 0001 and 30001's a.mp3 in album 0003 both go.
  EXPECT_TRUE(QFile::exists(AlbumFolder("0001") + "/b.mp3"));
  EXPECT_FALSE(QFile::exists(AlbumFolder("0001") + "/a.mp3"));
  EXPECT_FALSE(QFile::exists(AlbumFolder("0003") + "/a.mp3"));
}

}  // namespace
}  // namespace tunora::test
