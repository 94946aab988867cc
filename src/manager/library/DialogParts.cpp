/*
 * Provides helpers for laying out fixed-size dialogs whose coordinates are given in twips, each
 * converted to pixels through TwipsRect or TwipsToPixels. The creation helpers make child widgets
 * at twips positions, give them object names, and leave them owned by their Qt parent. The Fit
 * helpers run after the widgets exist and widen captions and buttons to their text, pulling
 * neighbouring fields back so nothing overlaps. SelectAllBox puts a check box on a list's heading;
 * FitColumnsToTexts attaches a ColumnFitter that positions that box and sizes the columns; TickAll
 * sets every row's check and returns the caption for the box.
 */
#include "manager/library/DialogParts.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/Flavour.h"
#include "manager/library/ColumnFitter.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager::parts {

using platform::window::TwipsRect;
using platform::window::TwipsToPixels;

void SetUpDialog(QDialog* dialog, const QString& objectName, int widthTwips, int heightTwips) {
  dialog->setObjectName(objectName);
  dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  // Both sizes are given in twips and fixed in pixels, so the dialog cannot be resized.
  dialog->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
  // The font is set on the dialog, so children without a font of their own inherit it.
  dialog->setFont(QFont(QStringLiteral("Loma"), 9));
  dialog->setWindowTitle(core::ProgramTitle());
}

QGroupBox* Panel(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
  auto* panel = new QGroupBox(caption, parent);
  panel->setGeometry(TwipsRect(left, top, width, height));
  panel->setStyleSheet(QStringLiteral(
      "QGroupBox { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdf6, stop:1 #dfe8f5);"
      " border: 1px solid #8aa0c0; border-radius: 4px; margin-top: 14px; font-weight: bold; }"
      "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: #000080; }"));
  return panel;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(TwipsRect(left, top, width, height));
  return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(TwipsRect(left, top, width, height));
  return label;
}

QLabel* SummaryLabel(QWidget* parent, int left, int top, int width, int height) {
  // Every summary label gets the same object name, "lblTitle".
  QLabel* label = Label(parent, "lblTitle", QString(), left, top, width, height);
  label->setStyleSheet(QStringLiteral("QLabel { color: #800000; font-weight: bold; background: transparent; }"));
  return label;
}

platform::widgets::ListGrid* List(QWidget* parent, const QStringList& headings, const QList<int>& widths, int left,
                                  int top, int width, int height) {
  auto* list = new platform::widgets::ListGrid(parent);
  list->setObjectName(QStringLiteral("grdMusic"));
  list->setGeometry(TwipsRect(left, top, width, height));
  // A heading without a matching width gets 75.
  for (int i = 0; i < headings.size(); ++i) list->AddColumn(headings[i], widths.value(i, 75));
  return list;
}

QCheckBox* SelectAllBox(platform::widgets::ListGrid& list) {
  // Parented to the heading, the box is drawn over it; ColumnFitter moves it as the heading
  // scrolls.
  auto* box = new QCheckBox(list.horizontalHeader());
  box->setObjectName(QStringLiteral("Check2"));
  // A control of the dialog: it keeps the dialog's font whatever the list's.
  box->setFont(list.window()->font());
  // Sized after the font is set, so its width matches the text as it will be drawn.
  box->adjustSize();
  box->raise();
  return box;
}

void FitColumnsToTexts(platform::widgets::ListGrid& list, const QList<int>& wholeColumns, QWidget* headingBox,
                       OtherColumns others) {
  // The fitter's QObject parent is the list, so the list owns it and deletes it; no pointer is
  // kept here.
  new ColumnFitter(list, wholeColumns, headingBox, others);
}

void FitCaptions(const QList<QLabel*>& captions, const QList<QWidget*>& fields) {
  int width = 0;
  // All captions take the widest of their current widths, size hints and measured texts plus
  // margins, so their fields start in one column.
  for (const QLabel* caption : captions)
    width = std::max({width, caption->width(), caption->sizeHint().width(),
                      caption->fontMetrics().horizontalAdvance(caption->text()) + 2 * caption->margin() + 2});
  for (QLabel* caption : captions) {
    caption->resize(width, caption->height());
    const QRect beside = caption->geometry();
    for (QWidget* field : fields) {
      const QRect place = field->geometry();
      const bool sameLine = place.top() <= beside.bottom() && place.bottom() >= beside.top();
      // Only a field on the same line that starts at or left of the caption's right edge and ends
      // past it is changed.
      if (!sameLine || place.left() > beside.right() || place.right() <= beside.right()) continue;
      // Only the left edge moves: with the caption's right edge at 100, a field spanning 90..200
      // becomes 102..200.
      field->setGeometry(QRect(QPoint(beside.right() + 2, place.top()), place.bottomRight()));
    }
  }
}

void FitButtonCaption(QPushButton* button) {
  const int needed = button->sizeHint().width();
  if (needed > button->width()) button->resize(needed, button->height());
}

void FitButtonCaptionLeftward(QPushButton* button, QWidget* fieldBeside) {
  const int needed = button->sizeHint().width();
  const QRect place = button->geometry();
  if (needed <= place.width()) return;
  const QRect field = fieldBeside->geometry();
  // Keeps the existing gap: with the field ending at 99 and the button spanning 110..180, the gap
  // is 10.
  const int gap = std::max(0, place.left() - field.right() - 1);
  // The button grows leftward and keeps its right edge: widened to 90 pixels, it spans 91..180.
  button->setGeometry(QRect(QPoint(place.right() - needed + 1, place.top()), place.bottomRight()));
  if (field.right() >= button->x() - gap)
    fieldBeside->setGeometry(QRect(field.topLeft(), QPoint(button->x() - gap - 1, field.bottom())));
}

QString TickAll(platform::widgets::ListGrid& list, bool ticked) {
  // Every row gets 1 or 0; the returned caption depends only on `ticked`.
  for (int row = 0; row < list.ListCount(); ++row) list.SetCellCheck(row, ticked ? 1 : 0);
  return ticked ? QStringLiteral("ยกเลิกทั้งหมด") : QStringLiteral("เลือกทั้งหมด");
}

}  // namespace manager::parts
