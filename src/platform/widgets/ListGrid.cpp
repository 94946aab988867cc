/*
 * Puts a ListGridModel behind a read-only table view that selects one whole row at a time, and
 * turns the view's 0-based columns into the 1-based column numbers its callers use, mostly by
 * passing each call on to the model. Clicks, double clicks, selection changes, tick toggles and
 * heading clicks come back out as the grid's own signals. A row drag carries the process id, the
 * source grid's address and the row. A receiving grid takes only drags whose address is in the set
 * of live grids, draws a line where the row would land, and reports the drop for its owner to act
 * on. A background picture is painted under the rows, and room left at the heading row's right end
 * narrows the headings and lengthens sideways scrolling.
 */
#include "platform/widgets/ListGrid.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include "platform/widgets/ListGridModel.h"

namespace platform::widgets {

namespace {

// Format under which a row drag carries its grid and row; the drag handlers below refuse any drag
// without it.
const QString kRowMime = QStringLiteral("application/x-tunora-listgrid-row");

// Grids alive in this process, so that a drop names its source safely.
QSet<const ListGrid*>& LiveGrids() {
  // Filled by each grid's constructor and emptied by its destructor. A pointer read back from a
  // drag is looked up here before use, so a drag whose grid has since been destroyed is refused.
  static QSet<const ListGrid*> grids;
  return grids;
}

// Three numbers separated by spaces, in the order DecodeRow splits them: process id, grid address,
// row. For example, "4012 140712345 7" for row 7.
QByteArray EncodeRow(const ListGrid* grid, int row) {
  return QByteArray::number(QApplication::applicationPid()) + ' ' +
         QByteArray::number(reinterpret_cast<quintptr>(grid)) + ' ' + QByteArray::number(row);
}

// The grid and row a drag carries; nullptr when it came from elsewhere.
std::pair<ListGrid*, int> DecodeRow(const QMimeData* mime) {
  if (!mime || !mime->hasFormat(kRowMime)) return {nullptr, -1};
  const QList<QByteArray> parts = mime->data(kRowMime).split(' ');
  // A drag from another process has a different pid and is refused even if its number matches the
  // address of a live grid here.
  if (parts.size() != 3 || parts[0].toLongLong() != QApplication::applicationPid()) return {nullptr, -1};
  // The number only becomes a pointer here; nothing is read through it unless the set lookup below
  // finds it.
  auto* grid = reinterpret_cast<ListGrid*>(parts[1].toULongLong());
  if (!LiveGrids().contains(grid)) return {nullptr, -1};
  return {grid, parts[2].toInt()};
}

}  // namespace

// The model is a QObject child of the grid, so it is deleted with it. The grid registers itself
// first, so its drags decode from the start.
ListGrid::ListGrid(QWidget* parent) : QTableView(parent), model_(new ListGridModel(this)) {
  LiveGrids().insert(this);
  setModel(model_);
  // Whole rows, one at a time, never edited in place: SelectedRow reads only the first selected
  // row.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  // Row heights are fixed and come from the font through FitRowHeight rather than from each row's
  // content.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(true);
  // Mouse tracking makes mouseMoveEvent run with no button held, so MouseActivity also fires on
  // plain hovering.
  setMouseTracking(true);
  FitRowHeight();

  connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
    emit Click();
    // The view counts columns from 0; ItemClick reports them from 1.
    emit ItemClick(index.row(), index.column() + 1);
  });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& index) { emit ItemDblClick(index.row()); });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit Change(); });
  // A tick the user changes through setData is reported as CheckClick with its row; SetCellCheck
  // goes through SetTick, which does not send this.
  connect(model_, &ListGridModel::TickToggled, this, &ListGrid::CheckClick);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (!sortOnHeading_) return;
    const int column = section + 1;
    // A second click on the sorted column reverses the order, and any other column starts
    // ascending. For example, after column 2 is sorted ascending, clicking section 1 sorts it
    // descending, and clicking section 0 sorts column 1 ascending.
    const bool ascending = column == sortedColumn_ ? !sortedAscending_ : true;
    SortByColumn(column, ascending);
  });
}

// Once removed, a drag still in flight from this grid no longer decodes to it.
ListGrid::~ListGrid() { LiveGrids().remove(this); }

void ListGrid::AddColumn(const QString& caption, int widthPixels) {
  model_->AddColumn(caption);
  // A negative width leaves the new column at the view's default width.
  if (widthPixels >= 0) SetColumnWidth(model_->DefinedColumns(), widthPixels);
}

void ListGrid::SetSortOnHeading(bool on) { sortOnHeading_ = on; }

void ListGrid::SortByColumn(int column, bool ascending) {
  // Columns below 1 are ignored; the model sorts by the 0-based column.
  if (column < 1) return;
  model_->SortByColumn(column - 1, ascending);
  sortedColumn_ = column;
  sortedAscending_ = ascending;
  emit ColumnSorted(column);
}

void ListGrid::SetColumnCaption(int column, const QString& caption) { model_->SetColumnCaption(column, caption); }

void ListGrid::SetCaptionAlignment(int column, Qt::Alignment alignment) {
  model_->SetCaptionAlignment(column, alignment);
}

void ListGrid::SetHeadingEndRoom(int pixels) {
  // Negative room counts as none; updateGeometries lays the heading out again at once.
  headingEndRoom_ = qMax(0, pixels);
  updateGeometries();
}

QRect ListGrid::HeadingEndRect() const {
  // Gives an empty QRect when there is no room or the heading row is hidden.
  if (headingEndRoom_ == 0 || horizontalHeader()->isHidden()) return {};
  const QRect heading = horizontalHeader()->geometry();
  return QRect(heading.right() + 1, heading.top(), headingEndRoom_, heading.height());
}

void ListGrid::updateGeometries() {
  // The base class lays out header, viewport and scroll bars first; the heading width and scroll
  // range are then overridden.
  QTableView::updateGeometries();
  if (headingEndRoom_ == 0 || horizontalHeader()->isHidden()) return;
  // The heading row spans the rows' width less the room (the table may have
  // placed it already, or not, when this runs again).
  QHeaderView* header = horizontalHeader();
  const QRect rows = viewport()->geometry();
  // The heading keeps its left, top and height and only its width is cut; qMax keeps a viewport
  // narrower than the room from giving a negative width.
  header->setGeometry(rows.left(), header->y(), qMax(0, rows.width() - headingEndRoom_), header->height());
  // The rows scroll as far as the headings need.
  const int shown = viewport()->width() - headingEndRoom_;
  // Example: headings 900 pixels long in a 600-pixel viewport with 100 pixels of room show 500
  // pixels, so the range runs to 400 and the last heading can be scrolled fully out from under the
  // room. When the headings fit, the base range stays.
  if (header->length() > shown) horizontalScrollBar()->setRange(0, header->length() - shown);
}

void ListGrid::SetColumnWidth(int column, int pixels) {
  // Columns below 1 are ignored.
  if (column >= 1) setColumnWidth(column - 1, pixels);
}

void ListGrid::SetHeaderVisible(bool visible) { horizontalHeader()->setVisible(visible); }

void ListGrid::Clear() { model_->ClearRows(); }

int ListGrid::AddRow(const QStringList& cells) { return model_->Append(cells); }

int ListGrid::AddRows(ListGridRows&& rows) { return model_->Append(std::move(rows)); }

// Every ";" splits, so a cell from a file cannot hold one itself; RowText joins with the same
// sign.
int ListGrid::AddItem(const QString& rowText) { return model_->Append(rowText.split(QLatin1Char(';'))); }

void ListGrid::InsertRow(int row, const QStringList& cells) { model_->Insert(row, cells); }

void ListGrid::InsertItem(int row, const QString& rowText) { model_->Insert(row, rowText.split(QLatin1Char(';'))); }

void ListGrid::RemoveRow(int row) { model_->Remove(row); }

void ListGrid::MoveRow(int from, int to) { model_->Move(from, to); }

int ListGrid::ListCount() const { return model_->Count(); }

void ListGrid::SetMoreRows(std::function<QList<QStringList>()> more) { model_->SetMoreRows(std::move(more)); }
// True while a page source is set and no page is being read.
bool ListGrid::HasMoreRows() const { return model_->canFetchMore({}); }
void ListGrid::FetchMore() { model_->fetchMore({}); }

QStringList ListGrid::RowCells(int row) const { return model_->Cells(row); }

void ListGrid::SetRowCells(int row, const QStringList& cells) { model_->SetCells(row, cells); }

QString ListGrid::RowText(int row) const { return model_->Cells(row).join(QLatin1Char(';')); }

void ListGrid::SetRowText(int row, const QString& rowText) { model_->SetCells(row, rowText.split(QLatin1Char(';'))); }

QString ListGrid::CellText(int row, int column) const { return model_->Cell(row, column); }

QStringView ListGrid::CellTextView(int row, int column) const { return model_->CellView(row, column); }

void ListGrid::SetCellText(int row, int column, const QString& text) { model_->SetCell(row, column, text); }

void ListGrid::SetImage(int number, const QPixmap& picture) { model_->SetImage(number, picture); }

int ListGrid::CellPicture(int row, int column) const { return model_->Picture(row, column); }

void ListGrid::SetCellPicture(int row, int column, int number) { model_->SetPicture(row, column, number); }

void ListGrid::SetCheckBoxes(bool on) { model_->SetCheckable(on); }

// Column 1 becomes the model's column 0; the model clamps anything lower to 0.
void ListGrid::SetCheckColumn(int column) { model_->SetCheckColumn(column - 1); }

int ListGrid::CellCheck(int row) const { return model_->Tick(row) ? 1 : 0; }

// Any non-zero value ticks the row; CellCheck reads the tick back as 0 or 1.
void ListGrid::SetCellCheck(int row, int value) { model_->SetTick(row, value != 0); }

int ListGrid::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void ListGrid::SetSelectedRow(int row) {
  // Appended rows reach the view only when the model flushes. Flushing first lets a row added
  // during this turn be selected.
  model_->Flush();
  if (row < 0 || row >= model_->rowCount()) {
    selectionModel()->clearSelection();
    return;
  }
  const QModelIndex index = model_->index(row, 0);
  // The row becomes current as well as selected, so CurrentRow and keyboard moves start from it.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void ListGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // An invalid index goes straight to the base class.
  if (!index.isValid()) return QTableView::scrollTo(index, hint);
  const int left = columnViewportPosition(index.column());
  // Measured before scrolling: a column counts as partly shown when any pixel of it lies inside
  // the viewport.
  const bool partlyShown = left + columnWidth(index.column()) > 0 && left < viewport()->width();
  const int sideways = horizontalScrollBar()->value();
  QTableView::scrollTo(index, hint);
  // The base call may scroll sideways as well as down; for a partly shown column, only the
  // vertical move is kept by restoring the sideways position.
  if (partlyShown) horizontalScrollBar()->setValue(sideways);
}

int ListGrid::CurrentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void ListGrid::SetForeColor(const QColor& colour) {
  QPalette p = palette();
  // Text colours the cells; WindowText colours the rest of the widget's text.
  p.setColor(QPalette::Text, colour);
  p.setColor(QPalette::WindowText, colour);
  setPalette(p);
}

QColor ListGrid::ForeColor() const { return palette().color(QPalette::Text); }

void ListGrid::SetHeaderForeColor(const QColor& colour) {
  model_->SetHeaderForeColor(colour);
  QPalette p = horizontalHeader()->palette();
  p.setColor(QPalette::ButtonText, colour);
  horizontalHeader()->setPalette(p);
}

QColor ListGrid::HeaderForeColor() const { return model_->HeaderForeColor(); }

void ListGrid::SetBackColor(const QColor& colour) {
  // The colour is kept even while a picture hides it: paintEvent fills behind the picture with it,
  // and removing the picture brings it back.
  backColour_ = colour;
  if (!background_.isNull()) return;  // the picture stays in front of the colour
  QPalette p = palette();
  p.setColor(QPalette::Base, colour);
  p.setColor(QPalette::AlternateBase, colour);
  setPalette(p);
}

QColor ListGrid::BackColor() const { return backColour_; }

void ListGrid::SetBackgroundPicture(const QPixmap& picture) {
  background_ = picture;
  QPalette p = palette();
  // A transparent base keeps the table's own painting from covering the picture drawn before it; a
  // null picture restores the stored colour.
  p.setColor(QPalette::Base, picture.isNull() ? backColour_ : QColor(Qt::transparent));
  setPalette(p);
  viewport()->update();
}

void ListGrid::SetDragRows(bool on) {
  setDragEnabled(on);
  setAcceptDrops(on);
  // Qt delivers drops to the viewport, so it must accept them as well as the view.
  viewport()->setAcceptDrops(on);
  setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
}

QMimeData* ListGrid::DragData(int row) const {
  auto* mime = new QMimeData;
  // The same grid and row a receiving grid decodes; the text gives other programs the row's joined
  // cells.
  mime->setData(kRowMime, EncodeRow(this, row));
  mime->setText(RowText(row));
  return mime;
}

void ListGrid::DropRowFrom(ListGrid* source, int sourceRow, const QPoint& point) {
  // Kept for LastDropPoint, which the owner can read while handling DropList.
  dropPoint_ = point;
  emit DropList(source, sourceRow, DropIndexAt(point));
}

int ListGrid::DropIndexAt(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  // A point below the last row, or any point on an empty grid, lands at the end, that is, at
  // ListCount.
  return index.isValid() ? index.row() : ListCount();
}

void ListGrid::FitRowHeight() {
  // Six pixels on top of the font's line height; this runs again on every font change.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void ListGrid::paintEvent(QPaintEvent* event) {
  if (!background_.isNull()) {
    // The picture fills the visible area and stays put while rows scroll.
    QPainter painter(viewport());
    // The colour fills whatever part of the viewport the picture leaves.
    painter.fillRect(viewport()->rect(), backColour_);
    // Scaled to cover the viewport and centred, so the overflow is cropped. For example, a 400×300
    // picture in an 800×400 viewport becomes 800×600 and is drawn 100 pixels above the top.
    const QPixmap scaled =
        background_.scaled(viewport()->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawPixmap((viewport()->width() - scaled.width()) / 2, (viewport()->height() - scaled.height()) / 2,
                       scaled);
  }
  QTableView::paintEvent(event);
  // The indicator is drawn after the rows so it lies on top of them.
  if (dropIndicator_ >= 0) {
    QPainter painter(viewport());
    // For an index below ListCount, the line is at the top of that row; at ListCount, at the
    // bottom of the last row; for an empty grid, at the top of the viewport.
    const int y = dropIndicator_ < ListCount() ? rowViewportPosition(dropIndicator_)
                                               : (ListCount() > 0 ? rowViewportPosition(ListCount() - 1) +
                                                                        rowHeight(ListCount() - 1)
                                                                  : 0);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawLine(0, y, viewport()->width(), y);
  }
}

void ListGrid::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // The heading takes the grid's new font and the rows the new line height.
    horizontalHeader()->setFont(font());
    FitRowHeight();
  }
  QTableView::changeEvent(event);
}

void ListGrid::keyReleaseEvent(QKeyEvent* event) {
  // X11 repeats a held key as release and press pairs: only the real release counts.
  if (!event->isAutoRepeat()) emit KeyUp(event);
  QTableView::keyReleaseEvent(event);
}

void ListGrid::mousePressEvent(QMouseEvent* event) {
  // Emitted before the base handling, so listeners run before the press changes selection or
  // current row.
  emit MouseActivity();
  QTableView::mousePressEvent(event);
}

void ListGrid::mouseMoveEvent(QMouseEvent* event) {
  emit MouseActivity();
  QTableView::mouseMoveEvent(event);
}

void ListGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  // Fires for any double click, on a row or not, before the base class emits doubleClicked and so
  // ItemDblClick.
  emit DblClick();
  QTableView::mouseDoubleClickEvent(event);
}

void ListGrid::startDrag(Qt::DropActions) {
  // The supported actions are ignored: the current row is the one dragged, and nothing is dragged
  // without one.
  const int row = CurrentRow();
  if (row < 0) return;
  // Emitted before exec, which runs until the drag ends.
  emit StartDragOut(row);
  auto* drag = new QDrag(this);
  drag->setMimeData(DragData(row));
  // Move is the default action, but the result of exec is not used here, so the source grid's rows
  // change only through its owner.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void ListGrid::dragEnterEvent(QDragEnterEvent* event) {
  // Only row drags from live grids of this process are taken.
  if (DecodeRow(event->mimeData()).first) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void ListGrid::dragMoveEvent(QDragMoveEvent* event) {
  const auto [source, row] = DecodeRow(event->mimeData());
  if (!source) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  const QPoint point = event->position().toPoint();
  // The indicator follows the pointer until a leave or a drop clears it.
  dropIndicator_ = DropIndexAt(point);
  viewport()->update();
  // Sent on every move over the grid, with the point in viewport coordinates.
  emit DragOver(source, row, point);
}

void ListGrid::dragLeaveEvent(QDragLeaveEvent* event) {
  dropIndicator_ = -1;
  viewport()->update();
  QTableView::dragLeaveEvent(event);
}

void ListGrid::dropEvent(QDropEvent* event) {
  // Cleared before decoding, so no line stays behind even when the drop is refused.
  dropIndicator_ = -1;
  viewport()->update();
  const auto [source, row] = DecodeRow(event->mimeData());
  if (!source) {
    event->ignore();
    return;
  }
  // The owner moves or copies the row; the source keeps it until then.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The target index comes from the drop point: the row under the pointer, or the end.
  DropRowFrom(source, row, event->position().toPoint());
}

}  // namespace platform::widgets
