#pragma once
// Sizes a list's columns to their texts at the list's width (see
// parts::FitColumnsToTexts): headings whole, some columns as wide as their
// widest cell (its picture included), the others sharing the room left or
// keeping their design widths; and a box lying on the first column's heading,
// that column kept wide enough for it. It refits as rows arrive or the box's
// caption changes, and a moment after a font, size or cell change.
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace platform::widgets {
class ListGrid;
}

namespace manager::parts {

// How the columns that are not kept whole get their widths.
enum class OtherColumns {
  // The room the whole columns leave, in the proportion of their design widths.
  ShareTheWidth,
  // Their design widths, at least their headings, and no column narrower
  // than designed: the list scrolls sideways as designed.
  KeepDesignWidths,
  // Their design widths, but the columns up to the last one kept whole stay
  // within the list's width: when the whole columns widen (a larger font),
  // the columns before them give up room, each down to what it needs (its
  // heading; a whole column its widest cell). The columns after the last
  // whole one keep their design widths past the right edge, which the list
  // scrolls sideways to.
  WholeColumnsInView,
};

class ColumnFitter : public QObject {
 public:
  ColumnFitter(platform::widgets::ListGrid& list, const QList<int>& wholeColumns, QWidget* headingBox,
               OtherColumns others = OtherColumns::ShareTheWidth);

  void Fit();
  // Room a control lying at the left of a column's heading (from 1) takes:
  // the column keeps its heading whole beside it.
  void SetHeadingIndent(int column, int pixels);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Room a column needs to show its heading, and for a whole column its widest cell.
  int Needed(int section, bool whole) const;
  // Room the widest cell of a section, among rows first..last, takes as the
  // list lays it out (0 when none of those rows is shown).
  int WidestCell(int section, int first, int last) const;
  // The widest cells known, widened by rows first..last just added.
  void WidenBy(int first, int last);
  // Narrows the columns before the last whole one (widths by section) until
  // that one ends within the list's width, as far as what they need allows.
  void KeepWholeColumnsInView(QList<int>& widths) const;
  bool Shown(int section) const;
  void PlaceBox();

  platform::widgets::ListGrid& list_;
  QList<int> whole_;     // sections (from 0)
  QList<int> design_;    // the design width of each section
  QWidget* box_;
  OtherColumns others_;
  QTimer later_;
  // The widest cell of each whole section, as measured since the cells last changed.
  mutable QHash<int, int> widest_;
  QHash<int, int> indents_;  // by section
};

}  // namespace manager::parts
