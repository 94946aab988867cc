/*
 * A picture-based progress bar widget. Every setter ends in Refresh, which paints the background,
 * the filled part of the bar picture and a centred caption into the cached face_; paintEvent only
 * copies face_ to the screen. FitToBackground fixes the widget's size to its background and
 * repaints, and resizeEvent calls it again, so other resizes snap back. The mouse sets the value:
 * a left press jumps to the pointer and dragging follows it, and a right press steps one toward
 * it. WriteProperties and ReadProperties save and restore the state as name/value pairs.
 */
#include "core/cpvProgressBar.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"

namespace core {

namespace {

// The built-in background: grey at the ends, yellow in the middle, with the
// control's name across it.
QPixmap BuiltInBackground() {
  QPixmap image(180, 19);
  QPainter p(&image);
  QLinearGradient shade(0, 0, 180, 0);
  shade.setColorAt(0, QColor(160, 160, 160));
  shade.setColorAt(0.5, QColor(255, 230, 90));
  shade.setColorAt(1, QColor(160, 160, 160));
  p.fillRect(image.rect(), shade);
  QFont font = p.font();
  font.setPixelSize(10);
  p.setFont(font);
  p.setPen(QColor(90, 90, 90));
  p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("cpvProgressBar 1.0"));
  return image;
}

// Rounds to the nearest integer, halves to even.
int RoundEven(double value) { return int(platform::basic::CLng(value)); }

// Numbers 0 and 99 are handled by SetMousePointer before this. Any number not listed, 4 included,
// gives the arrow, and 5 and 15 give the same cursor.
QCursor CursorFor(int pointer) {
  switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    case 15: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

cpvProgressBar::cpvProgressBar(QWidget* parent)
    : QWidget(parent), background_(BuiltInBackground()), fontColour_(QApplication::palette().color(QPalette::ButtonText)) {
  FitToBackground();
}

void cpvProgressBar::SetCaptionCustom(const QString& text) {
  captionCustom_ = text;
  Refresh();
}

void cpvProgressBar::SetCaptionFormat(int format) {
  captionFormat_ = format;
  Refresh();
}

void cpvProgressBar::SetBarPicture(const QPixmap& picture) {
  bar_ = picture;
  FitToBackground();
}

void cpvProgressBar::SetBarPictureBack(const QPixmap& picture) {
  barBack_ = picture;
  FitToBackground();
}

void cpvProgressBar::SetFont(const QFont& f) {
  setFont(f);
  Refresh();
}

void cpvProgressBar::SetFontColor(const QColor& colour) {
  fontColour_ = colour;
  Refresh();
}

// Out of range raises before anything changes. Events fire only when the value differs from the
// last one reported, so setting the same value twice repaints but emits nothing the second time.
void cpvProgressBar::SetValue(int value) {
  if (value < min_ || value > max_) platform::Raise(platform::err::InvalidPropertyValue);
  value_ = value;
  Refresh();
  if (value == lastReported_) return;
  lastReported_ = value;
  emit ValueChanged();
  if (value == max_) emit ArrivedLast();
  if (value == min_) emit ArrivedFirst();
}

// value_ is not touched here. Only the bounds and range_ change.
void cpvProgressBar::SetMax(int value) {
  if (value <= min_) platform::Raise(platform::err::InvalidPropertyValue);
  max_ = value;
  range_ = max_ - min_;
  Refresh();
}

// Moving the minimum also moves the value to it, through SetValue, so the events fire if that
// differs from the last value reported.
void cpvProgressBar::SetMin(int value) {
  if (value >= max_) platform::Raise(platform::err::InvalidPropertyValue);
  min_ = value;
  range_ = max_ - min_;
  SetValue(value);
}

void cpvProgressBar::SetMousePointer(int pointer) {
  mousePointer_ = pointer;
  // 99 without an icon falls through to CursorFor, which gives the arrow. 0 clears the widget's
  // own cursor, so the parent's shows.
  if (pointer == 99 && !mouseIcon_.isNull()) {
    setCursor(QCursor(mouseIcon_));
  } else if (pointer == 0) {
    unsetCursor();
  } else {
    setCursor(CursorFor(pointer));
  }
}

void cpvProgressBar::SetMouseIcon(const QPixmap& icon) {
  mouseIcon_ = icon;
  // The icon is applied at once only while 99 is the chosen pointer; otherwise it waits for
  // SetMousePointer(99).
  if (mousePointer_ == 99) SetMousePointer(99);
}

QString cpvProgressBar::CaptionText() const {
  using platform::basic::Format;
  // The range is a double so the quotients below are not cut to integers. Formats 2 to 4 divide
  // the value itself by the range, and 5 to 7 divide its distance from min. With min 50, max 150
  // and value 100, format 2 works on 100/100 = 1 and format 5 on 50/100 = 0.5.
  const double range = range_;
  switch (captionFormat_) {
    case 1: return QString::number(value_);
    case 2: return Format(value_ / range, QStringLiteral("0%"));
    case 3: return Format(value_ / range, QStringLiteral("0.0%"));
    case 4: return Format(value_ / range, QStringLiteral("0.00%"));
    case 5: return Format((value_ - min_) / range, QStringLiteral("0%"));
    case 6: return Format((value_ - min_) / range, QStringLiteral("0.0%"));
    case 7: return Format((value_ - min_) / range, QStringLiteral("0.00%"));
    case 99: return captionCustom_;
    default: return {};
  }
}

void cpvProgressBar::Refresh() {
  const QSize size = this->size();
  // A widget with no area keeps its old face_.
  if (size.isEmpty()) return;
  face_ = QPixmap(size);
  face_.fill(Qt::transparent);
  QPainter p(&face_);
  p.drawPixmap(0, 0, background_);
  // Each step on its own: a step that cannot be drawn leaves the others.
  const double d = value_ - min_;
  if (!bar_.isNull() && range_ > 0) {
    QRect filled;
    if (orientation_ == 0) {
      // Horizontal bars fill from the left. With min 0, max 100, value 25 and width 180, the
      // filled width is 45 px.
      filled = QRect(0, 0, RoundEven(d / range_ * size.width()), size.height());
    } else if (orientation_ == 1) {
      // Vertical bars fill from the bottom. With height 19 and value 25 of 100, top =
      // RoundEven(14.25) = 14, giving 5 px. With any other orientation, filled stays empty and no
      // bar is drawn.
      const int top = RoundEven(size.height() - d / range_ * size.height());
      filled = QRect(0, top, size.width(), size.height() - top);
    }
    // The same rectangle is taken from the bar picture, so the bar is revealed in place rather
    // than stretched.
    if (filled.width() > 0 && filled.height() > 0) p.drawPixmap(filled, bar_, filled);
  }
  const QString caption = CaptionText();
  if (!caption.isEmpty()) {
    p.setFont(font());
    p.setPen(fontColour_);
    const QFontMetrics metrics(font());
    const int left = (size.width() - metrics.horizontalAdvance(caption)) / 2;
    const int top = (size.height() - metrics.height()) / 2;
    // The caption is centred by its advance and line height. top + ascent turns the box's top into
    // the text's baseline.
    p.drawText(left, top + metrics.ascent(), caption);
  }
  p.end();
  update();
}

void cpvProgressBar::FitToBackground() {
  if (!barBack_.isNull()) background_ = barBack_;
  // setFixedSize can deliver a resize event at once. The flag keeps that event from calling this
  // method again.
  fitting_ = true;
  setFixedSize(background_.size());
  fitting_ = false;
  Refresh();
}

void cpvProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, face_);
}

void cpvProgressBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!fitting_) FitToBackground();
}

int cpvProgressBar::PointerValue(int x, int y) const {
  double v = 0;
  if (orientation_ == 0) {
    // This is the inverse of Refresh's fill. With width 180, min 0 and max 100, x = 90 gives 50.
    // Vertically, the bottom edge is min.
    v = double(x) / width() * range_ + min_;
  } else if (orientation_ == 1) {
    v = double(height() - y) / height() * range_ + min_;
  } else {
    return 0;
  }
  return qBound(min_, RoundEven(v), max_);
}

void cpvProgressBar::Press(Qt::MouseButton button, int x, int y) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  // The press is remembered so mouseDoubleClickEvent can replay it.
  pressButton_ = button;
  pressX_ = x;
  pressY_ = y;
  if (button == Qt::LeftButton) {
    dragging_ = true;
    Move(x, y);
  } else if (button == Qt::RightButton) {
    const int p = PointerValue(x, y);
    // A right press moves the value by one toward the pointer, and not at all when the pointer
    // already maps to it.
    if (value_ < p) {
      SetValue(value_ + 1);
    } else if (value_ > p) {
      SetValue(value_ - 1);
    }
  }
}

void cpvProgressBar::Move(int x, int y) {
  // The coordinates are clamped to 0..width inclusive, so dragging past the right or top edge
  // reaches max exactly.
  x = qBound(0, x, width());
  y = qBound(0, y, height());
  if (dragging_) SetValue(PointerValue(x, y));
}

void cpvProgressBar::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  Press(event->button(), at.x(), at.y());
}

void cpvProgressBar::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  Move(at.x(), at.y());
}

void cpvProgressBar::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing ends any drag. Click fires only when the release lands inside the widget.
  dragging_ = false;
  if (rect().contains(event->position().toPoint())) emit Click();
}

// Qt sends the second press of a double click here instead of to mousePressEvent. Replaying the
// stored press makes it count, so a right double-click steps twice.
void cpvProgressBar::mouseDoubleClickEvent(QMouseEvent*) { Press(pressButton_, pressX_, pressY_); }

cpvProgressBar::PropertyBag cpvProgressBar::WriteProperties() const {
  return {{QStringLiteral("BarPicture"), bar_},
          {QStringLiteral("BarPictureBack"), barBack_},
          {QStringLiteral("CaptionCustom"), captionCustom_},
          {QStringLiteral("CaptionFormat"), captionFormat_},
          {QStringLiteral("Enabled"), isEnabled()},
          {QStringLiteral("Font"), font()},
          {QStringLiteral("FontColor"), fontColour_},
          {QStringLiteral("Max"), max_},
          {QStringLiteral("Min"), min_},
          {QStringLiteral("MouseIcon"), mouseIcon_},
          {QStringLiteral("Orientation"), orientation_},
          {QStringLiteral("Value"), value_},
          {QStringLiteral("MousePointer"), mousePointer_}};
}

void cpvProgressBar::ReadProperties(const PropertyBag& bag) {
  // The first pair with a matching name wins. A missing name gives the fallback, the same as the
  // constructor's state.
  auto read = [&bag](const char* key, const QVariant& fallback) {
    for (const auto& [name, value] : bag) {
      if (name == QLatin1String(key)) return value;
    }
    return fallback;
  };
  bar_ = read("BarPicture", QPixmap()).value<QPixmap>();
  barBack_ = read("BarPictureBack", QPixmap()).value<QPixmap>();
  captionCustom_ = read("CaptionCustom", QString()).toString();
  captionFormat_ = read("CaptionFormat", 0).toInt();
  setEnabled(read("Enabled", true).toBool());
  // With no font saved, the parent's font is used, or the application's when there is no parent.
  setFont(read("Font", parentWidget() ? parentWidget()->font() : QApplication::font()).value<QFont>());
  fontColour_ = read("FontColor", QApplication::palette().color(QPalette::ButtonText)).value<QColor>();
  max_ = read("Max", 100).toInt();
  min_ = read("Min", 0).toInt();
  mouseIcon_ = read("MouseIcon", QPixmap()).value<QPixmap>();
  orientation_ = read("Orientation", 0).toInt();
  value_ = read("Value", 0).toInt();
  // This runs after MouseIcon is read, so a saved 99 finds its icon.
  SetMousePointer(read("MousePointer", 0).toInt());
  range_ = max_ - min_;
  // Resetting lastReported_ to min means the next SetValue to any other value emits its events.
  lastReported_ = min_;
  // Called last, so the loaded pictures set the size and the new state is painted.
  FitToBackground();
}

}  // namespace core
