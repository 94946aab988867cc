// The windows nothing opens, and the box a failed connection test picks.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "core/DatabaseLocation.h"
#include "core/Flavour.h"
#include "core/frmAbout.h"
#include "core/frmLoadData.h"
#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Ui.h"

namespace {
// Adds nothing to the data fixture; the tests only need its per-test setup.
class SmallWindows : public tunora::test::DataTest {};
}  // namespace

TEST_F(SmallWindows, AboutThanksInEachProgramsTitleAndClosesOnClick) {
  for (const auto flavour : {core::Flavour::Player, core::Flavour::Manager}) {
    core::SetFlavour(flavour);
    core::frmAbout about;
    // The text is split on '\r'; the label must show the same text with '\n' breaks.
    const QStringList lines = core::frmAbout::AboutText().split('\r');
    // At least 11 lines, so lines[5] and the last line are different lines.
    ASSERT_GE(lines.size(), 11);
    EXPECT_TRUE(lines[0].endsWith(core::ProgramTitle())) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "");
    EXPECT_TRUE(lines[5].startsWith("---"));
    EXPECT_TRUE(lines.last().startsWith("---"));
    EXPECT_EQ(about.lblShow->text(), core::frmAbout::AboutText().replace('\r', '\n'));
    // The window has no frame, so a click on its label is the way to close it.
    EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
    about.show();
    ASSERT_TRUE(about.isVisible());
    if (qEnvironmentVariableIsSet("TUNORA_SCREENSHOT_DIR"))
      about.grab().save(qEnvironmentVariable("TUNORA_SCREENSHOT_DIR") + "/frmAbout.png");
    QTest::mouseClick(about.lblShow, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
  }
}

// Dragging the label moves the window and its release is no click: the
// window stays. A click without a drag closes it.
TEST_F(SmallWindows, AboutDraggedByItsLabelStaysOpen) {
  core::frmAbout about;
  about.move(100, 100);
  about.show();
  // Gives the shown window time to settle before its position is read as the drag's starting
  // point.
  QTest::qWait(20);
  const QPoint start = about.pos();
  // Events go straight to the label, their positions mapped from global to label coordinates. held
  // is the button state during the event, which is NoButton on the release.
  auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons held) {
    QMouseEvent e(type, about.lblShow->mapFromGlobal(global), global, Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(about.lblShow, &e);
  };
  const QPoint grip = start + QPoint(30, 30);
  // The cursor is put at the grip point so the press and the real cursor agree.
  QCursor::setPos(grip);
  send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPoint(40, 25), Qt::LeftButton);
  send(QEvent::MouseMove, grip + QPoint(80, 50), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, grip + QPoint(80, 50), Qt::NoButton);
  EXPECT_TRUE(about.isVisible());
  // The window moves by the whole drag measured from the press point, (80, 50), not by the last
  // step alone.
  EXPECT_EQ(about.pos(), start + QPoint(80, 50));

  QTest::mouseClick(about.lblShow, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(SmallWindows, LoadingNoticeShowsThePlayerTitle) {
  core::frmLoadData notice;
  // The notice always carries the player's title text, whichever program is set.
  EXPECT_EQ(notice.Label3->text(), "Sorvane Tunora Player 1.011");
  EXPECT_EQ(notice.lblNotice->text(), QString::fromUtf8("ระบบกำลังโหลดรายการเพลง  กรุณารอสักครู่..."));
  EXPECT_EQ(notice.XPProgressBar->value(), 0);
  // No close button, so the user cannot dismiss the notice while loading runs.
  EXPECT_FALSE(notice.windowFlags() & Qt::WindowCloseButtonHint);
}

// FailureBox picks prompt, buttons and title from the error number and the failure kind. Corrupt,
// Io and Missing get fixed prompts with an exclamation and no title. NotDatabase, any other DbFail
// description and PermissionDenied show the description itself as a critical box, titled with the
// program title except for PermissionDenied.
TEST_F(SmallWindows, FailedConnectionTestPicksItsBox) {
  using platform::db::FailureDescription;
  using platform::db::FailureKind;
  using namespace platform::ui;
  const QString title = core::ProgramTitle();
  struct Case {
    long number;
    QString description;
    QString prompt;
    int buttons;
    QString boxTitle;
  };
  const Case cases[] = {
      {platform::err::DbFail, FailureDescription(FailureKind::Corrupt, "x"),
       QString::fromUtf8("ข้อมูลของท่านได้รับความเสียหาย ท่านต้องการเรียกคืนจากข้อมูลเก่าหรือไม่ "), vbExclamation, ""},
      {platform::err::DbFail, FailureDescription(FailureKind::Io, "x"), QString::fromUtf8("กรุณาตรวจสอบระบบ Network "),
       vbExclamation, ""},
      {platform::err::DbFail, FailureDescription(FailureKind::Missing, "x"),
       QString::fromUtf8("ไม่พบแฟ้มข้อมูล กรุณาตรวจสอบระบบเครือข่ายของท่านอีกครั้ง"), vbExclamation, ""},
      {platform::err::DbFail, FailureDescription(FailureKind::NotDatabase, "x.mdb is an Access/Jet database"),
       "Not a song database: x.mdb is an Access/Jet database", vbCritical, title},
      {platform::err::DbFail, "no such table: song", "no such table: song", vbCritical, title},
      {platform::err::PermissionDenied, "Permission denied", "Permission denied", vbCritical, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    const auto box = core::location::FailureBox(platform::BasicError(c.number, c.description));
    EXPECT_EQ(box.prompt, c.prompt);
    EXPECT_EQ(box.buttons, c.buttons);
    EXPECT_EQ(box.title, c.boxTitle);
  }
}
