// The upgrade window: its captions and look, the file pickers, and the run
// wired to lblT and the focus.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "core/Flavour.h"
#include "platform/app/ProgramFolder.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "support/TempHome.h"
#include "upgrade/Form1.h"
#include "upgrade/Main.h"
#include "upgrade/Texts.h"
#include "upgrade/modODBC.h"

namespace upgrade {
namespace {

using platform::ui::Script;

// Each test runs as the Manager flavour, with dialogs scripted and recorded, and with a home
// folder whose files home.file names; TearDown closes modODBC's shared connection and puts back
// the Player flavour so no later test inherits them.
class UpgradeForm1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetFlavour(core::Flavour::Manager);
    Script::Enable();
    // Reset clears the answers and questions a previous test left, so Asked() counts only this
    // test's dialogs.
    Script::Reset();
  }
  void TearDown() override {
    modODBC::Conn().Close();
    core::SetFlavour(core::Flavour::Player);
  }
  tunora::test::TempHome home;
};

TEST_F(UpgradeForm1Test, ShowsItsCaptionsAndDefaultTarget) {
  Form1 form;
  EXPECT_EQ(form.windowTitle(), "ถ่ายโอนข้อมูล Sorvane Tunora Player 1.006");
  EXPECT_EQ(form.size(), QSize(469, 248));
  EXPECT_EQ(form.Label1->text(), "โปรแกรมถ่ายโอนฐานข้อมูล สำหรับโปรแกรมทูโนรา 1.006");
  EXPECT_EQ(form.Frame1->title(), "กรุณาเลือกไฟล์ฐานข้อมูลเวอร์ชั่นเก่า (ต้นทาง )");
  EXPECT_EQ(form.Frame2->title(), "กรุณาเลือกไฟล์ฐานข้อมูลเวอร์ชั่นใหม่ ( ปลายทาง )");
  EXPECT_EQ(form.Command1->text(), "เรียกดู");
  EXPECT_EQ(form.cmdT->text(), "เริ่มถ่ายโอน");
  EXPECT_EQ(form.cmdCancel->text(), "ปิด");
  EXPECT_EQ(form.txtFileCur->text(), "");
  EXPECT_EQ(form.TxtFileDis->text(), platform::ProgramFolder() + "/karaoke.mdb");
  EXPECT_TRUE(form.txtFileCur->isReadOnly());
  EXPECT_TRUE(form.TxtFileDis->isReadOnly());
  EXPECT_EQ(form.lblT->text(), text::ContactLine);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

  // The heading is yellow on grey, as drawn.
  form.show();
  const QImage shot = form.grab().toImage();
  // The pixel two points inside the heading's top-left corner must be its grey background.
  EXPECT_EQ(QColor(shot.pixel(form.Label1->geometry().topLeft() + QPoint(2, 2))), QColor(128, 128, 128));
  // The picture is saved only when TUNORA_SHOT_DIR is set; otherwise nothing is written.
  if (qEnvironmentVariableIsSet("TUNORA_SHOT_DIR"))
    shot.save(qEnvironmentVariable("TUNORA_SHOT_DIR") + "/upgrade-Form1.png");
}

TEST_F(UpgradeForm1Test, BrowseFillsItsBoxAndCancelChangesNothing) {
  Form1 form;
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString defaultTarget = form.TxtFileDis->text();

  // The queued answer is taken by the next Open dialog as the chosen file.
  Script::Answer(source);
  form.Command1->click();
  EXPECT_EQ(form.txtFileCur->text(), source);
  // Cancelling the target dialog after a source was chosen keeps the target.
  Script::Answer("cancel");
  // With "cancel" the box keeps the path it had, here the default target.
  form.Command2->click();
  EXPECT_EQ(form.TxtFileDis->text(), defaultTarget);
  Script::Answer("cancel");
  form.Command1->click();
  EXPECT_EQ(form.txtFileCur->text(), source);

  // Three Open dialogs were asked, one per click, each with the same filter prompt.
  const auto asked = Script::Asked();
  ASSERT_EQ(asked.size(), 3);
  for (const auto& q : asked) {
    EXPECT_EQ(q.kind, "Open");
    EXPECT_EQ(q.prompt, "karaoke.mdb|karaoke.mdb");
  }
}

TEST_F(UpgradeForm1Test, EmptySourceShowsBoxAndPutsFocusInSourceBox) {
  Form1 form;
  form.show();
  // Making the form the active window lets QApplication::focusWidget report focus moves inside it.
  QApplication::setActiveWindow(&form);
  form.cmdT->setFocus();
  form.cmdT->click();
  // The run stops at the message before any file dialog or confirmation.
  ASSERT_EQ(Script::Asked().size(), 1);
  EXPECT_EQ(Script::Asked()[0].prompt, text::NoPaths);
  EXPECT_EQ(QApplication::focusWidget(), form.txtFileCur);
}

TEST_F(UpgradeForm1Test, RunFromTheWindowEndsWithCompletionInStatusLine) {
  Form1 form;
  form.show();
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  test::MakeCurrentLibrary(form.TxtFileDis->text());
  Script::Answer(source);
  form.Command1->click();
  // "Yes" answers the confirmation that comes before the run.
  Script::Answer("Yes");
  form.cmdT->click();

  EXPECT_EQ(form.lblT->text(), "การถ่ายโอนฐานข้อมูลเสร็จสมบูรณ์");
  EXPECT_EQ(Script::Asked().last().prompt, "การถ่ายโอนฐานข้อมูลเสร็จสมบูรณ์");
  // The old library's four songs have no TimeStart and the current library's one song has '1500',
  // so 4 counts exactly the songs carried over.
  EXPECT_EQ(test::CountRows(form.TxtFileDis->text(), "song", "TimeStart IS NULL"), 4);
  EXPECT_TRUE(form.cmdT->isEnabled());
  // The boxes keep their paths for a next run.
  EXPECT_EQ(form.txtFileCur->text(), source);
  if (qEnvironmentVariableIsSet("TUNORA_SHOT_DIR"))
    form.grab().save(qEnvironmentVariable("TUNORA_SHOT_DIR") + "/upgrade-Form1-done.png");
}

TEST_F(UpgradeForm1Test, MainShowsTheWindowWithoutOwnerAndClosingItFreesIt) {
  // QPointer turns null once the form is deleted, which is how the end of the test sees it freed.
  QPointer<Form1> form = Main();
  ASSERT_FALSE(form.isNull());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->parentWidget(), nullptr);
  EXPECT_FALSE(form->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // The close box ends the program's only window.
  form->close();
  // Deletions queued with deleteLater run only when posted DeferredDelete events are delivered, so
  // they are delivered here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
}

TEST_F(UpgradeForm1Test, CloseButtonClosesTheWindow) {
  Form1 form;
  form.show();
  form.cmdCancel->click();
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace upgrade
