// Ctrl+A in every box of the manager that completes what is typed from its
// list (album dialog, report dialog, import window, song edit), after a
// letter typed, a Backspace or a Delete: the whole text stays selected
// whichever key the hand lets go first, so Backspace clears it, or the text
// typed next replaces it, and the new text stands alone.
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

// Thai letters as a Thai keyboard types them, one key each.
void TypeThai(QComboBox* box, const QString& text) {
  for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
}

TEST_F(ComboCommandKeys, CtrlAAfterAnyEditSelectsTheWholeTextForTheNextTyping) {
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
  // What the hand did before Ctrl+A: typed a letter at the end (the box
  // completed), Backspace at the end, Delete at the start; and whether the
  // whole text is cleared with Backspace or typed over.
  const struct {
    const char* name;
    std::function<void(QComboBox*)> before;
    bool clearFirst;
  } edits[] = {
      {"a letter typed", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_K); }, true},
      {"Backspace", [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Backspace); }, false},
      {"Delete at the start",
       [](QComboBox* box) {
         QTest::keyClick(box, Qt::Key_Home);
         QTest::keyClick(box, Qt::Key_Delete);
       },
       false},
  };
  const QString typed = QStringLiteral("ทดสอบดี");
  for (const Window& window : windows) {
    SCOPED_TRACE(window.name);
    const QList<QComboBox*> boxes = window.open();
    ASSERT_FALSE(boxes.isEmpty());
    for (QComboBox* box : boxes)
      for (const auto& edit : edits)
        for (bool ctrlUpFirst : {false, true}) {
          SCOPED_TRACE(box->objectName().toStdString() + ", " + edit.name +
                       (ctrlUpFirst ? ", Ctrl up first" : ", Ctrl up last"));
          box->setFocus();
          box->setEditText(QStringLiteral("คืนนี้เมืองเพชร"));
          QTest::keyClick(box, Qt::Key_End);
          edit.before(box);
          CtrlA(box, ctrlUpFirst);
          EXPECT_FALSE(box->currentText().isEmpty());
          EXPECT_EQ(box->lineEdit()->selectedText(), box->currentText());
          if (edit.clearFirst) {
            QTest::keyClick(box, Qt::Key_Backspace);
            EXPECT_EQ(box->currentText(), QString());
          }
          TypeThai(box, typed);
          EXPECT_EQ(box->currentText(), typed);
        }
    window.close();
  }
  EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();
}

}  // namespace
}  // namespace tunora::test
