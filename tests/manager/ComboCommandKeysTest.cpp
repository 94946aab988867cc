// Ctrl+A in every box of the manager that completes what is typed from its
// list (album dialog, report dialog, import window, song edit): the whole
// text stays selected whichever key the hand lets go first, so Backspace
// clears it and the text typed next stands alone.
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "ManagerFixture.h"
#include "core/Forms.h"
#include "manager/library/frmAlbum.h"
#include "manager/library/frmEditList.h"
#include "manager/library/frmRPTMusic.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "manager/transfer/frmAddFileSub.h"
#include "platform/widgets/ListGrid.h"

namespace tunora::test {
namespace {

using manager::frmEditList;

class ComboCommandKeys : public ManagerTest {
 protected:
  void TearDown() override {
    if (auto* window = manager::transfer::frmAddFileAuto::IfLoaded()) delete window;
    core::Forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ManagerTest::TearDown();
  }
};

// Ctrl+A as a hand gives it: Ctrl down, A down, then both let go, Ctrl last
// or Ctrl first (as xdotool's "ctrl+a" does). Keys go where the keyboard
// sends them: to the box, which holds the focus for its line.
void CtrlA(QComboBox* box, bool ctrlUpFirst) {
  QTest::keyPress(box, Qt::Key_A, Qt::ControlModifier);
  if (ctrlUpFirst) {
    QTest::keyRelease(box, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(box, Qt::Key_A, Qt::NoModifier);
  } else {
    QTest::keyRelease(box, Qt::Key_A, Qt::ControlModifier);  // A up, then Ctrl
  }
}

TEST_F(ComboCommandKeys, CtrlAThenBackspaceClearsEveryCompletingBox) {
  MakeLibrary();
  frmEditList* w = StartManager();
  ASSERT_NE(w, nullptr);
  struct Window {
    const char* name;
    std::function<QList<QComboBox*>()> open;
    std::function<void()> close;
  };
  manager::frmAlbum* album = nullptr;
  manager::frmRPTMusic* report = nullptr;
  manager::transfer::frmAddFileAuto* import = nullptr;
  manager::frmAddFileSub* song = nullptr;
  const Window windows[] = {
      {"album dialog",
       [&]() -> QList<QComboBox*> {
         w->grdFind->SetSelectedRow(0);
         w->grdFind_DblClick();
         album = core::Forms::IfLoaded<manager::frmAlbum>();
         if (!album) return {};
         return {album->txtNameAlbum, album->cboTypeSong, album->cboGroupSong};
       },
       [&] { album->cmdCancle->click(); }},
      {"report dialog",
       [&]() -> QList<QComboBox*> {
         w->PanelCommand(QStringLiteral("M4(0)"))->click();
         report = manager::frmRPTMusic::IfLoaded();
         if (!report) return {};
         return {report->cboGroupSong, report->cboTypeSong, report->txtNameAlbum};
       },
       [&] { report->cmdCancle->click(); }},
      {"import window",
       [&]() -> QList<QComboBox*> {
         import = manager::transfer::frmAddFileAuto::Load();
         if (!import) return {};
         return {import->txtNameAlbum, import->cboTypeSong, import->cboGroupSong};
       },
       [&] { delete import; }},
      {"song edit",
       [&]() -> QList<QComboBox*> {
         w->ShowEdit(0);
         song = core::Forms::IfLoaded<manager::frmAddFileSub>();
         if (!song) return {};
         return {song->cboname, song->cbonamesong};
       },
       [&] { song->cmdCancle->click(); }},
  };
  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    const QList<QComboBox*> boxes = window.open();
    ASSERT_FALSE(boxes.isEmpty());
    for (QComboBox* box : boxes)
      for (bool ctrlUpFirst : {false, true}) {
        SCOPED_TRACE(box->objectName().toStdString() + (ctrlUpFirst ? ", Ctrl up first" : ", Ctrl up last"));
        box->setFocus();
        box->setEditText(QStringLiteral("เพลงเดิม"));
        // A letter typed at the end first: the box has completed once.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_K);
        CtrlA(box, ctrlUpFirst);
        EXPECT_EQ(box->lineEdit()->selectedText(), box->currentText());
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->currentText(), QString());
        QTest::keyClicks(box, "zq 9");
        EXPECT_EQ(box->currentText(), QStringLiteral("zq 9"));
      }
    window.close();
  }
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

}  // namespace
}  // namespace tunora::test
