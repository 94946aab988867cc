#pragma once
// The framed groups of the settings dialogs: a bordered panel with a gradient
// caption strip along its top (no strip when the caption is empty). Controls
// are placed inside it in frame coordinates, the strip included.
#include <QRect>
#include <QString>

class QFrame;
class QWidget;

namespace settings {

QFrame* MakeGradientFrame(QWidget* parent, const QString& caption, const QRect& rect);

}  // namespace settings
