/*
 * Draws a button from up to three pictures. The pressed picture is used while the button is held
 * down, the hover picture while the pointer is over an enabled button, and the resting picture
 * otherwise. The enter and leave events keep the hovered flag that this choice reads, and repaint
 * the button. Without a resting picture, the size comes from the caption. When there is no picture
 * for the present state, a flat bevel is drawn under the text.
 */
#include "platform/widgets/PictureButton.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace platform::widgets {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
}

void PictureButton::SetPictures(const QPixmap& normal, const QPixmap& pressed, const QPixmap& hover) {
  normal_ = normal;
  pressed_ = pressed;
  hover_ = hover;
  updateGeometry();
  update();
}

QPixmap PictureButton::CurrentPicture() const {
  if (isDown() && !pressed_.isNull()) return pressed_;
  if (hovered_ && !hover_.isNull() && isEnabled()) return hover_;
  return normal_;
}

QSize PictureButton::sizeHint() const {
  if (!normal_.isNull()) return normal_.size();
  // The caption's size plus a margin: a 40 by 14 caption asks for 52 by 22.
  return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(12, 8);
}

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPixmap picture = CurrentPicture();
  if (!picture.isNull()) {
    // A disabled button shows its picture at half strength.
    if (!isEnabled()) p.setOpacity(0.5);
    p.drawPixmap(rect(), picture);
  }
  if (!text().isEmpty()) {
    if (picture.isNull()) {
      QStyleOptionButton option;
      option.initFrom(this);
      option.features = QStyleOptionButton::Flat;
      if (isDown()) option.state |= QStyle::State_Sunken;
      style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    }
    p.setPen(palette().color(isEnabled() ? QPalette::ButtonText : QPalette::PlaceholderText));
    p.drawText(rect().translated(isDown() ? QPoint(1, 1) : QPoint()), Qt::AlignCenter | Qt::TextShowMnemonic, text());
  }
}

void PictureButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace platform::widgets
