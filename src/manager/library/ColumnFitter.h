#pragma once
// Sizes a list's columns to their texts at the list's width (see
// parts::FitColumnsToTexts): headings whole, some columns as wide as their
// widest cell, the room left shared by the others; and a box lying on the
// first column's heading, that column kept wide enough for it. It refits as
// rows arrive or the box's caption changes, and a moment after a font, size
// or cell change.
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace platform::widgets {
class ListGrid;
}

namespace manager::parts {

class ColumnFitter : public QObject {
 public:
  ColumnFitter(platform::widgets::ListGrid& list, const QList<int>& wholeColumns, QWidget* headingBox);

  void Fit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Room a column needs to show its heading, and for a whole column its widest cell.
  int Needed(int section, bool whole) const;
  void PlaceBox();

  platform::widgets::ListGrid& list_;
  QList<int> whole_;     // sections (from 0)
  QList<int> design_;    // the design width of each section
  QWidget* box_;
  QTimer later_;
};

}  // namespace manager::parts
