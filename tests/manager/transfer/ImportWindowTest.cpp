/*
 * Tests of frmAddFileAuto used on its own, outside the main window. Each test opens the library,
 * puts source files in the "cd" folder and opens the window through Open, then drives its handlers
 * directly. ui::Script feeds queued answers to choosers and message boxes and records each prompt,
 * which AskedPrompts and Script::Asked read back. The tests cover registering files in place,
 * duplicate questions, runs and listings interrupted by a close, database failures, missing or
 * wrong folders, the choice of album id, drive roots, the not-yet-saved filter, the row edit
 * dialogs and the preview marks.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "ImportFixture.h"
#include "core/mConfig.h"
#include "core/Forms.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmAddFileSub.h"
#include "manager/transfer/frmAddFile_CutWord.h"
#include "platform/fso/Fso.h"
#include "platform/fso/MountTable.h"
#include "platform/mci/RecordingBackend.h"
#include "platform/basic/BasicError.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace {

using manager::transfer::frmAddFileAuto;
using manager::transfer::RunCaption;
using tunora::test::ImportTest;
namespace ui = platform::ui;

class ImportWindowTest : public ImportTest {
 protected:
  // Deletes any window still loaded before the base cleanup, as the flow tests do.
  void TearDown() override {
    if (auto* window = frmAddFileAuto::IfLoaded()) delete window;
    ImportTest::TearDown();
  }
  // Opens the window on the folder "cd", remembered as the last source.
  frmAddFileAuto* Open(bool split = true) {
    platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("File"), QStringLiteral("pathFileSong"),
                                    home->file(QStringLiteral("cd")));
    // Written before Load so the new window reads it on loading; every test here keeps the default
    // of true, so names are split into title and artist.
    mConfig::write_ini(QStringLiteral("Addfile"), QStringLiteral("chkCutWord"), split ? QStringLiteral("1")
                                                                                      : QStringLiteral("0"));
    return frmAddFileAuto::Load();
  }
  static void TickAll(frmAddFileAuto* w) {
    // Column 1 holds the tick; a run takes only ticked rows.
    for (int row = 0; row < w->grdMusic->ListCount(); ++row) w->grdMusic->SetCellCheck(row, 1);
  }
};

TEST_F(ImportWindowTest, OpensOnTheRememberedFolderAndRegistersTickedFilesInPlace) {
  OpenLibrary();
  // 4718592 bytes is 4.5 MiB and shows as "4 MB"; 5767168 (5.5 MiB) shows "5 MB" and 524288 (0.5
  // MiB) "0 MB", since the grid text rounds down. notes.txt has no listed extension and never
  // appears.
  PutSource(QStringLiteral("รักเธอ-นักร้อง.mp3"), 4718592);
  PutSource(QStringLiteral("b-x.MP3"), 5767168);
  PutSource(QStringLiteral("c-y.dat"), 524288);
  PutSource(QStringLiteral("notes.txt"), 10);
  frmAddFileAuto* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Sorvane Tunora 1.011"));
  EXPECT_EQ(w->txtPathFile->text(), home->file(QStringLiteral("cd")));
  EXPECT_EQ(w->txtPathFileDis->text(), w->txtPathFile->text());
  EXPECT_EQ(w->FramDis->title(), RunCaption(false));
  // The library holds three albums, so 0004 is the next free id.
  EXPECT_EQ(w->txtidAlbum->text(), QStringLiteral("0004"));
  EXPECT_EQ(w->txtNameAlbum->currentText(), QString());
  EXPECT_EQ(w->cboTypeSong->currentText(), QStringLiteral("General"));
  EXPECT_EQ(w->cboGroupSong->currentText(), QStringLiteral("General"));
  EXPECT_EQ(w->cboTypeSong->count(), 3);  // the genres of the library
  // Rows come sorted by file name, and each name is split at its "-" into title (column 3) and
  // artist (column 4).
  EXPECT_EQ(Column(*w->grdMusic, 3), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("รักเธอ")}));
  EXPECT_EQ(Column(*w->grdMusic, 4), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("นักร้อง")}));
  EXPECT_EQ(Column(*w->grdMusic, 6), (QStringList{QStringLiteral("5 MB"), QStringLiteral("0 MB"), QStringLiteral("4 MB")}));
  // Picture 2 in column 2 is the idle preview state; the preview test shows 1 while playing and 3
  // when paused.
  EXPECT_EQ(w->grdMusic->CellPicture(0, 2), 2);
  EXPECT_EQ(w->Label16->text(), QStringLiteral("พบระบเบียนจำนวน : 3 ระเบียน"));

  w->txtNameAlbum->setEditText(QStringLiteral("ใหม่"));
  TickAll(w);
  // Column 8 is the start mark; the typed "1500ms" is stored as 1500 in song 40003.
  w->grdMusic->SetCellText(2, 8, QStringLiteral("1500ms"));
  w->cmdOK_Click();
  EXPECT_EQ(AskedPrompts().last(), QStringLiteral("การบันทึกเสร็จเรียบร้อย 3 ระเบียน"));
  // The stored size field is 6, 0 and 4 for 5.5, 0.5 and 4.5 MiB, so halves go to the even number,
  // unlike the rounded-down grid text. Song ids run 40001, 40002, 40003 in grid order.
  EXPECT_EQ(SongRow(QStringLiteral("40001")), QStringLiteral("0004|b|x|6|-|b-x.MP3|0|0|0"));
  EXPECT_EQ(SongRow(QStringLiteral("40002")), QStringLiteral("0004|c|y|0|-|c-y.dat|0|0|0"));
  EXPECT_EQ(SongRow(QStringLiteral("40003")), QStringLiteral("0004|รักเธอ|นักร้อง|4|-|รักเธอ-นักร้อง.mp3|1500|0|0"));
  auto rs = core::Conn().Query(QStringLiteral("SELECT nameAlbum, pathFile, memmo FROM album WHERE id = '0004'"));
  ASSERT_FALSE(rs.AtEnd());
  EXPECT_EQ(rs.Value(0).toString(), QStringLiteral("ใหม่"));
  EXPECT_EQ(rs.Value(1).toString(), home->file(QStringLiteral("cd")));
  EXPECT_EQ(rs.Value(2).toString(), QStringLiteral("-"));
  rs.Close();
  // The runalbum counter keeps the id just used.
  EXPECT_EQ(core::Conn().Scalar(QStringLiteral("SELECT album FROM runalbum")).toString(), QStringLiteral("0004"));
  // After the run the start button is usable again and the progress bar hidden.
  EXPECT_TRUE(w->cmdOk->isEnabled());
  EXPECT_FALSE(w->ProgressBar->isVisible());

  // Again: duplicates asked for, one declined; a vanished file is not counted.
  ASSERT_TRUE(QFile::remove(Source(QStringLiteral("c-y.dat"))));
  // Clears earlier answers and prompts so the queued answers below line up with this run's
  // questions, in grid order.
  ui::Script::Reset();
  ui::Script::Answer(QStringLiteral("Yes"));  // b-x.MP3 again
  ui::Script::Answer(QStringLiteral("Yes"));  // c-y.dat, gone meanwhile
  ui::Script::Answer(QStringLiteral("OK"));   // the error box for it
  ui::Script::Answer(QStringLiteral("No"));   // รักเธอ-นักร้อง.mp3 left out
  w->cmdOK_Click();
  const QStringList asked = AskedPrompts();
  ASSERT_GE(asked.size(), 4);
  EXPECT_EQ(asked[0], QStringLiteral("ไฟล์เพลงชื่อ : [ b ]  ศิลปิน  : [ x ]\r"
                                     "ซ้ำกับเพลงเดิมที่เคยมีอยู่คุณต้องการดำเนินการต่อไปหรือไม่ ! "));
  // "\r" separates the summary's lines: one song saved, the vanished file named as not saved.
  EXPECT_EQ(asked.last(), QStringLiteral("การบันทึกเสร็จเรียบร้อย 1 ระเบียน\rไม่ได้บันทึก 1 ไฟล์ : c-y.dat"));
  // Three songs from the first run plus b-x.MP3 saved again.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0004'")), 4);
  EXPECT_EQ(SongRow(QStringLiteral("40004")), QStringLiteral("0004|b|x|6|-|b-x.MP3|0|0|0"));
}

TEST_F(ImportWindowTest, StartCloseAndTheAlbumPanelWaitWhileARegisterRunGoesOn) {
  OpenLibrary();
  for (int i = 0; i < 5; ++i) PutSource(QStringLiteral("t%1-a.mp3").arg(i), 10);
  frmAddFileAuto* w = Open();
  w->txtNameAlbum->setEditText(QStringLiteral("ใหม่"));
  TickAll(w);
  int seen = 0;
  bool allDisabled = true;
  // A zero-interval timer fires whenever the event loop runs, so its slot only sees the window
  // while the run itself processes events.
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    // Ticks before or after the run are ignored; only mid-run state is checked.
    if (!w->Running()) return;
    ++seen;
    allDisabled = allDisabled && !w->cmdOk->isEnabled() && !w->cmdCancle->isEnabled() &&
                  !w->GradientFrame3->isEnabled() && !w->GradientFrame5->isEnabled() && !w->FramDis->isEnabled();
    w->cmdCancle_Click();  // a close asked for meanwhile does nothing
    w->cmdOK_Click();      // nor does a second start
  });
  probe.start(0);
  // Returns only when the run is over; the probe fires inside it.
  w->cmdOK_Click();
  probe.stop();
  // At least one tick proves the run let the event loop run, so the disabled state was really
  // observed.
  EXPECT_GT(seen, 0);
  EXPECT_TRUE(allDisabled);
  // The cancel clicks during the run did not unload the window.
  EXPECT_EQ(frmAddFileAuto::IfLoaded(), w);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0004'")), 5);
  EXPECT_TRUE(w->cmdOk->isEnabled());
  EXPECT_TRUE(w->GradientFrame3->isEnabled());
}

// The window's close box during a listing or a register run: the listing
// stops and the window goes; the run registers every ticked row first.
TEST_F(ImportWindowTest, ACloseDuringAListingStopsItAndOneDuringARunWaitsForIt) {
  OpenLibrary();
  // Forty files, named t00-a.mp3 to t39-a.mp3 by the two-digit padding, give the listing enough
  // rows for a queued close to land partway.
  for (int i = 0; i < 40; ++i) PutSource(QStringLiteral("t%1-a.mp3").arg(i, 2, 10, QLatin1Char('0')), 10);
  // First pass interrupts a listing, second pass a register run.
  for (const bool run : {false, true}) {
    SCOPED_TRACE(run);
    QPointer<frmAddFileAuto> w = Open();
    w->show();
    ASSERT_EQ(w->grdMusic->ListCount(), 40);
    if (run) w->txtNameAlbum->setEditText(QStringLiteral("ใหม่"));
    TickAll(w);
    int rowsAtClose = -1;
    // Queued, so it runs only once the event loop next turns, which happens inside the listing or
    // run started below; it records the grid's row count at that moment and closes the window
    // through its QWindow, as the close box would.
    QMetaObject::invokeMethod(
        w,
        [&] {
          rowsAtClose = w->grdMusic->ListCount();
          w->windowHandle()->close();
        },
        Qt::QueuedConnection);
    if (run) {
      ui::Script::Answer(QStringLiteral("OK"));  // the run's summary
      w->cmdOK_Click();
    } else {
      w->OptShowFile[1]->click();  // lists again: only files not yet saved
    }
    ASSERT_FALSE(w.isNull());  // whole until its loop has returned
    EXPECT_EQ(w->Running(), false);
    // Several passes, since handling posted events and deferred deletes can post more of each.
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(frmAddFileAuto::IfLoaded(), nullptr);
    if (run) {
      // During a run the grid was full when the close came, and every ticked row was still
      // registered.
      EXPECT_EQ(rowsAtClose, 40);
      EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0004'")), 40);
    } else {
      // During a listing the close came before all 40 rows were added.
      EXPECT_LT(rowsAtClose, 40);
    }
  }
  // Neither close is logged as an error.
  EXPECT_EQ(Log(), "");
}

TEST_F(ImportWindowTest, AFailedAlbumWriteStopsTheRunBeforeAnySong) {
  OpenLibrary();
  PutSource(QStringLiteral("a-b.mp3"), 10);
  // A trigger makes every insert into album abort with this message, so the run fails at its album
  // write.
  core::Conn().Execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON album BEGIN "
                                      "SELECT RAISE(ABORT, 'album table refuses'); END"));
  frmAddFileAuto* w = Open();
  w->txtNameAlbum->setEditText(QStringLiteral("ใหม่"));
  TickAll(w);
  w->cmdOK_Click();
  // No song rows for 0004 and no zero-count summary: the run stopped before any song.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song WHERE idAlbum = '0004'")), 0);
  // The trigger's message reaches the log, and the controls are enabled again.
  EXPECT_FALSE(AskedPrompts().contains(QStringLiteral("การบันทึกเสร็จเรียบร้อย 0 ระเบียน")));
  EXPECT_TRUE(Log().contains(QStringLiteral("album table refuses"))) << Log().toStdString();
  EXPECT_TRUE(w->cmdOk->isEnabled());
  EXPECT_TRUE(w->cmdCancle->isEnabled());
  EXPECT_FALSE(w->ProgressBar->isVisible());
}

TEST_F(ImportWindowTest, ADatabaseHeldPastTheBusyTimeoutStopsTheRunWithItsErrorLogged) {
  OpenLibrary();
  PutSource(QStringLiteral("a-b.mp3"), 10);
  frmAddFileAuto* w = Open();
  w->txtNameAlbum->setEditText(QStringLiteral("ใหม่"));
  TickAll(w);
  // Another program holds the write lock for longer than the busy timeout.
  platform::db::Connection other;
  other.OpenFile(home->file(QStringLiteral("Karaoke.mdb")));
  other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
  w->cmdOK_Click();
  other.Execute(QStringLiteral("ROLLBACK"));
  EXPECT_TRUE(Log().contains(QStringLiteral("-2147467259"))) << Log().toStdString();
  // The counts are those OpenLibrary's library starts with, so nothing of the failed run was kept.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM album")), 3);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song")), 4);
  EXPECT_TRUE(w->cmdOk->isEnabled());
}

// A source folder that is not there, a copy's destination that is a file,
// a source gone after its listing: one Thai box each names it, and nothing
// is made (no album row, no song row, no file).
TEST_F(ImportWindowTest, WhatIsNoFolderIsSaidOnceAndNothingIsMade) {
  OpenLibrary();
  PutSource(QStringLiteral("a-x.mp3"), 10);
  PutSource(QStringLiteral("b-y.mp3"), 10);
  frmAddFileAuto* w = Open();
  ASSERT_NE(w, nullptr);
  const QString source = home->file(QStringLiteral("cd"));
  const QString gone = home->file(QStringLiteral("gone"));
  const QString file = home->write(QStringLiteral("notes.txt"), "notes");

  ui::Script::Reset();
  // A path that does not exist, answered to the source chooser.
  ui::Script::Answer(gone);
  w->cmdpathFile_Click();
  // Two entries: the chooser's own prompt, then the message box naming the folder.
  ASSERT_EQ(AskedPrompts().size(), 2);  // the chooser, then the box
  EXPECT_EQ(AskedPrompts().last(), QStringLiteral("นำเข้าเพลงจากโฟลเดอร์นี้ไม่ได้ เพราะไม่พบโฟลเดอร์ ") + gone +
                                       QStringLiteral(" กรุณาเลือกโฟลเดอร์อื่น"));
  // The source field keeps the folder it had.
  EXPECT_EQ(w->txtPathFile->text(), source);

  w->txtNameAlbum->setEditText(QStringLiteral("ใหม่"));
  TickAll(w);
  // The destination is set to a plain file, so a copy run must refuse it.
  w->txtPathFileDis->setText(file);
  ui::Script::Reset();
  w->cmdOK_Click();
  // Exactly one prompt: the message box naming the file.
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("นำเข้าเพลงไม่ได้ เพราะ") + file +
                                        QStringLiteral(" เป็นไฟล์ ไม่ใช่โฟลเดอร์ ไม่มีไฟล์หรือรายการใดถูกสร้าง")});

  w->cmdPath_Click();  // registered where the files lie, which then go
  // The source folder is removed after its listing, so the in-place run below finds no folder.
  ASSERT_TRUE(QDir(source).removeRecursively());
  ui::Script::Reset();
  w->cmdOK_Click();
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("นำเข้าเพลงไม่ได้ เพราะไม่พบโฟลเดอร์ ") + source +
                                        QStringLiteral(" ไม่มีไฟล์หรือรายการใดถูกสร้าง")});

  // Counts as the library started; notes.txt is untouched and nothing was logged.
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM album")), 3);
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM song")), 4);
  EXPECT_EQ(home->read(QStringLiteral("notes.txt")), "notes");
  EXPECT_EQ(Log(), QString());
}

TEST_F(ImportWindowTest, ALaggingCounterNeverHandsOutAnIdInUseAndAnOwnedFolderShowsItsAlbum) {
  OpenLibrary();
  // The counter lags behind albums 0002 and 0003; the window must still skip every id in use.
  core::Conn().Execute(QStringLiteral("UPDATE runalbum SET album = '0001'"));
  frmAddFileAuto* w = Open();
  EXPECT_EQ(w->txtidAlbum->text(), QStringLiteral("0004"));

  // The source chooser on a folder album 0002 owns (letter case aside).
  ui::Script::Answer(AlbumFolder(QStringLiteral("0002")));
  w->cmdpathFile_Click();
  // Choosing a folder an album owns loads that album's id, name, genre and folder into the window.
  EXPECT_EQ(w->txtidAlbum->text(), QStringLiteral("0002"));
  EXPECT_EQ(w->txtNameAlbum->currentText(), QStringLiteral("Rock Classics"));
  EXPECT_EQ(w->cboTypeSong->currentText(), QStringLiteral("Rock"));
  EXPECT_EQ(w->txtPathFileDis->text(), AlbumFolder(QStringLiteral("0002")));
  // The remembered folder is only written for folders no album owns.
  EXPECT_EQ(platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                           QStringLiteral("pathFileSong")),
            home->file(QStringLiteral("cd")));

  // A folder no album owns: named after its last component, next free id.
  QDir().mkpath(home->file(QStringLiteral("Live.Concert")));
  ui::Script::Answer(home->file(QStringLiteral("Live.Concert")));
  w->cmdpathFile_Click();
  EXPECT_EQ(w->txtNameAlbum->currentText(), QStringLiteral("Live"));
  // The folder has no album, so the next free id is offered again.
  EXPECT_EQ(w->txtidAlbum->text(), QStringLiteral("0004"));
  // Source and destination are the same folder again, so the caption is that of a register run.
  EXPECT_EQ(w->FramDis->title(), RunCaption(false));
  EXPECT_EQ(platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                           QStringLiteral("pathFileSong")),
            home->file(QStringLiteral("Live.Concert")));

  // Type-ahead in the genre box completes from its list.
  w->cboTypeSong->setFocus();
  w->cboTypeSong->lineEdit()->clear();
  // A single typed R completes to the list entry Rock.
  QTest::keyClick(w->cboTypeSong->lineEdit(), Qt::Key_R);
  EXPECT_EQ(w->cboTypeSong->currentText(), QStringLiteral("Rock"));

  // Cancelling the chooser changes nothing.
  ui::Script::Answer(QStringLiteral("cancel"));
  w->cmdpathFile_Click();
  EXPECT_EQ(w->txtPathFile->text(), home->file(QStringLiteral("Live.Concert")));

  // A new album saved with the next free id; the counter keeps the id used.
  w->cmdOK_Click();  // no ticked rows
  // The album row is written even though the run stops for want of ticked rows, and the counter
  // then holds 0004.
  EXPECT_EQ(AskedPrompts().last(), QStringLiteral("กรุณาเลือกไฟล์ในการสร้างรายการ !"));
  EXPECT_EQ(core::Conn().Scalar(QStringLiteral("SELECT nameAlbum FROM album WHERE id = '0004'")).toString(),
            QStringLiteral("Live"));
  EXPECT_EQ(core::Conn().Scalar(QStringLiteral("SELECT album FROM runalbum")).toString(), QStringLiteral("0004"));
  EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM album")), 4);
}

TEST_F(ImportWindowTest, ADriveRootSourceBecomesItsSongFolderAndAReadOnlyRootChangesNothing) {
  OpenLibrary();
  const QString usb = home->file(QStringLiteral("usb"));
  const QString locked = home->file(QStringLiteral("cdrom"));
  QDir().mkpath(usb);
  QDir().mkpath(locked);
  // The injected mount points make usb and cdrom count as drive roots.
  platform::MountTable::Inject(QStringList{QStringLiteral("/"), usb, locked});
  frmAddFileAuto* w = Open();

  ui::Script::Answer(usb);
  w->cmdpathFile_Click();
  // A drive root as source is replaced by a "qzSong" folder under it, which is created, names the
  // album and becomes the remembered folder.
  EXPECT_EQ(w->txtPathFile->text(), usb + QStringLiteral("/qzSong"));
  EXPECT_TRUE(QFileInfo(usb + QStringLiteral("/qzSong")).isDir());
  EXPECT_EQ(w->txtPathFileDis->text(), w->txtPathFile->text());
  EXPECT_EQ(w->txtNameAlbum->currentText(), QStringLiteral("qzSong"));
  EXPECT_EQ(platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                           QStringLiteral("pathFileSong")),
            usb + QStringLiteral("/qzSong"));
  // The destination has no such rule.
  ui::Script::Answer(usb);
  w->cmdPathFileDis_Click();
  EXPECT_EQ(w->txtPathFileDis->text(), usb);
  EXPECT_EQ(w->FramDis->title(), RunCaption(true));

  // A root whose song folder cannot be made: reported, nothing changes.
  platform::FaultyFileSystem faulty;
  faulty.Fail(QStringLiteral("CreateFolder"), QStringLiteral("/cdrom"), platform::err::PermissionDenied);
  platform::SetFileSystem(&faulty);
  ui::Script::Answer(locked);
  w->cmdpathFile_Click();
  // Both injections are undone straight after the call, so the checks below and later tests use
  // the real file system and mount table.
  platform::SetFileSystem(nullptr);
  platform::MountTable::Inject(std::nullopt);
  EXPECT_EQ(w->txtPathFile->text(), usb + QStringLiteral("/qzSong"));
  EXPECT_EQ(w->txtPathFileDis->text(), usb);
  EXPECT_FALSE(QFileInfo::exists(locked + QStringLiteral("/qzSong")));
  // The failure is logged under the handler's name, while the source field, destination and
  // remembered folder stay as before.
  EXPECT_TRUE(Log().contains(QStringLiteral("frmAddFileAuto.cmdpathFile_Click"))) << Log().toStdString();
  EXPECT_EQ(platform::registry::GetSetting(QStringLiteral("karaoke"), QStringLiteral("File"),
                                           QStringLiteral("pathFileSong")),
            usb + QStringLiteral("/qzSong"));
}

TEST_F(ImportWindowTest, TheNotYetSavedFilterSkipsRegisteredFilesAndNamesUnreadableNamesOnce) {
  OpenLibrary();
  PutSource(QStringLiteral("Rock'n Roll.mp3"), 10);
  PutSource(QStringLiteral("new.mp3"), 10);
  PutSource(QStringLiteral("OLD.MP3"), 10);
  {
    // Made with raw bytes through fopen, as QString cannot name this file; the listing skips it
    // and reports it.
    const QByteArray raw = QFile::encodeName(home->file(QStringLiteral("cd"))) + "/\xC3\xD1\xA1.mp3";
    FILE* f = std::fopen(raw.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  // Album 0009 owns "cd"; the doubled quote in the SQL literal stores "Rock'n Roll.mp3", and
  // "old.mp3" is stored in lower case.
  AddAlbum(QStringLiteral("0009"), home->file(QStringLiteral("cd")));
  core::Conn().Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) VALUES "
                                      "('90001', '0009', 'r', 'a', '0', 'Rock''n Roll.mp3', 0), "
                                      "('90002', '0009', 'o', 'a', '0', 'old.mp3', 0)"));
  frmAddFileAuto* w = Open();
  EXPECT_EQ(w->txtidAlbum->text(), QStringLiteral("0009"));  // the folder's album
  // Four files in the folder but three rows: the raw-byte name is skipped.
  EXPECT_EQ(w->grdMusic->ListCount(), 3);
  const auto unreadable = [] {
    int n = 0;
    // Counts recorded prompts that mention UTF-8, which is how the skipped name is reported.
    for (const auto& q : ui::Script::Asked()) n += q.prompt.contains(QStringLiteral("UTF-8"));
    return n;
  };
  EXPECT_EQ(unreadable(), 1);
  ui::Script::Reset();
  // The not-yet-saved filter leaves only new.mp3: Rock'n Roll.mp3 matches with its apostrophe and
  // OLD.MP3 matches old.mp3 with case ignored.
  w->OptShowFile[1]->click();
  EXPECT_EQ(Column(*w->grdMusic, 5), QStringList{QStringLiteral("new.mp3")});
  EXPECT_EQ(w->Label16->text(), QStringLiteral("พบระบเบียนจำนวน : 1 ระเบียน"));
  EXPECT_EQ(unreadable(), 0);  // said once for the folder read, not at every listing
  w->OptShowFile[0]->click();
  EXPECT_EQ(w->grdMusic->ListCount(), 3);
}

TEST_F(ImportWindowTest, TheRowEditWritesTheDialogsValuesBackAndTicksTheRowEvenAfterCancel) {
  OpenLibrary();
  for (const char* name : {"a-1.mp3", "b-2.mp3"}) PutSource(QString::fromUtf8(name), 10);
  frmAddFileAuto* w = Open();
  w->show();
  // With no current row, the edit button only asks for a row to be chosen.
  w->grdMusic->setCurrentIndex({});
  w->cmdEdit_Click();
  EXPECT_EQ(AskedPrompts().last(), QStringLiteral("กรุณาเลือกรายการ !"));

  w->grdMusic->SetSelectedRow(1);
  w->cmdEdit_Click();
  auto* dialog = core::Forms::IfLoaded<manager::frmAddFileSub>();
  ASSERT_NE(dialog, nullptr);
  // The dialog gets the folder and album id through these static fields.
  EXPECT_EQ(manager::frmAddFileSub::G_FileForm, home->file(QStringLiteral("cd")));
  EXPECT_EQ(manager::frmAddFileSub::g_IDAlbum, QStringLiteral("0004"));
  dialog->cboname->setEditText(QStringLiteral("รักเธอ"));
  dialog->txtTimeStart->setText(QStringLiteral("1500ms"));
  dialog->cmdOK->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->grdMusic->CellText(1, 3), QStringLiteral("รักเธอ"));
  // The typed "1500ms" comes back as 1500 in column 8, with 0 in column 9.
  EXPECT_EQ(w->grdMusic->CellText(1, 8), QStringLiteral("1500"));
  EXPECT_EQ(w->grdMusic->CellText(1, 9), QStringLiteral("0"));
  EXPECT_EQ(w->grdMusic->CellCheck(1), 1);

  w->grdMusic->SetSelectedRow(0);
  w->cmdEdit_Click();
  dialog = core::Forms::IfLoaded<manager::frmAddFileSub>();
  ASSERT_NE(dialog, nullptr);
  dialog->cboname->setEditText(QStringLiteral("ไม่เก็บ"));
  dialog->cmdCancle->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(w->grdMusic->CellText(0, 3), QStringLiteral("a"));
  EXPECT_EQ(w->grdMusic->CellText(0, 8), QString());
  // After Cancel the row keeps its old text but is ticked all the same.
  EXPECT_EQ(w->grdMusic->CellCheck(0), 1);
  EXPECT_EQ(w->grdMusic->CellCheck(1), 1);

  // The artist heading's "..." opens the column text tool on column 4.
  w->cmdSPSName_Click();
  auto* tool = core::Forms::IfLoaded<manager::transfer::frmAddFile_CutWord>();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->g_Col, 4);
  // The separator list offers 31 entries.
  EXPECT_EQ(tool->cboBef->count(), 31);
  tool->txtChang->setText(QStringLiteral(" ศิลปินเดียว "));
  tool->cmdOK->click();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The trimmed replacement text fills column 4 of every row while column 3 keeps its edits, and
  // the tool unloads after OK.
  EXPECT_EQ(Column(*w->grdMusic, 4), (QStringList{QStringLiteral("ศิลปินเดียว"), QStringLiteral("ศิลปินเดียว")}));
  EXPECT_EQ(w->grdMusic->CellText(1, 3), QStringLiteral("รักเธอ"));
  EXPECT_EQ(core::Forms::IfLoaded<manager::transfer::frmAddFile_CutWord>(), nullptr);

  // Closing the window unloads the dialog, so that its lists are read again.
  w->cmdCancle_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(core::Forms::IfLoaded<manager::frmAddFileSub>(), nullptr);
}

TEST_F(ImportWindowTest, MarksLandInThePreviewedSongAfterNextAndAfterAReorder) {
  OpenLibrary();
  for (const char* name : {"a-1.mp3", "b-2.mp3", "c-3.mp3"}) PutSource(QString::fromUtf8(name), 10);
  frmAddFileAuto* w = Open();
  ASSERT_EQ(w->grdMusic->ListCount(), 3);
  // Every preview is reported as 180000 long.
  media->statusReply.insert(QStringLiteral("length"), QStringLiteral("180000"));

  // Nothing previewed: the mark buttons write nothing.
  w->cmdStart_Click();
  w->cmdStop_Click();
  EXPECT_EQ(Column(*w->grdMusic, 8), (QStringList{QString(), QString(), QString()}));

  // A click on column 2 previews the row: picture 1, title in the frame, length in lblStop, the
  // file opened and the timer started.
  w->grdMusic_ItemClick(0, 2);
  EXPECT_EQ(w->grdMusic->CellPicture(0, 2), 1);
  EXPECT_EQ(w->GradientFrame4->title(), QStringLiteral("a"));
  EXPECT_EQ(w->lblStop->text(), QStringLiteral("180000"));
  EXPECT_TRUE(media->openedPaths.last().endsWith(QStringLiteral("/cd/a-1.mp3")));
  EXPECT_TRUE(w->Timer1->isActive());
  // Pause and resume: the timer follows the position again.
  w->grdMusic_ItemClick(0, 2);
  EXPECT_EQ(w->grdMusic->CellPicture(0, 2), 3);
  w->grdMusic_ItemClick(0, 2);
  EXPECT_EQ(w->grdMusic->CellPicture(0, 2), 1);
  EXPECT_TRUE(w->Timer1->isActive());

  // Button 3 moves the preview to the next row.
  w->cmdControl_Click(3);  // next
  EXPECT_TRUE(media->openedPaths.last().endsWith(QStringLiteral("/cd/b-2.mp3")));
  EXPECT_EQ(w->GradientFrame4->title(), QStringLiteral("b"));
  media->statusReply.insert(QStringLiteral("position"), QStringLiteral("3000"));
  w->Timer1_Timer();
  EXPECT_EQ(w->lblNumber->text(), QStringLiteral("3000"));
  w->cmdStart_Click();
  // The start mark writes the current position, 3000, into column 8; column 9 then holds the
  // length, 180000.
  EXPECT_EQ(w->grdMusic->CellText(1, 8), QStringLiteral("3000"));
  EXPECT_EQ(w->grdMusic->CellText(1, 9), QStringLiteral("180000"));

  // The previewed row moves to the top: its tick and picture go with it, and
  // the stop mark still lands in b-2.mp3.
  w->grdMusic->SetCellCheck(1, 1);
  w->grdMusic->SetSelectedRow(1);
  // Drops the selected row at row 0; the tick and the playing picture travel with it.
  w->grdMusic_DropList(0);
  EXPECT_EQ(Column(*w->grdMusic, 5),
            (QStringList{QStringLiteral("b-2.mp3"), QStringLiteral("a-1.mp3"), QStringLiteral("c-3.mp3")}));
  EXPECT_EQ(w->grdMusic->CellCheck(0), 1);
  EXPECT_EQ(w->grdMusic->CellCheck(1), 0);
  EXPECT_EQ(w->grdMusic->CellPicture(0, 2), 1);
  media->statusReply.insert(QStringLiteral("position"), QStringLiteral("90000"));
  w->Timer1_Timer();
  w->cmdStop_Click();
  // The stop mark lands in b-2.mp3, now row 0, and a-1.mp3 keeps no stop mark.
  EXPECT_EQ(w->grdMusic->CellText(0, 9), QStringLiteral("90000"));
  EXPECT_EQ(w->grdMusic->CellText(1, 9), QString());

  // The end of the media: the playing row shows paused, the timer stops.
  media->statusReply.insert(QStringLiteral("position"), QStringLiteral("180000"));
  // A position equal to the length is the end: the timer stops and the row shows paused.
  w->Timer1_Timer();
  EXPECT_FALSE(w->Timer1->isActive());
  EXPECT_EQ(w->grdMusic->CellPicture(0, 2), 3);
}

}  // namespace
