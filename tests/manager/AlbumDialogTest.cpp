// The album dialog opened from the main window: new ids, the stale counter,
// validation, the folder rule, a failed save, OK and Cancel with the holder
// and the album list's reload; and the panel commands of this window that
// stop the preview before their dialog shows.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "core/Forms.h"
#include "manager/library/frmAlbum.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAddFileSub.h"
#include "platform/db/Connection.h"
#include "platform/fso/MountTable.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using manager::frmAlbum;
using manager::frmEditList;

// Each test opens the main window on a made-up library, opens the album dialog from a row of the
// album list and checks the database, the main window's holder fields and the prompts.
class AlbumDialog : public ManagerTest {
 protected:
  void TearDown() override {
    // The injected mount table is cleared, every form is unloaded and deferred deletes are run
    // before the base teardown.
    platform::MountTable::Inject(std::nullopt);
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }
  frmEditList* Start() {
    MakeLibrary();
    return StartManager();
  }
  // Opens the dialog for a row of the album list.
  frmAlbum* Edit(frmEditList* w, int row) {
    w->grdFind->SetSelectedRow(row);
    // A double click on the selected row opens the dialog. IfLoaded returns the open dialog, or
    // nullptr when it did not open.
    w->grdFind_DblClick();
    return core::Forms::IfLoaded<frmAlbum>();
  }
  void Fill(frmAlbum* d, const QString& name) {
    d->txtNameAlbum->setEditText(name);
    d->cboTypeSong->setEditText("ป๊อป");
    // The label holds a quote, a semicolon and a percent sign, so the save must pass the text as a
    // value.
    d->cboGroupSong->setEditText("ค่าย 'อิสระ'; 100%");
  }
  QString Stored(const QString& sql) const { return core::Conn().Scalar(sql).toString(); }
};

TEST_F(AlbumDialog, AnAlbumThatCannotBeReadOpensAsNewUnderTheNextFreeId) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // Every album row gone and the counter empty: the first id.
  core::Conn().Execute("DELETE FROM album");
  core::Conn().Execute("DELETE FROM runalbum");
  frmAlbum* d = Edit(w, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsNewAlbum());
  EXPECT_EQ(d->txtidAlbum->text(), "0001");
  EXPECT_EQ(d->txtNameAlbum->currentText(), "");
  // No folder has been remembered, so the program's song folder is used.
  EXPECT_EQ(d->txtPathFile->text(), home->file("song"));  // nothing remembered: the program's song folder
  d->cmdCancle->click();

  // A counter of 0041 gives the next free id, 0042.
  core::Conn().Execute("INSERT INTO runalbum (album) VALUES ('0041')");
  d = Edit(w, 0);
  EXPECT_EQ(d->txtidAlbum->text(), "0042");
  Fill(d, "อัลบั้มใหม่");
  d->cmdOK->click();
  EXPECT_EQ(core::Forms::IfLoaded<frmAlbum>(), nullptr);
  EXPECT_EQ(Stored("SELECT nameAlbum FROM album WHERE id = '0042'"), "อัลบั้มใหม่");
  EXPECT_EQ(Stored("SELECT groupSong FROM album WHERE id = '0042'"), "ค่าย 'อิสระ'; 100%");
  EXPECT_EQ(Stored("SELECT album FROM runalbum"), "0042");
  // After OK, the main window's holder shows the new album's id and name.
  EXPECT_EQ(w->txtidAlbum->text(), "0042");
  EXPECT_EQ(w->txtNameAlbum->text(), "อัลบั้มใหม่");
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(AlbumDialog, AStaleCounterNeverOverwritesAnExistingAlbum) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  // The album of row 0 has vanished; the counter lags behind the ids in use.
  const QString vanished = w->grdFind->CellText(0, 6);
  core::Conn().Execute("DELETE FROM album WHERE id = ?1", {vanished});
  // The counter is set to 0000, so the next id is searched from the start.
  core::Conn().Execute("UPDATE runalbum SET album = '0000'");
  // A snapshot of every other album's id, name and folder shows whether the save touched any of
  // them.
  const QString others = "SELECT group_concat(id || nameAlbum || pathFile, '|') FROM album WHERE id <> ?1";
  const QString before = core::Conn().Scalar(others, {vanished}).toString();
  ASSERT_FALSE(before.isEmpty());
  frmAlbum* d = Edit(w, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->txtidAlbum->text(), vanished);  // the first id no album has
  Fill(d, "แทนที่ไม่ได้");
  d->cmdOK->click();
  EXPECT_EQ(core::Conn().Scalar(others, {vanished}).toString(), before);
  EXPECT_EQ(core::Conn().Scalar("SELECT nameAlbum FROM album WHERE id = ?1", {vanished}).toString(), "แทนที่ไม่ได้");
  // The counter moves to the id just used.
  EXPECT_EQ(Stored("SELECT album FROM runalbum"), vanished);
}

TEST_F(AlbumDialog, EditOkUpdatesTheAlbumAndReloadsEveryAlbumInIdOrder) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  w->txtFind->setText("Rock");
  // The search text "Rock" leaves only album 0002 in the list.
  ASSERT_EQ(Column(*w->grdFind, 6), QStringList{"0002"});
  frmAlbum* d = Edit(w, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->IsNewAlbum());
  EXPECT_EQ(d->txtidAlbum->text(), "0002");
  EXPECT_EQ(d->txtNameAlbum->currentText(), "Rock Classics");
  EXPECT_EQ(d->cboTypeSong->currentText(), "Rock");
  EXPECT_EQ(d->txtPathFile->text(), AlbumFolder("0002"));
  // Each stored genre is listed once.
  EXPECT_EQ(d->cboTypeSong->count(), 3);
  d->txtNameAlbum->setEditText("Rock Classics 'Live'");
  d->txtMemo->setPlainText("");
  d->cmdOK->click();
  EXPECT_EQ(Stored("SELECT nameAlbum FROM album WHERE id = '0002'"), "Rock Classics 'Live'");
  // The counter still names the last new album, 0003.
  EXPECT_EQ(Stored("SELECT album FROM runalbum"), "0003");  // an update leaves the counter alone
  EXPECT_EQ(w->txtidAlbum->text(), "0002");
  EXPECT_EQ(w->txtNameAlbum->text(), "Rock Classics 'Live'");
  // Every album in id order, the search text kept, the selected index kept.
  EXPECT_EQ(Column(*w->grdFind, 6), (QStringList{"0001", "0002", "0003"}));
  EXPECT_EQ(w->txtFind->text(), "Rock");
  EXPECT_EQ(w->grdFind->SelectedRow(), 0);
}

TEST_F(AlbumDialog, CancelEmptiesTheHolderAndTouchesNothing) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  w->txtFind->setText("Rock");
  frmAlbum* d = Edit(w, 0);
  d->txtNameAlbum->setEditText("ไม่บันทึก");
  d->cmdCancle->click();
  EXPECT_EQ(core::Forms::IfLoaded<frmAlbum>(), nullptr);
  EXPECT_EQ(Stored("SELECT nameAlbum FROM album WHERE id = '0002'"), "Rock Classics");
  // Cancel empties the holder's id and name.
  EXPECT_EQ(w->txtidAlbum->text(), "");
  EXPECT_EQ(w->txtNameAlbum->text(), "");
  EXPECT_EQ(Column(*w->grdFind, 6), QStringList{"0002"});  // no reload after a cancel
}

TEST_F(AlbumDialog, ValidationNamesTheFirstBlankFieldAndFocusesIt) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  frmAlbum* d = Edit(w, 0);
  ASSERT_NE(d, nullptr);
  const QString name = d->txtNameAlbum->currentText();
  struct Step {
    QComboBox* blank;
  };
  // Each box is left blank in turn while the others are filled.
  for (QComboBox* blank : {d->txtNameAlbum, d->cboTypeSong, d->cboGroupSong}) {
    Fill(d, name);
    blank->setEditText("   ");
    platform::ui::Script::Reset();
    d->cmdOK->click();
    // One OK-only exclamation message is shown, focus goes to the blank box, and the dialog stays
    // open.
    ASSERT_EQ(AskedPrompts(), QStringList{"กรุณากรอกข้อมูลให้ครบด้วย"}) << blank->objectName().toStdString();
    EXPECT_EQ(platform::ui::Script::Asked()[0].buttons, platform::ui::vbOKOnly | platform::ui::vbExclamation);
    EXPECT_EQ(d->focusWidget(), blank) << blank->objectName().toStdString();
    EXPECT_TRUE(d->isVisible());
  }
  // A blank folder: the message, then the folder browser at once (cancelled here).
  Fill(d, name);
  // A folder that is only a space counts as blank.
  d->txtPathFile->setText(" ");
  platform::ui::Script::Reset();
  d->cmdOK->click();
  // Two prompts: the message, then the folder browser. The browser gets no answer here, so it is
  // cancelled.
  ASSERT_EQ(platform::ui::Script::Asked().size(), 2);
  EXPECT_EQ(platform::ui::Script::Asked()[0].prompt, "กรุณาเลือกตำแหน่งบันทึกไฟล์ด้วย");
  EXPECT_EQ(platform::ui::Script::Asked()[1].kind, "Folder");
  EXPECT_EQ(platform::ui::Script::Asked()[1].title, "<<<<  ค้นหาไฟล์  >>>>");
  EXPECT_TRUE(d->isVisible());
  // Nothing is saved.
  EXPECT_EQ(Stored("SELECT nameAlbum FROM album WHERE id = '0001'"), name);
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

TEST_F(AlbumDialog, AMountRootBecomesItsSongFolderAndIsRemembered) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  const QString root = home->file("disk");
  const QString below = home->file("disk/Music/Pop");
  QDir().mkpath(below);
  // root is listed as a mount point, so choosing it gives its qzSong subfolder.
  platform::MountTable::Inject(QStringList{"/", root});
  frmAlbum* d = Edit(w, 0);
  // The scripted answer is the folder that the browser returns.
  platform::ui::Script::Answer(root);
  d->cmdPathFile->click();
  EXPECT_EQ(d->txtPathFile->text(), root + "/qzSong");
  EXPECT_TRUE(QFileInfo(root + "/qzSong").isDir());
  // The folder in use is remembered in the setting karaoke/File/pathFileSong.
  EXPECT_EQ(platform::registry::GetSetting("karaoke", "File", "pathFileSong"), root + "/qzSong");

  platform::ui::Script::Answer(below);
  d->cmdPathFile->click();
  EXPECT_EQ(d->txtPathFile->text(), below);
  EXPECT_FALSE(QFileInfo::exists(below + "/qzSong"));
  // Cancelled: nothing changes; the folder chosen before a Cancel stays remembered.
  d->cmdPathFile->click();
  EXPECT_EQ(d->txtPathFile->text(), below);
  d->cmdCancle->click();
  EXPECT_EQ(platform::registry::GetSetting("karaoke", "File", "pathFileSong"), below);

  // A new album starts with the remembered folder.
  core::Conn().Execute("DELETE FROM album WHERE id = '0001'");
  d = Edit(w, 0);
  EXPECT_TRUE(d->IsNewAlbum());
  // A new album starts with the remembered folder.
  EXPECT_EQ(d->txtPathFile->text(), below);
}

TEST_F(AlbumDialog, AFailedSaveKeepsTheDialogOpenAndHandsNothingBack) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  const QString holderId = w->txtidAlbum->text();
  // The trigger makes every album update fail with "disk full".
  core::Conn().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON album BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  frmAlbum* d = Edit(w, 1);
  ASSERT_NE(d, nullptr);
  d->txtNameAlbum->setEditText("ไม่ได้บันทึก");
  d->cmdOK->click();
  // After a failed save the dialog stays loaded and visible.
  EXPECT_EQ(core::Forms::IfLoaded<frmAlbum>(), d);
  EXPECT_TRUE(d->isVisible());
  // The holder keeps its earlier id.
  EXPECT_EQ(w->txtidAlbum->text(), holderId);
  EXPECT_TRUE(Log().contains("clsAlbum.saveData")) << Log().toStdString();
  ASSERT_FALSE(platform::ui::Script::Asked().isEmpty());
  // The last prompt carries the database's own message.
  EXPECT_TRUE(platform::ui::Script::Asked().last().prompt.contains("disk full"));
  // Once the write goes through again, OK saves and closes.
  core::Conn().Execute("DROP TRIGGER refuse");
  // Clicking OK again on the same dialog saves and closes it.
  d->cmdOK->click();
  EXPECT_EQ(core::Forms::IfLoaded<frmAlbum>(), nullptr);
  EXPECT_EQ(Stored("SELECT nameAlbum FROM album WHERE id = '0002'"), "ไม่ได้บันทึก");
}

TEST_F(AlbumDialog, EditWithoutASelectedAlbumAsksForOne) {
  MakeEmptyLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  // With an empty library no album is selected, so the edit command shows only an OK-only prompt
  // and opens no dialog.
  w->PanelCommand("M2(1)")->click();
  EXPECT_EQ(AskedPrompts(), QStringList{"กรุณาเลือกอัลบั้มที่ต้องการแก้ไข !"});
  EXPECT_EQ(platform::ui::Script::Asked()[0].buttons, platform::ui::vbOKOnly);
  EXPECT_EQ(core::Forms::IfLoaded<frmAlbum>(), nullptr);
}

TEST_F(AlbumDialog, EachNewPanelCommandClosesTheMediaChannelBeforeItsDialog) {
  auto* w = Start();
  ASSERT_NE(w, nullptr);
  w->grdList->SetSelectedRow(0);
  // The filter copies the media commands sent so far at the moment either dialog is shown, which
  // proves the close came before the show.
  struct ShowSpy : QObject {
    QStringList seen;
    platform::mci::RecordingBackend* media = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && (qobject_cast<frmAlbum*>(o) || qobject_cast<manager::frmAddFileSub*>(o)))
        seen = media->commands;
      return false;
    }
  };
  for (const char* command : {"M2(1)", "M12"}) {
    ShowSpy spy;
    spy.media = media;
    media->commands.clear();
    qApp->installEventFilter(&spy);
    w->PanelCommand(command)->click();
    qApp->removeEventFilter(&spy);
    // Each command must have sent the close, and only the close, before its dialog appeared.
    EXPECT_EQ(spy.seen, QStringList{"close KOVELTA"}) << command;
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The delete asks its question after the close.
  media->commands.clear();
  platform::ui::Script::Reset();
  // The delete question is answered No, so nothing is deleted.
  platform::ui::Script::Answer("No");
  w->grdList->SetSelectedRow(0);
  w->PanelCommand("M14")->click();
  // The close is sent even though the delete is refused.
  EXPECT_EQ(media->commands, QStringList{"close KOVELTA"});
  ASSERT_EQ(platform::ui::Script::Asked().size(), 1);
  EXPECT_TRUE(platform::ui::Script::Asked()[0].prompt.startsWith("คุณต้องการลบรายการ :"));
}

}  // namespace
}  // namespace tunora::test
