/*
 * Drives cpvProgressBar directly: its defaults, the range checks that raise error 380, the events
 * it raises, its captions, the picture it draws, mouse steps and drags, its fixed size and its
 * saved properties. EventLog records the bar's signals in order, ErrorOf turns a thrown BasicError
 * into its number, and Mouse sends a synthetic mouse event to the bar.
 */
#include <QMouseEvent>
#include <QApplication>
#include <gtest/gtest.h>

#include "core/cpvProgressBar.h"
#include "platform/basic/BasicError.h"

using core::cpvProgressBar;

namespace {

// The events a bar raises, in order.
struct EventLog {
  explicit EventLog(cpvProgressBar& bar) {
    QObject::connect(&bar, &cpvProgressBar::ValueChanged, [this] { events << "ValueChanged"; });
    QObject::connect(&bar, &cpvProgressBar::ArrivedLast, [this] { events << "ArrivedLast"; });
    QObject::connect(&bar, &cpvProgressBar::ArrivedFirst, [this] { events << "ArrivedFirst"; });
  }
  QStringList events;
};

// Gives the number of the BasicError that write throws, or 0 when it throws nothing.
long ErrorOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const platform::BasicError& e) {
    return e.number();
  }
  return 0;
}

// On a release the buttons held are NoButton, as after a real release; otherwise the pressed
// button is also held.
void Mouse(cpvProgressBar& bar, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  QMouseEvent e(type, at, bar.mapToGlobal(at), button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                Qt::NoModifier);
  QApplication::sendEvent(&bar, &e);
}

QPixmap Solid(QSize size, QColor colour) {
  QPixmap p(size);
  p.fill(colour);
  return p;
}

TEST(cpvProgressBar, NewControlAndRangeChecks) {
  cpvProgressBar bar;
  EventLog log(bar);
  EXPECT_EQ(bar.size(), QSize(180, 19));
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Value(), 0);

  // Reaching Max raises ValueChanged first and then ArrivedLast.
  bar.SetValue(100);
  EXPECT_EQ(log.events, (QStringList{"ValueChanged", "ArrivedLast"}));
  bar.SetValue(100);
  EXPECT_EQ(log.events.size(), 2);  // the reported value again: nothing

  // Each out-of-range write raises 380 and leaves Value, Max and Min as they were.
  EXPECT_EQ(ErrorOf([&] { bar.SetValue(101); }), 380);
  EXPECT_EQ(ErrorOf([&] { bar.SetMax(0); }), 380);
  EXPECT_EQ(ErrorOf([&] { bar.SetMin(100); }), 380);
  EXPECT_EQ(bar.Value(), 100);
  EXPECT_EQ(bar.Max(), 100);
  EXPECT_EQ(bar.Min(), 0);

  log.events.clear();
  bar.SetMin(20);  // moves Value to the new minimum
  EXPECT_EQ(bar.Value(), 20);
  EXPECT_EQ(log.events, (QStringList{"ValueChanged", "ArrivedFirst"}));
}

TEST(cpvProgressBar, CaptionsByFormat) {
  cpvProgressBar bar;
  bar.SetMax(150);
  bar.SetMin(50);
  bar.SetValue(100);
  bar.SetCaptionCustom(QStringLiteral("กำลังโหลด"));
  // With Min 50, Max 150 and Value 100, formats 1 to 4 show the value itself and formats 5 to 7
  // show its share of the range: (100 - 50) / (150 - 50) = 50%. 99 shows the custom caption, and
  // unknown formats show nothing.
  const std::pair<int, const char*> cases[] = {{0, ""},       {1, "100"},       {2, "100%"},   {3, "100.0%"},
                                               {4, "100.00%"}, {5, "50%"},        {6, "50.0%"}, {7, "50.00%"},
                                               {99, "กำลังโหลด"}, {42, ""}};
  for (const auto& [format, caption] : cases) {
    bar.SetCaptionFormat(format);
    EXPECT_EQ(bar.CaptionText(), QString::fromUtf8(caption)) << format;
  }
}

TEST(cpvProgressBar, FaceFillsFromLeftOrBottom) {
  cpvProgressBar bar;
  bar.SetBarPicture(Solid(QSize(180, 19), Qt::red));
  auto red = [&](int x, int y) { return bar.Face().pixelColor(x, y) == QColor(Qt::red); };
  EXPECT_FALSE(red(0, 10));  // Value = Min: empty
  bar.SetValue(50);
  // Value 50 of 0 to 100 fills half the 180 pixel width, so columns 0 to 89 are red and column 91
  // is not.
  EXPECT_TRUE(red(89, 10));
  EXPECT_FALSE(red(91, 10));
  bar.SetValue(100);
  EXPECT_TRUE(red(179, 18));  // Value = Max: full

  bar.SetOrientation(1);
  bar.SetValue(50);  // from the bottom: lower half (19 * 0.5 = 9.5, rounds to 10 from the top)
  EXPECT_TRUE(red(5, 18));
  EXPECT_TRUE(red(5, 10));
  EXPECT_FALSE(red(5, 9));
}

TEST(cpvProgressBar, MouseDragsAndSteps) {
  cpvProgressBar bar;
  // A right press steps Value by 1 toward the pointer's value: x = 150 maps to about 83, so 0
  // becomes 1 and then 2.
  Mouse(bar, QEvent::MouseButtonPress, Qt::RightButton, QPoint(150, 5));
  EXPECT_EQ(bar.Value(), 1);
  Mouse(bar, QEvent::MouseButtonPress, Qt::RightButton, QPoint(150, 5));
  EXPECT_EQ(bar.Value(), 2);
  Mouse(bar, QEvent::MouseButtonPress, Qt::RightButton, QPoint(180, 5));  // on the right edge: outside
  EXPECT_EQ(bar.Value(), 2);
  bar.SetValue(50);
  Mouse(bar, QEvent::MouseButtonPress, Qt::RightButton, QPoint(90, 5));  // pointer value 50: nothing
  EXPECT_EQ(bar.Value(), 50);

  // A left press sets Value from x at once: 45 / 180 * 100 = 25. Dragging past either end clamps
  // to Max or Min.
  Mouse(bar, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(45, 5));
  EXPECT_EQ(bar.Value(), 25);
  Mouse(bar, QEvent::MouseMove, Qt::LeftButton, QPoint(900, 5));
  EXPECT_EQ(bar.Value(), 100);
  Mouse(bar, QEvent::MouseMove, Qt::LeftButton, QPoint(-40, 5));
  EXPECT_EQ(bar.Value(), 0);
  Mouse(bar, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(0, 5));
  Mouse(bar, QEvent::MouseMove, Qt::NoButton, QPoint(120, 5));
  EXPECT_EQ(bar.Value(), 0);  // released: no drag
}

TEST(cpvProgressBar, KeepsTheSizeOfItsBackground) {
  cpvProgressBar bar;
  // The size follows the background picture, so without one it stays at 180 by 19 and any resize
  // is undone.
  bar.resize(300, 50);
  EXPECT_EQ(bar.size(), QSize(180, 19));
  bar.SetBarPictureBack(Solid(QSize(200, 30), Qt::gray));
  EXPECT_EQ(bar.size(), QSize(200, 30));
  bar.resize(10, 10);
  EXPECT_EQ(bar.size(), QSize(200, 30));
}

TEST(cpvProgressBar, SavedPropertiesRoundTripWithoutEvents) {
  cpvProgressBar saved;
  saved.SetValue(30);
  saved.SetCaptionFormat(5);
  saved.SetFontColor(Qt::blue);
  const cpvProgressBar::PropertyBag bag = saved.WriteProperties();
  QStringList keys;
  for (const auto& entry : bag) keys << entry.first;
  // The keys come out in this order, with MousePointer last.
  EXPECT_EQ(keys, (QStringList{"BarPicture", "BarPictureBack", "CaptionCustom", "CaptionFormat", "Enabled", "Font",
                               "FontColor", "Max", "Min", "MouseIcon", "Orientation", "Value", "MousePointer"}));

  cpvProgressBar loaded;
  EventLog log(loaded);
  // Reading properties raises no events, so the last reported value stays at Min.
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.Value(), 30);
  EXPECT_EQ(loaded.CaptionFormat(), 5);
  EXPECT_EQ(loaded.FontColor(), QColor(Qt::blue));
  EXPECT_TRUE(log.events.isEmpty());
  loaded.SetValue(30);  // the last reported value starts at Min
  EXPECT_EQ(log.events, QStringList{"ValueChanged"});

  cpvProgressBar defaults;
  // An empty bag leaves every default in place.
  defaults.ReadProperties({});
  EXPECT_EQ(defaults.Max(), 100);
  EXPECT_TRUE(defaults.Enabled());
}

}  // namespace
