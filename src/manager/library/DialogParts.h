#pragma once
// The pieces the manager's dialogs are built from, placed in twips as the
// window designs give them: framed panels, buttons, labels, the dark red
// summary label, and the select-all box that lies on a list's tick column.
#include <QList>
#include <QString>
#include <QWidget>

#include "core/Forms.h"
#include "manager/library/ColumnFitter.h"

class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace platform::widgets {
class ListGrid;
}

namespace manager::parts {

// A fixed-size dialog of the manager, captioned with the program's title.
void SetUpDialog(QDialog* dialog, const QString& objectName, int widthTwips, int heightTwips);
QGroupBox* Panel(QWidget* parent, const QString& caption, int left, int top, int width, int height);
QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                    int height);
QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height);
// Dark red (&H00000080&) and bold.
QLabel* SummaryLabel(QWidget* parent, int left, int top, int width, int height);
// A list with a tick column and the given headings (from column 1).
platform::widgets::ListGrid* List(QWidget* parent, const QStringList& headings, const QList<int>& widths, int left,
                                  int top, int width, int height);
// The select-all box, without caption until first clicked, lying on the
// heading of the list's tick column (column 1).
QCheckBox* SelectAllBox(platform::widgets::ListGrid& list);

// Keeps the list's columns sized to their texts at the list's width, whatever
// its font: every heading whole, the columns named in wholeColumns (from 1:
// codes, counts, sizes) as wide as their widest cell, picture included, and
// the room left shared by the other visible columns in the proportion of their
// design widths, or, for a list designed to scroll sideways, each of them kept
// at its design width. Refitted after every fill and font change. A box given
// lies on the heading of column 1, which is kept wide enough for the box and
// its caption.
void FitColumnsToTexts(platform::widgets::ListGrid& list, const QList<int>& wholeColumns,
                       QWidget* headingBox = nullptr, OtherColumns others = OtherColumns::ShareTheWidth);

// Widens captions standing at one left edge, one above the other, to the
// longest of their texts at their font; a field beside a caption that the
// wider caption would cover then starts just past it and keeps its right edge.
// Everything else stays where the design puts it.
void FitCaptions(const QList<QLabel*>& captions, const QList<QWidget*>& fields);
// Widens a button whose caption does not fit its designed width, keeping its
// left edge; a button wide enough keeps its size.
void FitButtonCaption(QPushButton* button);

// The same for a button at the right end of its row: it widens to the left,
// and the field at its left, which it would cover, ends as far before it as
// it did.
void FitButtonCaptionLeftward(QPushButton* button, QWidget* fieldBeside);

// Ticks or unticks every row; returns the box's new caption:
// "ยกเลิกทั้งหมด" when ticked, "เลือกทั้งหมด" when not.
QString TickAll(platform::widgets::ListGrid& list, bool ticked);

// Unloads a dialog closed by its close box or its close button: through the
// forms registry when it is the registered one, else it just goes.
template <class T>
void UnloadDialog(T* dialog) {
  if (core::Forms::IfLoaded<T>() == dialog) {
    core::Forms::Unload<T>();
  } else {
    dialog->hide();
    dialog->deleteLater();
  }
}

}  // namespace manager::parts
