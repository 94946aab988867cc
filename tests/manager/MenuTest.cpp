// The group buttons with their captions and panels, the panel commands that
// open other screens, minimise and exit.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "ManagerFixture.h"
#include "core/Conn.h"
#include "manager/library/frmEditList.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/PictureButton.h"
#include "settings/frmSettingSound.h"

namespace tunora::test {
namespace {

using ManagerMenu = ManagerTest;

void Hover(QWidget* widget) {
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(widget, &enter);
}

void MoveOverBackground(QWidget* window) {
  QMouseEvent move(QEvent::MouseMove, QPointF(700, 60), window->mapToGlobal(QPointF(700, 60)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window, &move);
}

TEST_F(ManagerMenu, HoverShowsTheGroupCaptionAndTheBackgroundTheRememberedOne) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  const char* captions[] = {"จัดการข้อมูลรายการเพลง", "จัดการรายการอัลบั้มเพลง", "เครื่องมืออรรถประโยชน์",
                            "พิมพ์เมนูและข้อมูลเพลง", "ตั้งค่าการทำงานของระบบ", "ตั้งค่าระบบคาราโอเกะ"};
  for (int i = 0; i < 6; ++i) {
    Hover(w->Mmenu[i]);
    EXPECT_EQ(w->lblMmenu->text(), QString::fromUtf8(captions[i])) << i;
  }
  // Before any click by the user the background brings back "รายการเพลง".
  MoveOverBackground(w);
  EXPECT_EQ(w->lblMmenu->text(), "รายการเพลง");

  // A click remembers the hovered caption; hovering another group and moving
  // back to the background restores the remembered one, not the hovered one.
  Hover(w->Mmenu[2]);
  QTest::mouseClick(w->Mmenu[2], Qt::LeftButton);
  EXPECT_EQ(w->RememberedCaption(), "เครื่องมืออรรถประโยชน์");
  Hover(w->Mmenu[5]);
  EXPECT_EQ(w->lblMmenu->text(), "ตั้งค่าระบบคาราโอเกะ");
  MoveOverBackground(w);
  EXPECT_EQ(w->lblMmenu->text(), "เครื่องมืออรรถประโยชน์");
}

// The pointer moved over a group button the way the window system moves it:
// the moves reach the button and whatever it passes them on to.
TEST_F(ManagerMenu, ThePointerOverAGroupButtonKeepsItsCaptionAndAClickRemembersIt) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QWidget* button = w->Mmenu[2];
  const QPoint middle = button->rect().center();
  QTest::mouseMove(button, middle - QPoint(3, 0));
  QTest::mouseMove(button, middle);
  EXPECT_EQ(w->lblMmenu->text(), "เครื่องมืออรรถประโยชน์");
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, middle);
  QTest::mouseMove(button, middle + QPoint(2, 1));
  EXPECT_EQ(w->RememberedCaption(), "เครื่องมืออรรถประโยชน์");
  EXPECT_EQ(w->lblMmenu->text(), "เครื่องมืออรรถประโยชน์");
  EXPECT_TRUE(w->PicM[2]->isVisible());
  // Out over the background: the caption of the group clicked stays.
  QTest::mouseMove(w, QPoint(700, 580));
  EXPECT_EQ(w->lblMmenu->text(), "เครื่องมืออรรถประโยชน์");
  QTest::mouseMove(w->Mmenu[4], w->Mmenu[4]->rect().center());
  EXPECT_EQ(w->lblMmenu->text(), "ตั้งค่าการทำงานของระบบ");
  QTest::mouseMove(w, QPoint(700, 580));
  EXPECT_EQ(w->lblMmenu->text(), "เครื่องมืออรรถประโยชน์");
}

// Presses the left button at a point of a widget and moves the pointer by an
// offset with the button held; returns how far the window moved.
QPoint Drag(QWidget* window, QWidget* widget, const QPoint& at, const QPoint& by) {
  const QPoint start = window->pos();
  const QPoint global = widget->mapToGlobal(at);
  QCursor::setPos(global);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(global + by), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + by), QPointF(global + by), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  return window->pos() - start;
}

TEST_F(ManagerMenu, TheBackgroundAndThePanelsDragTheWindow) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  const QPoint background(700, 580);
  ASSERT_EQ(w->childAt(background), nullptr);
  EXPECT_EQ(Drag(w, w, background, QPoint(40, 25)), QPoint(40, 25));
  const QPoint emptyPanelSpot(w->PicM[0]->width() - 10, 10);
  ASSERT_EQ(w->PicM[0]->childAt(emptyPanelSpot), nullptr);
  EXPECT_EQ(Drag(w, w->PicM[0], emptyPanelSpot, QPoint(-15, 10)), QPoint(-15, 10));
}

TEST_F(ManagerMenu, TheReportsPanelAloneDoesNotDragTheWindow) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  for (int group = 0; group < manager::frmEditList::kGroups; ++group) {
    QTest::mouseClick(w->Mmenu[group], Qt::LeftButton);
    QWidget* panel = w->PicM[group];
    const QPoint emptySpot(panel->width() - 10, 10);
    ASSERT_EQ(panel->childAt(emptySpot), nullptr) << group;
    const QPoint moved = Drag(w, panel, emptySpot, QPoint(12, 8));
    EXPECT_EQ(moved, group == 3 ? QPoint(0, 0) : QPoint(12, 8)) << group;
  }
}

TEST_F(ManagerMenu, PanelsStayOpenUnderTheLastOneShown) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->PicM[0]->isVisible());
  EXPECT_FALSE(w->PicM[1]->isVisible());
  QTest::mouseClick(w->Mmenu[1], Qt::LeftButton);
  QTest::mouseClick(w->Mmenu[5], Qt::LeftButton);
  for (int i : {0, 1, 5}) {
    EXPECT_TRUE(w->PicM[i]->isVisible()) << i;
    EXPECT_EQ(w->PicM[i]->pos(), QPoint(282, 9)) << i;
  }
  EXPECT_FALSE(w->PicM[2]->isVisible());
  // The one shown last lies on top: it is what the user sees at the panel's spot.
  EXPECT_EQ(w->childAt(QPoint(282, 9) + QPoint(w->PicM[5]->width() - 5, 5)), w->PicM[5]);
  // Only commands that lead somewhere are offered.
  EXPECT_NE(w->PanelCommand("M2(3)"), nullptr);
  EXPECT_NE(w->PanelCommand("M3(3)"), nullptr);
  EXPECT_NE(w->PanelCommand("M6(2)"), nullptr);
  EXPECT_NE(w->PanelCommand("M3(1)"), nullptr);
  EXPECT_NE(w->PanelCommand("M3(2)"), nullptr);
  EXPECT_NE(w->PanelCommand("M5(1)"), nullptr);
  EXPECT_TRUE(w->PanelCommand("M6(2)")->isVisible());
  for (int i = 0; i < manager::frmEditList::kGroups; ++i) EXPECT_TRUE(w->Mmenu[i]->isVisible()) << i;
}

TEST_F(ManagerMenu, SoundSettingsCommandStopsThePreviewThenOpensTheDialogModally) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  media->commands.clear();
  QStringList commandsWhenShown;
  struct ShowSpy : QObject {
    QStringList* seen;
    platform::mci::RecordingBackend* media;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && qobject_cast<settings::frmSettingSound*>(o)) *seen = media->commands;
      return false;
    }
  } spy;
  spy.seen = &commandsWhenShown;
  spy.media = media;
  qApp->installEventFilter(&spy);
  QTest::mouseClick(w->Mmenu[5], Qt::LeftButton);
  w->PanelCommand("M6(2)")->click();
  qApp->removeEventFilter(&spy);

  settings::frmSettingSound* dialog = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<settings::frmSettingSound*>(top); d && d->isVisible()) dialog = d;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(commandsWhenShown, QStringList{"close KOVELTA"});
  dialog->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ManagerMenu, MinimiseKeepsThePreviewAndExitEndsTheManager) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  media->commands.clear();
  QTest::mouseClick(w->ctButton1, Qt::LeftButton);
  EXPECT_TRUE(w->isMinimized());
  EXPECT_TRUE(media->commands.isEmpty());

  QSignalSpy ended(w, &manager::frmEditList::Ended);
  QTest::mouseClick(w->MExit, Qt::LeftButton);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(media->commands, QStringList{"close KOVELTA"});
  EXPECT_EQ(manager::frmEditList::IfLoaded(), nullptr);
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ManagerMenu, ClosingTheWindowAnyOtherWayEndsTheManagerToo) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  QSignalSpy ended(w, &manager::frmEditList::Ended);
  w->close();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(manager::frmEditList::IfLoaded(), nullptr);
}

// A picture of the window with its Thai rows, saved when
// TUNORA_SCREENSHOT_DIR names a folder (run under Xvfb to see the real thing).
TEST_F(ManagerMenu, ShowsThaiRowsLegibly) {
  MakeLibrary();
  auto* w = StartManager();
  ASSERT_NE(w, nullptr);
  QTest::mouseClick(w->Mmenu[1], Qt::LeftButton);
  QApplication::processEvents();
  const QImage shot = w->grab().toImage();
  EXPECT_EQ(shot.size(), w->size());
  // The Thai title of the album list's third row (not selected) is drawn: its cell holds
  // dark text pixels on the list's light background.
  const QRect cell = w->grdFind->visualRect(w->grdFind->model()->index(2, 1));
  const QImage list = w->grdFind->viewport()->grab(cell).toImage();
  int dark = 0;
  for (int y = 0; y < list.height(); ++y)
    for (int x = 0; x < list.width(); ++x) dark += qGray(list.pixel(x, y)) < 100;
  EXPECT_GT(dark, 20);
  const QString dir = qEnvironmentVariable("TUNORA_SCREENSHOT_DIR");
  if (!dir.isEmpty()) shot.save(QDir(dir).filePath("manager-main-window.png"));
}

}  // namespace
}  // namespace tunora::test
