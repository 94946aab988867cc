/*
 * Draws the manager's pictures with QPainter at run time: group glyphs and colours looked up by
 * index, rounded gradient tiles, a panel background, the window background with its side panel,
 * and round row marks. Each function paints either on a new pixmap it returns or on the painter it
 * is given.
 */
#include "manager/library/ManagerArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

namespace manager::art {

QString GroupGlyph(int group) {
  static const QString glyphs[] = {QStringLiteral("♫"), QStringLiteral("◉"), QStringLiteral("⚒"),
                                   QStringLiteral("▤"), QStringLiteral("⚙"), QStringLiteral("♪")};
  // A group outside 0 to 5 gets an empty glyph, and GroupColour gives gray for it.
  return group >= 0 && group < 6 ? glyphs[group] : QString();
}

QColor GroupColour(int group) {
  static const QColor colours[] = {QColor(0x1f, 0x6f, 0xc5), QColor(0x2e, 0x8b, 0x3a), QColor(0xc5, 0x7a, 0x12),
                                   QColor(0x6a, 0x3d, 0xa8), QColor(0x55, 0x5f, 0x6b), QColor(0xc0, 0x2f, 0x55)};
  return group >= 0 && group < 6 ? colours[group] : QColor(Qt::gray);
}

QPixmap Tile(const QString& glyph, const QColor& colour, const QSize& size, bool hovered) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The half-pixel inset keeps the antialiased 1-pixel outline inside the pixmap.
  const QRectF box = QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  // Hovering lightens the base colour first; the gradient then runs from 140% lighter to 115%
  // darker of that base.
  const QColor base = hovered ? colour.lighter(135) : colour;
  fill.setColorAt(0, base.lighter(140));
  fill.setColorAt(1, base.darker(115));
  p.setBrush(fill);
  p.setPen(QPen(base.darker(160), 1));
  p.drawRoundedRect(box, 5, 5);
  QFont font(QStringLiteral("DejaVu Sans"));
  // The glyph is three fifths of the tile height and at least 8 px. A 32-pixel tile gives 19 px,
  // and a 10-pixel tile gives 8 px.
  font.setPixelSize(qMax(8, size.height() * 3 / 5));
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
  return pixmap;
}

QPixmap PanelBackground(const QSize& size) {
  // The pixmap is not filled first because fillRect below covers all of it.
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  QLinearGradient fill(0, 0, 0, size.height());
  fill.setColorAt(0, QColor(0xff, 0xff, 0xd8));
  fill.setColorAt(1, QColor(0xff, 0xf0, 0x9a));
  p.fillRect(pixmap.rect(), fill);
  p.setPen(QColor(0xc8, 0xa8, 0x40));
  p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return pixmap;
}

void PaintWindowBackground(QPainter& p, const QRect& rect, const QRect& sidePanel) {
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  fill.setColorAt(0, QColor(0xe8, 0xf0, 0xf6));
  fill.setColorAt(1, QColor(0xc4, 0xd6, 0xe4));
  p.fillRect(rect, fill);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient side(sidePanel.topLeft(), sidePanel.bottomLeft());
  side.setColorAt(0, QColor(0x12, 0x3a, 0x6b));
  side.setColorAt(1, QColor(0x1d, 0x55, 0x3a));
  p.setBrush(side);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(sidePanel), 8, 8);
  // With antialiasing off, the 1-pixel frame falls on whole pixels; the -1 adjustment keeps its
  // right and bottom edges inside rect.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QColor(0x12, 0x3a, 0x6b));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect.adjusted(0, 0, -1, -1));
}

QPixmap RowMark(bool present) {
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(present ? QColor(0x2e, 0xa0, 0x44) : QColor(0xd0, 0x30, 0x30));
  p.setPen(Qt::NoPen);
  // A 10-pixel circle in the 12-pixel pixmap leaves a 1-pixel margin on every side.
  p.drawEllipse(QRectF(1, 1, 10, 10));
  return pixmap;
}

}  // namespace manager::art
