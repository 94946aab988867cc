#pragma once
// The list control of every screen: rows of cells kept as lists, addressed by
// row (from 0) and column (from 1), a picture per cell from the grid's own
// image list, the tick of column 1, the selected row (-1 when none), fonts,
// text, heading and background colours or a background picture, and rows
// dragged from one grid to another. A model/view table, so 100,000 rows cost
// no widget each and a database fill no view work per row.
//
// Database fills hand cells as lists (AddRow); only rows read back from
// files, where cells are stored joined by ";", go through AddItem.
#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <QTableView>
#include <functional>

class QKeyEvent;
class QMimeData;

namespace platform::widgets {

class ListGridModel;
class ListGridRows;

class ListGrid : public QTableView {
  Q_OBJECT
 public:
  explicit ListGrid(QWidget* parent = nullptr);
  ~ListGrid() override;

  // Columns (from 1). A grid without captions shows as many columns as its
  // widest row.
  void AddColumn(const QString& caption, int widthPixels = -1);
  void SetColumnCaption(int column, const QString& caption);
  // Where a heading's text sits in its section (centred unless set).
  void SetCaptionAlignment(int column, Qt::Alignment alignment);
  // Leaves room at the right end of the heading row for a control lying
  // there: the headings end short of it, and the list scrolls sideways that
  // much further, so that its last heading too can be read whole.
  void SetHeadingEndRoom(int pixels);
  // The rectangle of the heading row's right end left free, in the grid's
  // coordinates (empty without room).
  QRect HeadingEndRect() const;
  void SetColumnWidth(int column, int pixels);
  void SetHeaderVisible(bool visible);

  // Rows (from 0).
  void Clear();
  int AddRow(const QStringList& cells);
  // A fill's rows made in one block (see ListGridRows); the first one's number.
  int AddRows(ListGridRows&& rows);
  int AddItem(const QString& rowText);
  void InsertRow(int row, const QStringList& cells);
  void InsertItem(int row, const QString& rowText);
  void RemoveRow(int row);
  void MoveRow(int from, int to);
  // Clicking a column heading sorts the rows by that column, a second click
  // the other way; ColumnSorted reports it.
  void SetSortOnHeading(bool on);
  void SortByColumn(int column, bool ascending = true);
  int ListCount() const;  // rows read so far
  // Rows fetched page by page as the user scrolls to the end (see
  // ListGridModel::SetMoreRows); Clear ends it. FetchMore reads one page now.
  void SetMoreRows(std::function<QList<QStringList>()> more);
  bool HasMoreRows() const;
  void FetchMore();
  QStringList RowCells(int row) const;
  void SetRowCells(int row, const QStringList& cells);
  QString RowText(int row) const;  // cells joined by ";", for files
  void SetRowText(int row, const QString& rowText);  // split on ";", rows from files
  QString CellText(int row, int column) const;
  // The cell's text without a copy, for reading many cells; valid until the rows change.
  QStringView CellTextView(int row, int column) const;
  void SetCellText(int row, int column, const QString& text);

  // Pictures: the image list maps numbers to pictures; a cell names one
  // number (-1: no picture).
  void SetImage(int number, const QPixmap& picture);
  int CellPicture(int row, int column) const;
  void SetCellPicture(int row, int column, int number);

  // The tick of a row, shown in column 1 (or the column set) when check boxes
  // are on; 0 or 1.
  void SetCheckBoxes(bool on);
  void SetCheckColumn(int column);
  int CellCheck(int row) const;
  void SetCellCheck(int row, int value);

  int SelectedRow() const;
  void SetSelectedRow(int row);  // -1 clears the selection
  int CurrentRow() const;

  // Look. The font (QWidget::setFont) also sets the heading and row height.
  void SetForeColor(const QColor& colour);
  QColor ForeColor() const;
  void SetHeaderForeColor(const QColor& colour);
  QColor HeaderForeColor() const;
  void SetBackColor(const QColor& colour);
  QColor BackColor() const;
  void SetBackgroundPicture(const QPixmap& picture);  // a null picture removes it
  QPixmap BackgroundPicture() const { return background_; }

  // Rows can be dragged out of this grid and dropped on any grid that
  // accepts drops; the receiving grid reports the drop, its owner decides.
  void SetDragRows(bool on);
  QPoint LastDropPoint() const { return dropPoint_; }
  // What a drag of a row carries (the grid, the row, and the row text for
  // other programs); the caller owns it.
  QMimeData* DragData(int row) const;
  // Reports a drop of a row of source at a point of this grid's viewport.
  void DropRowFrom(ListGrid* source, int sourceRow, const QPoint& point);

  // Brings a row into view. The list selects whole rows, so it scrolls
  // sideways only to a column of which nothing shows: a click on a cell
  // partly shown leaves the headings where they were.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  void Click();
  void ItemClick(int row, int column);  // column from 1
  void DblClick();
  void ItemDblClick(int row);
  void Change();
  void KeyUp(QKeyEvent* event);
  void CheckClick(int row);
  void MouseActivity();
  void StartDragOut(int row);
  void DragOver(platform::widgets::ListGrid* source, int sourceRow, const QPoint& point);
  void DropList(platform::widgets::ListGrid* source, int sourceRow, int targetIndex);
  void ColumnSorted(int column);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateGeometries() override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int DropIndexAt(const QPoint& point) const;
  void FitRowHeight();

  ListGridModel* model_;
  QPixmap background_;
  QColor backColour_ = Qt::white;
  QPoint dropPoint_;
  int dropIndicator_ = -1;
  int headingEndRoom_ = 0;  // row before which a dragged row would land
  bool sortOnHeading_ = false;
  int sortedColumn_ = 0;
  bool sortedAscending_ = false;
};

}  // namespace platform::widgets
