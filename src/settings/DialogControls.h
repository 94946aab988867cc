#pragma once
// Small builders for the controls the appearance dialogs place in twips: a
// caption label, a colour swatch and a push button, each named for tests.
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace settings {

class ColourSwatch;

QLabel* CaptionAt(QWidget* frame, const QString& text, int left, int top, int widthTwips);
ColourSwatch* SwatchAt(QWidget* frame, const char* name, int left, int top);
QPushButton* ButtonAt(QWidget* parent, const char* name, const QString& caption, const QRect& rect);

}  // namespace settings
