// The album relocation dialog on the fixture library: filters, ticks, the
// folder chooser and the run, with scripted boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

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

class AlbumRelocationDialog : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    MakeLibrary();
    StartManager();
    core::Conn().Execute("UPDATE album SET pathFile = '/media/singer/OLD/Songs/Pop' WHERE id = '0001'");
    core::Conn().Execute("UPDATE album SET pathFile = 'C:\\Songs\\Rock' WHERE id = '0002'");
    core::Conn().Execute("UPDATE album SET pathFile = '/srv/k/Pop', groupSong = 'อาร์เอส' WHERE id = '0003'");
    // The old disk is mounted at /media/singer/OLD; everything else lies on "/".
    platform::MountTable::Inject(QStringList{"/", "/media/singer/OLD"});
    dialog = new manager::frmAlbumChangDrive;
  }
  void TearDown() override {
    delete dialog;
    platform::MountTable::Inject(std::nullopt);
    ManagerTest::TearDown();
  }
  QString Folder(const char* id) {
    return core::Conn().Scalar("SELECT pathFile FROM album WHERE id = ?1", {QString::fromLatin1(id)}).toString();
  }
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
  dialog->cboGroupSong->setCurrentIndex(2);
  dialog->cboGroupSong_Click();
  EXPECT_EQ(Items(dialog->cboTypeSong), (QStringList{"ทั้งหมด", "Rock", "ลูกทุ่ง"}));
  dialog->cboTypeSong->setCurrentIndex(1);
  dialog->cmdFind_Click();
  EXPECT_EQ(Column(*dialog->grdFind, 1), QStringList{"0002"});
  dialog->cboGroupSong->setCurrentIndex(0);
  dialog->cboTypeSong->setEditText(QString());
  dialog->cmdFind_Click();
  EXPECT_EQ(Column(*dialog->grdFind, 1), (QStringList{"0001", "0002", "0003"}));
  EXPECT_EQ(dialog->grdFind->CellText(1, 3), "C:\\Songs\\Rock");
}

TEST_F(AlbumRelocationDialog, StartRewritesTickedFoldersOnceAndNamesAlbumsThatAreGone) {
  QTemporaryDir target;
  const QString chosen = target.path() + "/";
  dialog->cmdFind_Click();
  // No folder yet: asked for one, and the run does not start in this press.
  platform::ui::Script::Answer("OK");
  platform::ui::Script::Answer(target.path());
  dialog->grdFind->SetCellCheck(0, 1);
  dialog->cmdSart_Click();
  EXPECT_EQ(AskedPrompts().value(0), QStringLiteral("กรุณาเลือกไดว์"));
  EXPECT_EQ(dialog->txtPathFile->text(), chosen);
  EXPECT_EQ(Folder("0001"), "/media/singer/OLD/Songs/Pop");

  for (int row = 0; row < 3; ++row) dialog->grdFind->SetCellCheck(row, 1);
  core::Conn().Execute("DELETE FROM album WHERE id = '0003'");  // gone since Find
  platform::ui::Script::Reset();
  dialog->cmdSart_Click();
  EXPECT_EQ(Folder("0001"), chosen + "Songs/Pop");
  EXPECT_EQ(Folder("0002"), chosen + "Songs/Rock");
  EXPECT_EQ(dialog->grdFind->CellText(0, 3), chosen + "Songs/Pop");
  EXPECT_EQ(dialog->grdFind->CellText(2, 3), "/srv/k/Pop");  // not written, shown as stored
  EXPECT_EQ(dialog->grdFind->CellCheck(0), 0);
  EXPECT_EQ(dialog->grdFind->CellCheck(2), 1);
  QStringList asked = AskedPrompts();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_TRUE(asked[0].contains("0003")) << asked[0].toStdString();
  EXPECT_EQ(asked[1], QStringLiteral("การเปลี่ยนไดว์เสร็จสมบูรณ์"));

  // A second press never applies the rule twice to a moved album.
  platform::ui::Script::Reset();
  dialog->cmdSart_Click();
  EXPECT_EQ(Folder("0001"), chosen + "Songs/Pop");
  asked = AskedPrompts();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked[0].contains("0003"));

  platform::ui::Script::Reset();
  dialog->grdFind->SetCellCheck(2, 0);
  dialog->cmdSart_Click();
  EXPECT_EQ(AskedPrompts(), QStringList{QStringLiteral("กรุณาเลือกรายการ")});
}

TEST_F(AlbumRelocationDialog, SelectAllTicksEveryRowAndCancelInTheChooserChangesNothing) {
  dialog->cmdFind_Click();
  dialog->Check2->setChecked(true);
  dialog->Check2_Click();
  EXPECT_EQ(dialog->Check2->text(), QStringLiteral("ยกเลิกทั้งหมด"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(dialog->grdFind->CellCheck(row), 1);
  dialog->Check2->setChecked(false);
  dialog->Check2_Click();
  EXPECT_EQ(dialog->Check2->text(), QStringLiteral("เลือกทั้งหมด"));
  EXPECT_EQ(dialog->grdFind->CellCheck(1), 0);

  platform::ui::Script::Answer("cancel");
  dialog->cmdpathFile_Click();
  EXPECT_TRUE(dialog->txtPathFile->text().isEmpty());
  // A folder that no longer exists gives an empty folder text.
  platform::ui::Script::Answer("/nonexistent/folder");
  dialog->cmdpathFile_Click();
  EXPECT_TRUE(dialog->txtPathFile->text().isEmpty());
}

TEST_F(AlbumRelocationDialog, MainWindowReloadsItsAlbumsAfterTheDialogCloses) {
  auto* main = manager::frmEditList::IfLoaded();
  ASSERT_NE(main, nullptr);
  media->commands.clear();
  main->PanelCommand("M2(4)")->click();
  EXPECT_EQ(media->commands.value(0), "close KOVELTA");
  manager::frmAlbumChangDrive* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<manager::frmAlbumChangDrive*>(w); d && d->isVisible() && d != dialog) shown = d;
  ASSERT_NE(shown, nullptr);
  core::Conn().Execute("UPDATE album SET pathFile = '/new/place' WHERE id = '0002'");
  shown->cmdCancle_Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList folders = Column(*main->grdFind, 3);
  EXPECT_TRUE(folders.contains("/new/place")) << folders.join('|').toStdString();
}

}  // namespace
}  // namespace tunora::test
