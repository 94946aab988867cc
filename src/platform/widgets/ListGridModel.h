#pragma once
// The rows behind a ListGrid: each row a list of cell texts, a picture index
// per cell and the tick of column 1. Rows appended in a burst (a database fill
// of 100,000 songs) are announced to the view once, on the next turn of the
// event loop or before any other change, so a fill costs no view work per row.
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "platform/widgets/ListGridRows.h"

namespace platform::widgets {

class ListGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ListGridModel(QObject* parent = nullptr);

  // Columns, numbered from 1 for callers (0 in the model).
  void AddColumn(const QString& caption);
  void SetColumnCaption(int column, const QString& caption);
  void SetCaptionAlignment(int column, Qt::Alignment alignment);
  int DefinedColumns() const { return captions_.size(); }

  int Count() const { return rows_.size(); }
  int Append(const QStringList& cells);
  // Appends the rows of a block; returns the first one's number, -1 for none.
  int Append(ListGridRows&& rows);
  void Insert(int row, const QStringList& cells);
  void Remove(int row);
  void Move(int from, int to);
  void ClearRows();
  // Orders the rows by the text of a column (from 0), equal texts keeping their order.
  void SortByColumn(int column, bool ascending);

  QStringList Cells(int row) const;
  void SetCells(int row, const QStringList& cells);
  QString Cell(int row, int column) const;
  // The same text without making a QString; valid until the rows change.
  QStringView CellView(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  int Picture(int row, int column) const;
  void SetPicture(int row, int column, int index);
  bool Tick(int row) const;
  void SetTick(int row, bool on);

  void SetCheckable(bool on);
  // The column (from 0) that carries the tick.
  void SetCheckColumn(int column);
  int CheckColumn() const { return checkColumn_; }
  bool Checkable() const { return checkable_; }
  void SetImage(int index, const QPixmap& picture);
  QPixmap Image(int index) const { return images_.value(index); }
  void SetHeaderForeColor(const QColor& colour);
  QColor HeaderForeColor() const { return headerColour_; }

  // Announces rows appended since the last call.
  void Flush();

  // A list too long to read at once: more() gives the next rows each time
  // the view needs them (the user scrolls to the end), nothing at the end.
  // Clearing the rows ends it.
  using MoreRows = std::function<QList<QStringList>()>;
  void SetMoreRows(MoreRows more);
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  void TickToggled(int row);

 private:
  struct Row {
    QStringList cells;
    QVector<int> pictures;  // per column from 0; -1 for none
    bool tick = false;
    // A row of a block: its cells are row `blockRow` of blocks_[block] until
    // one of them is set (cells is empty meanwhile); -1 for a row of its own.
    int block = -1;
    int blockRow = 0;
  };
  bool ValidRow(int row) const { return row >= 0 && row < rows_.size(); }
  // A cell (from 0) of a row, a null text past its last; and how many it has.
  QString CellOf(const Row& row, int column) const;
  QStringView CellViewOf(const Row& row, int column) const;
  int CellCount(const Row& row) const;
  int PictureOf(const Row& row, int column) const;
  // A row of a block takes its cells as its own, before one is changed.
  void OwnCells(Row& row);
  void OwnPictures(Row& row);
  void ScheduleFlush();
  void GrowColumns(int cells);

  QVector<Row> rows_;
  std::vector<std::unique_ptr<const ListGridRows>> blocks_;
  // The rows a clear took away, freed one per appended row: a list cleared and
  // filled again reuses the memory of its old rows as it goes, instead of
  // freeing them all first and gathering the pieces again.
  QVector<Row> retired_;
  int announced_ = 0;      // rows the view knows of
  bool flushQueued_ = false;
  QStringList captions_;
  QHash<int, Qt::Alignment> captionAlignments_;  // by section; centred otherwise
  int shownColumns_ = 0;   // columns the view knows of
  bool checkable_ = false;
  int checkColumn_ = 0;
  QHash<int, QPixmap> images_;
  MoreRows more_;
  bool fetching_ = false;
  QColor headerColour_;
};

}  // namespace platform::widgets
