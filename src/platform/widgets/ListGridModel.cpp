/*
 * Holds the grid's rows and answers the table view for them. Each row either owns its cells as a
 * list or points into a ListGridRows block by block number and row. Appended rows enter
 * announced_, the row count the view sees, only when Flush runs, and a zero-delay timer runs it
 * once per event-loop turn however many rows were appended. Every call that inserts, removes,
 * moves, sorts or rewrites cells flushes first, so the view and rows_ agree before that call's own
 * notices. Rows emptied by ClearRows wait in retired_ and are freed by later appends, a block fill
 * or the next Flush. The column count comes from the captions when there are any, otherwise from
 * the widest row.
 */
#include "platform/widgets/ListGridModel.h"

#include <algorithm>

#include <QTimer>

namespace platform::widgets {

ListGridModel::ListGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListGridModel::AddColumn(const QString& caption) {
  Flush();
  captions_ << caption;
  // Columns may already have grown from row widths before the first caption. For example, rows 3
  // cells wide give 3 columns, and a first caption then only renames section 0.
  if (captions_.size() > shownColumns_) {
    beginInsertColumns({}, shownColumns_, captions_.size() - 1);
    shownColumns_ = captions_.size();
    endInsertColumns();
  } else {
    emit headerDataChanged(Qt::Horizontal, captions_.size() - 1, captions_.size() - 1);
  }
}

void ListGridModel::SetColumnCaption(int column, const QString& caption) {
  while (captions_.size() < column) AddColumn({});
  // Any missing captions before the column were added empty above; a column below 1 adds none and
  // changes nothing.
  if (column < 1) return;
  captions_[column - 1] = caption;
  emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
}

void ListGridModel::SetCaptionAlignment(int column, Qt::Alignment alignment) {
  if (column < 1) return;
  // Stored by 0-based section even before that column exists; headerData uses it once the caption
  // is there.
  captionAlignments_.insert(column - 1, alignment);
  if (column <= captions_.size()) emit headerDataChanged(Qt::Horizontal, column - 1, column - 1);
}

// Without captions, the grid shows as many columns as its widest row.
void ListGridModel::GrowColumns(int cells) {
  // Once any caption exists, the captions alone set the count. For example, with no captions and 2
  // columns, a 5-cell row inserts columns 2 to 4.
  if (!captions_.isEmpty() || cells <= shownColumns_) return;
  beginInsertColumns({}, shownColumns_, cells - 1);
  shownColumns_ = cells;
  endInsertColumns();
}

int ListGridModel::Append(const QStringList& cells) {
  // The row stays out of the view's count until Flush, but its number is returned at once.
  rows_.append({cells, QVector<int>(), false});
  // Each appended row frees one retired row, so a cleared list's memory is given back as fast as
  // the new list grows.
  if (!retired_.isEmpty()) retired_.removeLast();
  ScheduleFlush();
  return rows_.size() - 1;
}

int ListGridModel::Append(ListGridRows&& block) {
  const int count = block.Rows();
  // An empty block adds nothing and is not stored; -1 then means there is no first row.
  if (count == 0) return -1;
  const int first = rows_.size();
  // The block's index in blocks_, which each of its rows stores.
  const int number = int(blocks_.size());
  blocks_.push_back(std::make_unique<const ListGridRows>(std::move(block)));
  // The rows of a block come and go whole: what an earlier clear retired goes
  // now, its memory taking the new rows when they fit (pages already touched).
  retired_.clear();
  if (rows_.isEmpty() && retired_.capacity() >= count) rows_.swap(retired_);
  rows_.reserve(first + count);
  // Rows name their block and their row in it instead of copying cells.
  for (int r = 0; r < count; ++r) rows_.append({QStringList(), QVector<int>(), false, number, r});
  ScheduleFlush();
  return first;
}

QString ListGridModel::CellOf(const Row& row, int column) const {
  // A row with block below 0 owns its cells; value() gives an empty string for a column it lacks.
  if (row.block < 0) return row.cells.value(column);
  const ListGridRows& block = *blocks_[std::size_t(row.block)];
  if (column < 0 || column >= block.Columns()) return QString();
  const QStringView cell = block.CellView(row.blockRow, column);
  // An empty block cell gives a null QString rather than building a copy.
  return cell.isEmpty() ? QString() : cell.toString();
}

QStringView ListGridModel::CellViewOf(const Row& row, int column) const {
  // The view points into rows_ or into the block, so it goes stale when either changes.
  if (row.block < 0) return column >= 0 && column < row.cells.size() ? QStringView(row.cells[column]) : QStringView();
  const ListGridRows& block = *blocks_[std::size_t(row.block)];
  if (column < 0 || column >= block.Columns()) return {};
  return block.CellView(row.blockRow, column);
}

int ListGridModel::CellCount(const Row& row) const {
  return row.block < 0 ? int(row.cells.size()) : blocks_[std::size_t(row.block)]->Columns();
}

// Copies a block row's picture numbers into the row before its first own write, so setting one
// picture keeps the others the block gave it.
void ListGridModel::OwnPictures(Row& row) {
  if (row.block < 0 || !row.pictures.isEmpty()) return;
  const int columns = blocks_[std::size_t(row.block)]->Columns();
  QVector<int> pictures(columns);
  for (int column = 0; column < columns; ++column) pictures[column] = PictureOf(row, column);
  row.pictures = std::move(pictures);
}

// Turns a block row into one owning copies of its cells. Pictures are copied first, because once
// block is below 0, PictureOf reads only row.pictures.
void ListGridModel::OwnCells(Row& row) {
  if (row.block < 0) return;
  OwnPictures(row);
  QStringList cells;
  const int count = CellCount(row);
  cells.reserve(count);
  for (int column = 0; column < count; ++column) cells << CellOf(row, column);
  row.cells = std::move(cells);
  row.block = -1;
}

void ListGridModel::Insert(int row, const QStringList& cells) {
  Flush();
  // Out-of-range positions are clamped: below 0 inserts at the top, past the end appends.
  row = qBound(0, row, rows_.size());
  GrowColumns(cells.size());
  beginInsertRows({}, row, row);
  rows_.insert(row, {cells, QVector<int>(), false});
  // Flush above announced every row, so counting all of rows_ adds exactly the inserted one.
  announced_ = rows_.size();
  endInsertRows();
}

void ListGridModel::Remove(int row) {
  Flush();
  if (!ValidRow(row)) return;
  beginRemoveRows({}, row, row);
  rows_.removeAt(row);
  announced_ = rows_.size();
  endRemoveRows();
}

void ListGridModel::Move(int from, int to) {
  Flush();
  if (!ValidRow(from)) return;
  // A target past the end moves the row to the last place.
  to = qBound(0, to, rows_.size() - 1);
  if (from == to) return;
  // Qt names the row before which the moved row lands.
  beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
  // Example: moving from 1 to 3 passes 4 to Qt and calls QList::move(1, 3), leaving the row at
  // index 3; moving from 3 to 1 passes 1 to both.
  rows_.move(from, to);
  endMoveRows();
}

void ListGridModel::SortByColumn(int column, bool ascending) {
  Flush();
  emit layoutAboutToBeChanged();
  // Stable, so rows with equal cells keep their order. Column is 0-based; cells compare in the
  // user's locale, and a missing cell compares as an empty string.
  std::stable_sort(rows_.begin(), rows_.end(), [this, column, ascending](const Row& a, const Row& b) {
    const int order = QString::localeAwareCompare(CellOf(a, column), CellOf(b, column));
    // Descending uses the reverse comparison rather than reversing the sorted result, so ties
    // still keep their order.
    return ascending ? order < 0 : order > 0;
  });
  emit layoutChanged();
}

void ListGridModel::SetMoreRows(MoreRows more) { more_ = std::move(more); }

bool ListGridModel::canFetchMore(const QModelIndex& parent) const {
  // Only the root has more rows, and never while a page is being read, so a view asking again
  // during that call gets nothing.
  return !parent.isValid() && more_ && !fetching_;
}

void ListGridModel::fetchMore(const QModelIndex& parent) {
  if (!canFetchMore(parent)) return;
  fetching_ = true;
  MoreRows more = more_;  // the call may clear the list
  const QList<QStringList> rows = more();
  fetching_ = false;
  if (!more_) return;  // the list was cleared meanwhile
  // An empty page ends paging for good.
  if (rows.isEmpty()) {
    more_ = nullptr;
    return;
  }
  // The page goes in at once and is announced by the Flush below, not on a later turn.
  for (const QStringList& cells : rows) rows_.append({cells, QVector<int>(), false});
  Flush();
}

void ListGridModel::ClearRows() {
  more_ = nullptr;
  beginResetModel();
  // A list cleared twice before its fill (an empty list cleared again) keeps
  // the rows it retired first, to be freed one by one as the fill goes.
  if (!rows_.isEmpty()) {
    // Rows retired earlier are freed here, and the current rows become the retired ones.
    retired_.clear();
    retired_.swap(rows_);
  }
  blocks_.clear();  // retired rows are only freed, never read
  // The new list gets room for as many rows as the old one had.
  rows_.reserve(retired_.size());
  announced_ = 0;
  // Without captions, the column count starts again from the next fill's rows.
  if (captions_.isEmpty()) shownColumns_ = 0;
  endResetModel();
  if (!retired_.isEmpty()) ScheduleFlush();  // what no fill reuses is freed on the next turn
}

QStringList ListGridModel::Cells(int row) const {
  if (!ValidRow(row)) return {};
  const Row& r = rows_[row];
  if (r.block < 0) return r.cells;
  QStringList cells;
  // A block row is copied out cell by cell; the stored row is not changed.
  for (int column = 0; column < CellCount(r); ++column) cells << CellOf(r, column);
  return cells;
}

void ListGridModel::SetCells(int row, const QStringList& cells) {
  Flush();
  if (!ValidRow(row)) return;
  GrowColumns(cells.size());
  // The row first takes its cells as its own, keeping the block's pictures, and then the whole
  // list is replaced.
  OwnCells(rows_[row]);
  rows_[row].cells = cells;
  // qMax keeps the range valid when there are no columns.
  emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)));
}

QString ListGridModel::Cell(int row, int column) const {
  // Column from 1 here; an invalid row or column gives a null string.
  return ValidRow(row) && column >= 1 ? CellOf(rows_[row], column - 1) : QString();
}

QStringView ListGridModel::CellView(int row, int column) const {
  return ValidRow(row) && column >= 1 ? CellViewOf(rows_[row], column - 1) : QStringView();
}

void ListGridModel::SetCell(int row, int column, const QString& text) {
  Flush();
  if (!ValidRow(row) || column < 1) return;
  OwnCells(rows_[row]);
  QStringList& cells = rows_[row].cells;
  while (cells.size() < column) cells << QString();
  // Cells up to the column were padded with empty strings above; for example, a 2-cell row set at
  // column 5 gets empty cells 3 and 4.
  cells[column - 1] = text;
  // Grown after padding, so without captions the view has a column for the new cell.
  GrowColumns(cells.size());
  emit dataChanged(index(row, column - 1), index(row, column - 1));
}

int ListGridModel::Picture(int row, int column) const {
  if (!ValidRow(row) || column < 1) return -1;
  return PictureOf(rows_[row], column - 1);
}

int ListGridModel::PictureOf(const Row& row, int column) const {
  if (row.block >= 0 && row.pictures.isEmpty()) {
    const ListGridRows& block = *blocks_[std::size_t(row.block)];
    // A column past the block's width has no picture (-1).
    return column < block.Columns() ? block.Picture(row.blockRow, column) : -1;
  }
  return row.pictures.value(column, -1);
}

void ListGridModel::SetPicture(int row, int column, int pictureIndex) {
  if (!ValidRow(row) || column < 1) return;
  Row& r = rows_[row];
  OwnPictures(r);
  QVector<int>& pictures = r.pictures;
  // Padded with -1, so skipped columns show no picture.
  if (pictures.size() < column) pictures.resize(column, -1);
  pictures[column - 1] = pictureIndex;
  // A row not yet announced is not reported; the view reads it once Flush announces it.
  if (row < announced_) emit dataChanged(index(row, column - 1), index(row, column - 1), {Qt::DecorationRole});
}

bool ListGridModel::Tick(int row) const { return ValidRow(row) && rows_[row].tick; }

void ListGridModel::SetTick(int row, bool on) {
  if (!ValidRow(row)) return;
  rows_[row].tick = on;
  // The same rule as for pictures: unannounced rows are left for Flush to announce.
  if (row < announced_) emit dataChanged(index(row, checkColumn_), index(row, checkColumn_), {Qt::CheckStateRole});
}

void ListGridModel::SetCheckable(bool on) {
  // A full reset makes the view ask again for the flags and check state of every cell.
  beginResetModel();
  checkable_ = on;
  endResetModel();
}

void ListGridModel::SetCheckColumn(int column) {
  beginResetModel();
  // Negative columns fall back to the first.
  checkColumn_ = qMax(0, column);
  endResetModel();
}

void ListGridModel::SetImage(int pictureIndex, const QPixmap& picture) {
  images_.insert(pictureIndex, picture);
  // Any cell may name this number, so the decoration of every announced cell is reported.
  if (announced_ > 0) emit dataChanged(index(0, 0), index(announced_ - 1, qMax(0, columnCount() - 1)), {Qt::DecorationRole});
}

void ListGridModel::SetHeaderForeColor(const QColor& colour) {
  headerColour_ = colour;
  // Every heading section is told to repaint with the new colour.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ListGridModel::ScheduleFlush() {
  // Many appends in one turn queue a single flush.
  if (flushQueued_) return;
  flushQueued_ = true;
  // Runs on the next event-loop turn, after the caller's fill loop has returned.
  QTimer::singleShot(0, this, &ListGridModel::Flush);
}

void ListGridModel::Flush() {
  flushQueued_ = false;
  // Retired rows are freed on the first flush after a clear, whether or not a fill came.
  retired_.clear();
  if (announced_ >= rows_.size()) return;
  int widest = 0;
  // Columns are grown for the widest new row before the rows are announced, so the view never gets
  // a row wider than its columns.
  for (int r = announced_; r < rows_.size(); ++r) widest = qMax(widest, CellCount(rows_[r]));
  GrowColumns(widest);
  // All pending rows reach the view in a single insert notice.
  beginInsertRows({}, announced_, rows_.size() - 1);
  announced_ = rows_.size();
  endInsertRows();
}

// Rows appended but not yet flushed are not counted.
int ListGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : announced_; }

int ListGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownColumns_; }

QVariant ListGridModel::data(const QModelIndex& idx, int role) const {
  // Rows not yet announced give nothing even though rows_ holds them.
  if (!idx.isValid() || idx.row() >= announced_) return {};
  const Row& row = rows_[idx.row()];
  switch (role) {
    case Qt::DisplayRole:
    // The tooltip gives the same text as the cell.
    case Qt::ToolTipRole: return CellOf(row, idx.column());
    case Qt::DecorationRole: {
      const int picture = PictureOf(row, idx.column());
      // A picture number with no image set shows nothing.
      if (picture < 0 || !images_.contains(picture)) return {};
      return images_.value(picture);
    }
    case Qt::CheckStateRole:
      if (checkable_ && idx.column() == checkColumn_) return row.tick ? Qt::Checked : Qt::Unchecked;
      return {};
    default: return {};
  }
}

bool ListGridModel::setData(const QModelIndex& idx, const QVariant& value, int role) {
  // Only a tick in the check column is accepted; every other edit is refused.
  if (role != Qt::CheckStateRole || !checkable_ || idx.column() != checkColumn_ || !ValidRow(idx.row())) return false;
  // Checked ticks the row; Unchecked or any other value clears the tick.
  rows_[idx.row()].tick = value.toInt() == Qt::Checked;
  emit dataChanged(idx, idx, {Qt::CheckStateRole});
  // Lets ListGrid emit CheckClick; SetTick does not send this.
  emit TickToggled(idx.row());
  return true;
}

QVariant ListGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // A section without a caption gets an empty string from value().
  if (role == Qt::DisplayRole) return captions_.value(section);
  if (role == Qt::ForegroundRole && headerColour_.isValid()) return headerColour_;
  // Only alignments set through SetCaptionAlignment are returned, so other headings keep the
  // header's own alignment.
  if (role == Qt::TextAlignmentRole && captionAlignments_.contains(section))
    return int(captionAlignments_.value(section));
  return {};
}

Qt::ItemFlags ListGridModel::flags(const QModelIndex& idx) const {
  // The root is drop-enabled, which is where a drop onto empty space falls.
  if (!idx.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
  // Only the check column's cells can be ticked by the user.
  if (checkable_ && idx.column() == checkColumn_) f |= Qt::ItemIsUserCheckable;
  return f;
}

}  // namespace platform::widgets
