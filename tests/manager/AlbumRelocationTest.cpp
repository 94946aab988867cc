// The album relocation dialog on the fixture library: filters, ticks, the
// folder chooser and the run, with scripted boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/frmAlbumChangDrive.h"
#include "platform/db/Connection.h"
#include "platform/fso/MountTable.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

// Fixture with three albums whose stored folders take different forms: one under the injected
// mount of the old disk, one with a drive letter and backslashes, and one on the root mount under
// a changed label. The dialog is owned here as a raw pointer and deleted in TearDown.
class AlbumRelocationDialog : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    StartManager();
    // Album 0001's folder starts with the injected mount point, so only the part after that mount
    // is kept.
    core::Conn().Execute("UPDATE album SET pathFile = '/media/singer/OLD/Songs/Pop' WHERE id = '0001'");
    core::Conn().Execute("UPDATE album SET pathFile = 'C:\\Songs\\Rock' WHERE id = '0002'");
    // This gives album 0003 a label of its own, so the label filter lists it.
    core::Conn().Execute("UPDATE album SET pathFile = '/srv/k/Pop', groupSong = 'อาร์เอส' WHERE id = '0003'");
    // The old disk is mounted at /media/singer/OLD; everything else lies on "/".
    platform::MountTable::Inject(QStringList{"/", "/media/singer/OLD"});
    // The dialog is built only after the rows and mounts above are in place.
    dialog = new manager::frmAlbumChangDrive;
  }
  void TearDown() override {
    delete dialog;
    // The real mount table comes back only after the dialog is deleted, so no later test sees the
    // injected mounts.
    platform::MountTable::Inject(std::nullopt);
    ManagerTest::TearDown();
  }
  // Reads the stored folder straight from the database, so the tests can compare what was written
  // with what the grid shows.
  QString Folder(const char* id) {
    return core::Conn().Scalar("SELECT pathFile FROM album WHERE id = ?1", {QString::fromLatin1(id)}).toString();
  }
  // Collects the combo's item texts in index order, including the first entry.
  static QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  manager::frmAlbumChangDrive* dialog = nullptr;
};

TEST_F(AlbumRelocationDialog, FiltersListEveryLabelAndGenreAfterAll) {
  EXPECT_EQ(Items(dialog->cboGroupSong), (QStringList{"ทั้งหมด", "อาร์เอส", "แกรมมี่"}));
  EXPECT_EQ(Items(dialog->cboTypeSong), (QStringList{"ทั้งหมด", "Rock", "ป๊อป", "ลูกทุ่ง"}));
  // Choosing the label at index 2 refills the genre list with only that label's genres.
  dialog->cboGroupSong->setCurrentIndex(2);
  dialog->cboGroupSong_Click();
  EXPECT_EQ(Items(dialog->cboTypeSong), (QStringList{"ทั้งหมด", "Rock", "ลูกทุ่ง"}));
  dialog->cboTypeSong->setCurrentIndex(1);
  dialog->cmdFind_Click();
  EXPECT_EQ(Column(*dialog->grdFind, 1), QStringList{"0002"});
  // Index 0 and an empty genre text remove both filters, so every album is listed.
  dialog->cboGroupSong->setCurrentIndex(0);
  dialog->cboTypeSong->setEditText(QString());
  dialog->cmdFind_Click();
  EXPECT_EQ(Column(*dialog->grdFind, 1), (QStringList{"0001", "0002", "0003"}));
  // The folder column shows the stored text unchanged, backslashes included.
  EXPECT_EQ(dialog->grdFind->CellText(1, 3), "C:\\Songs\\Rock");
}

TEST_F(AlbumRelocationDialog, StartRewritesTickedFoldersOnceAndNamesAlbumsThatAreGone) {
  QTemporaryDir target;
  // The chosen folder is shown with a trailing slash, and rewritten folders are built on that
  // text.
  const QString chosen = target.path() + "/";
  dialog->cmdFind_Click();
  // No folder yet: asked for one, and the run does not start in this press.
  platform::ui::Script::Answer("OK");
  platform::ui::Script::Answer(target.path());
  dialog->grdFind->SetCellCheck(0, 1);
  dialog->cmdSart_Click();
  EXPECT_EQ(AskedPrompts().value(0), QStringLiteral("กรุณาเลือกไดว์"));
  EXPECT_EQ(dialog->txtPathFile->text(), chosen);
  // The first press only picks the folder, so the stored path is untouched.
  EXPECT_EQ(Folder("0001"), "/media/singer/OLD/Songs/Pop");

  for (int row = 0; row < 3; ++row) dialog->grdFind->SetCellCheck(row, 1);
  // The row stays in the grid while its record is gone, so the run must report it.
  core::Conn().Execute("DELETE FROM album WHERE id = '0003'");  // gone since Find
  platform::ui::Script::Reset();
  dialog->cmdSart_Click();
  // "/media/singer/OLD/Songs/Pop" loses its mount "/media/singer/OLD", and what is left,
  // "Songs/Pop", is appended to the chosen folder.
  EXPECT_EQ(Folder("0001"), chosen + "Songs/Pop");
  // "C:\Songs\Rock" loses its drive part and has its backslashes turned into slashes, giving
  // "Songs/Rock".
  EXPECT_EQ(Folder("0002"), chosen + "Songs/Rock");
  EXPECT_EQ(dialog->grdFind->CellText(0, 3), chosen + "Songs/Pop");
  EXPECT_EQ(dialog->grdFind->CellText(2, 3), "/srv/k/Pop");  // not written, shown as stored
  // A rewritten row is unticked, while the missing album's row stays ticked.
  EXPECT_EQ(dialog->grdFind->CellCheck(0), 0);
  EXPECT_EQ(dialog->grdFind->CellCheck(2), 1);
  QStringList asked = AskedPrompts();
  // Exactly two prompts: one naming the missing album, then the completion message.
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[0].contains("0003")) << asked[0].toStdString();
  EXPECT_EQ(asked[1], QStringLiteral("การเปลี่ยนไดว์เสร็จสมบูรณ์"));

  // A second press never applies the rule twice to a moved album.
  platform::ui::Script::Reset();
  // Row 0 is unticked now, so only the still-ticked missing row is processed and named again.
  dialog->cmdSart_Click();
  EXPECT_EQ(Folder("0001"), chosen + "Songs/Pop");
  asked = AskedPrompts();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains("0003"));

  platform::ui::Script::Reset();
  // With no row ticked, the only prompt asks the user to select items.
  dialog->grdFind->SetCellCheck(2, 0);
  dialog->cmdSart_Click();
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("กรุณาเลือกรายการ")});
}

TEST_F(AlbumRelocationDialog, SelectAllTicksEveryRowAndCancelInTheChooserChangesNothing) {
  dialog->cmdFind_Click();
  // setChecked does not call the handler, so the test calls the click slot itself.
  dialog->Check2->setChecked(true);
  dialog->Check2_Click();
  // The caption switches between the select-all and cancel-all texts to match the tick state.
  EXPECT_EQ(dialog->Check2->text(), QStringLiteral("ยกเลิกทั้งหมด"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(dialog->grdFind->CellCheck(row), 1);
  dialog->Check2->setChecked(false);
  dialog->Check2_Click();
  EXPECT_EQ(dialog->Check2->text(), QStringLiteral("เลือกทั้งหมด"));
  EXPECT_EQ(dialog->grdFind->CellCheck(1), 0);

  // A "cancel" answer to the chooser leaves the folder text empty.
  platform::ui::Script::Answer("cancel");
  dialog->cmdpathFile_Click();
  EXPECT_TRUE(dialog->txtPathFile->text().isEmpty());
  // A folder that no longer exists gives an empty folder text.
  platform::ui::Script::Answer("/nonexistent/folder");
  dialog->cmdpathFile_Click();
  EXPECT_TRUE(dialog->txtPathFile->text().isEmpty());
}

TEST_F(AlbumRelocationDialog, MainWindowReloadsItsAlbumsAfterTheDialogCloses) {
  // The main window from StartManager opens its own dialog, separate from the fixture's.
  auto* main = manager::frmEditList::IfLoaded();
  ASSERT_NE(main, nullptr);
  media->commands.clear();
  main->PanelCommand("M2(4)")->click();
  // Opening the dialog first stops any preview.
  EXPECT_EQ(media->commands.value(0), "close KOVELTA");
  manager::frmAlbumChangDrive* shown = nullptr;
  // Looks for the visible relocation dialog that is not the fixture's hidden one.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<manager::frmAlbumChangDrive*>(w); d && d->isVisible() && d != dialog) shown = d;
  ASSERT_NE(shown, nullptr);
  // The database is changed behind the main window, so only a reload can show '/new/place'.
  core::Conn().Execute("UPDATE album SET pathFile = '/new/place' WHERE id = '0002'");
  shown->cmdCancle_Click();
  // Runs the closed dialog's deferred deletion before the main grid is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList folders = Column(*main->grdFind, 3);
  EXPECT_TRUE(folders.contains("/new/place")) << folders.join('|').toStdString();
}

// Closed by its title bar while the genre list of a label still fills: the
// fill stops and the dialog goes; the main window is left whole.
TEST_F(AlbumRelocationDialog, ClosingWhileTheGenreListFillsEndsTheFillThenTheDialog) {
  // Six more albums under one label, each with its own genre, so filling that label's genre list
  // takes several rows. The ids are zero-padded to four digits: 4 becomes "0004".
  for (int i = 4; i <= 9; ++i)
    core::Conn().Execute(
        "INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
        "VALUES (?1, 'อัลบั้ม', '2024-05-01 10:00:00', ?2, 'ค่ายเพลง', '-', '/srv/k')",
        {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("แนว %1").arg(i)});
  auto* main = manager::frmEditList::IfLoaded();
  ASSERT_NE(main, nullptr);
  main->PanelCommand("M2(4)")->click();
  QPointer<manager::frmAlbumChangDrive> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<manager::frmAlbumChangDrive*>(w); d && d->isVisible() && d != dialog) shown = d;
  ASSERT_TRUE(shown);
  // Queued, so the close arrives at the next event dispatch: inside the fill if the fill
  // dispatches events, otherwise in the loop below.
  QMetaObject::invokeMethod(shown, [&] { shown->windowHandle()->close(); }, Qt::QueuedConnection);
  const int label = shown->cboGroupSong->findText(QStringLiteral("ค่ายเพลง"));
  // An index above 0 excludes the "all" entry, which sits at index 0.
  ASSERT_GT(label, 0);
  shown->cboGroupSong->setCurrentIndex(label);
  // setCurrentIndex does not emit activated, so the signal is emitted as a user pick would emit
  // it.
  emit shown->cboGroupSong->activated(label);
  // The dialog must still exist when the fill returns.
  ASSERT_FALSE(shown.isNull());
  // Three rounds give the close, and then the deletion it posts, a chance to run.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_TRUE(shown.isNull());
  EXPECT_TRUE(main->isVisible());
  // An empty log means neither the fill nor the close reported an error.
  EXPECT_EQ(Log(), "");
}

// With more albums than the list shows, the list scrolls both ways; the
// select-all box stays whole on its heading, in sight, and answers a click.
TEST_F(AlbumRelocationDialog, TheSelectAllBoxStaysInItsHeadingWhereverTheListScrolls) {
  // Twenty-seven more albums bring the list to 30 rows with long folder names, enough to scroll
  // both ways.
  for (int i = 4; i <= 30; ++i)
    core::Conn().Execute(
        "INSERT INTO album (id, nameAlbum, curDate, typeSong, groupSong, memmo, pathFile) "
        "VALUES (?1, ?2, '2024-05-01 10:00:00', 'ลูกทุ่ง', 'แกรมมี่', '-', ?3)",
        {QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("อัลบั้มที่ %1").arg(i),
         QStringLiteral("/media/singer/OLD/Songs/ชุด %1").arg(i)});
  dialog->show();
  // Geometry and scroll bars are only real once the window is shown and exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
  dialog->cmdFind_Click();
  ASSERT_EQ(dialog->grdFind->ListCount(), 30);
  QScrollBar* across = dialog->grdFind->horizontalScrollBar();
  // The list lays itself out and fits its columns on the next turns of the
  // event loop, however late a busy machine runs them.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return dialog->grdFind->verticalScrollBar()->isVisible() && across->maximum() > 0; }, 10000));
  ASSERT_TRUE(dialog->grdFind->verticalScrollBar()->isVisible());
  ASSERT_GT(across->maximum(), 0);

  QHeaderView* header = dialog->grdFind->horizontalHeader();
  // Holds when the box is visible, lies inside the header, stays within column 2's span as
  // scrolled, and is what a hit test at its centre finds.
  const auto inItsHeading = [&] {
    const QRect box = dialog->Check2->geometry();
    // This is the column's left edge in viewport coordinates, which moves as the list scrolls
    // across.
    const int left = header->sectionViewportPosition(2);
    return dialog->Check2->isVisible() && header->rect().contains(box) && box.left() >= left &&
           box.right() <= left + header->sectionSize(2) &&
           dialog->childAt(dialog->Check2->mapTo(dialog, dialog->Check2->rect().center())) == dialog->Check2;
  };
  auto expectInItsHeading = [&](const char* where) {
    SCOPED_TRACE(where);
    (void)QTest::qWaitFor(inItsHeading, 10000);  // the checks below say what was wrong
    const QRect box = dialog->Check2->geometry();
    EXPECT_TRUE(dialog->Check2->isVisible());
    EXPECT_TRUE(header->rect().contains(box)) << box.x() << "+" << box.width() << " of " << header->width();
    const int left = header->sectionViewportPosition(2);
    EXPECT_GE(box.left(), left);
    EXPECT_LE(box.right(), left + header->sectionSize(2));
    // Nothing lies over it: a click at its middle reaches it.
    EXPECT_EQ(dialog->childAt(dialog->Check2->mapTo(dialog, dialog->Check2->rect().center())), dialog->Check2);
  };
  expectInItsHeading("start");
  across->setValue(across->maximum());
  expectInItsHeading("scrolled to the right");
  // The click lands 8 pixels from the box's left edge, at mid-height.
  QTest::mouseClick(dialog->Check2, Qt::LeftButton, Qt::NoModifier, QPoint(8, dialog->Check2->height() / 2));
  // One click on the heading box ticks all 30 rows.
  for (int row = 0; row < 30; ++row) EXPECT_EQ(dialog->grdFind->CellCheck(row), 1) << row;
  EXPECT_EQ(dialog->Check2->text(), QStringLiteral("ยกเลิกทั้งหมด"));
  expectInItsHeading("with its caption");
  across->setValue(across->maximum() / 2);
  expectInItsHeading("half way");
  across->setValue(0);
  expectInItsHeading("back at the start");
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  // A screenshot is saved only when the environment variable names a folder.
  if (!dir.isEmpty()) dialog->grab().save(QDir(dir).filePath("manager-relocation-scrolled.png"));
}

}  // namespace
}  // namespace tunora::test
