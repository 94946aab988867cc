/*
 * Tests three widgets by driving them directly, without a shown window. PictureButton must paint
 * the picture for its state: at rest, hovered or pressed, read back from the centre pixel of a
 * grab. Slider must report value changes, mouse press and release, and whether it is dragging.
 * ScrollingBanner is stepped by hand to count the steps to EndSequence, then left to its own
 * timer.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/widgets/PictureButton.h"
#include "platform/widgets/ScrollingBanner.h"
#include "platform/widgets/Slider.h"

using namespace platform::widgets;

namespace {

QPixmap Solid(QColor colour) {
  QPixmap p(30, 20);
  p.fill(colour);
  return p;
}

// The pictures are solid colours, so the centre pixel of a grab shows which picture was painted.
QColor Centre(QWidget& w) { return w.grab().toImage().pixelColor(w.width() / 2, w.height() / 2); }

TEST(PictureButton, ShowsThePictureOfItsStateAndClicks) {
  PictureButton button;
  button.SetPictures(Solid(Qt::gray), Solid(Qt::darkBlue), Solid(Qt::yellow));
  button.resize(button.sizeHint());
  // The size hint comes from the pictures, 30 by 20.
  EXPECT_EQ(button.size(), QSize(30, 20));
  EXPECT_EQ(Centre(button), QColor(Qt::gray));

  // Entering shows the third picture; being pressed overrides hover with the second.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&button, &enter);
  EXPECT_EQ(Centre(button), QColor(Qt::yellow));
  button.setDown(true);
  EXPECT_EQ(Centre(button), QColor(Qt::darkBlue));
  button.setDown(false);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&button, &leave);
  EXPECT_EQ(Centre(button), QColor(Qt::gray));

  QSignalSpy clicks(&button, &QAbstractButton::clicked);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks.size(), 1);

  PictureButton onlyNormal;  // missing pictures fall back to the one at rest
  onlyNormal.SetPictures(Solid(Qt::green));
  onlyNormal.resize(30, 20);
  onlyNormal.setDown(true);
  EXPECT_EQ(Centre(onlyNormal), QColor(Qt::green));
}

TEST(Slider, ReportsChangesAndTheMouse) {
  Slider slider(Qt::Horizontal);
  slider.setRange(0, 100);
  slider.resize(200, 20);
  QSignalSpy changes(&slider, &Slider::SlideChange);
  QSignalSpy downs(&slider, &Slider::MouseDown);
  QSignalSpy ups(&slider, &Slider::MouseUp);
  slider.setValue(10);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes.at(0).at(0).toInt(), 10);

  // A press at x=190 of a 200-pixel groove sets the value near that point at once, not by page
  // steps.
  QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
  EXPECT_TRUE(slider.Dragging());
  EXPECT_GT(slider.value(), 80);  // jumps to where the groove was pressed
  QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(190, 10));
  EXPECT_FALSE(slider.Dragging());
  EXPECT_EQ(downs.size(), 1);
  EXPECT_EQ(ups.size(), 1);
}

TEST(ScrollingBanner, PassesEndAndRestartByAlternate) {
  ScrollingBanner banner;
  banner.resize(100, 20);
  banner.SetSpeed(10, 30);
  banner.SetText(QStringLiteral("ใจกลางความเหงา"));
  EXPECT_EQ(banner.TextLeft(), 100);  // from the right edge
  QSignalSpy ends(&banner, &ScrollingBanner::EndSequence);
  const int textWidth = banner.fontMetrics().horizontalAdvance(banner.Text());
  int steps = 0;
  while (ends.isEmpty() && steps < 1000) {
    banner.Step();
    ++steps;
  }
  ASSERT_EQ(ends.size(), 1);
  // Each Step moves the text 10 pixels left from 100; the pass ends one step after the text has
  // fully left the left edge. For a 90-pixel text that is (100 + 90) / 10 + 1 = 20 steps, after
  // which the text is back at the right edge.
  EXPECT_EQ(steps, (100 + textWidth) / 10 + 1);
  EXPECT_EQ(banner.TextLeft(), 100);
  // The alternate setting takes effect at the next restart, so stepping continues until a second
  // pass has ended.
  banner.SetAlternate(1);
  while (ends.size() < 2) banner.Step();
  EXPECT_EQ(banner.TextLeft(), 0);  // next pass from the left edge

  banner.Start();
  EXPECT_TRUE(banner.Scrolling());
  const int before = banner.TextLeft();
  // qWait runs the event loop, so the banner's timer can fire and move the text.
  QTest::qWait(100);
  EXPECT_LT(banner.TextLeft(), before);  // the timer moves it
  banner.Stop();
  EXPECT_FALSE(banner.Scrolling());
}

}  // namespace
