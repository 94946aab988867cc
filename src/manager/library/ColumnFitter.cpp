#include "manager/library/ColumnFitter.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <array>

#include "platform/widgets/ListGrid.h"

namespace manager::parts {

ColumnFitter::ColumnFitter(platform::widgets::ListGrid& list, const QList<int>& wholeColumns, QWidget* headingBox,
                           OtherColumns others)
    : QObject(&list), list_(list), box_(headingBox), others_(others) {
  for (int column : wholeColumns) whole_ << column - 1;
  for (int section = 0; section < list.model()->columnCount(); ++section) design_ << list.columnWidth(section);
  later_.setSingleShot(true);
  later_.setInterval(0);
  connect(&later_, &QTimer::timeout, this, &ColumnFitter::Fit);
  QAbstractItemModel* model = list.model();
  // Widths of cells measured stay good until a cell or the rows change: a
  // refit for a size or scroll range reuses them (connected first, so they
  // are forgotten before the refit a change brings).
  const auto forget = [this] { widest_.clear(); };
  connect(model, &QAbstractItemModel::modelReset, this, forget);
  // Rows added one at a time (a search filling the list) widen what is known
  // by their own cells: the list is not measured again for each.
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { WidenBy(first, last); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
  connect(model, &QAbstractItemModel::dataChanged, this, forget);
  connect(model, &QAbstractItemModel::layoutChanged, this, forget);
  // A fill announces its rows in one batch: fitted as they show.
  connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::Fit);
  connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::Fit);
  connect(model, &QAbstractItemModel::layoutChanged, &later_, qOverload<>(&QTimer::start));
  connect(model, &QAbstractItemModel::rowsRemoved, &later_, qOverload<>(&QTimer::start));
  connect(model, &QAbstractItemModel::dataChanged, &later_, qOverload<>(&QTimer::start));
  connect(list.verticalScrollBar(), &QScrollBar::rangeChanged, &later_, qOverload<>(&QTimer::start));
  // The heading scrolls with the list: the box goes with it.
  connect(list.horizontalScrollBar(), &QScrollBar::valueChanged, this, &ColumnFitter::PlaceBox);
  connect(list.horizontalHeader(), &QHeaderView::sectionResized, this, &ColumnFitter::PlaceBox);
  list.installEventFilter(this);
  if (box_) box_->installEventFilter(this);
  Fit();
}

bool ColumnFitter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &list_ && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
    widest_.clear();
  if (watched == &list_ && (event->type() == QEvent::FontChange || event->type() == QEvent::Resize ||
                            event->type() == QEvent::Show))
    later_.start();
  if (watched == box_ && event->type() == QEvent::Resize) Fit();
  return QObject::eventFilter(watched, event);
}

int ColumnFitter::Needed(int section, bool whole) const {
  QHeaderView* header = list_.horizontalHeader();
  // The heading whole: its text within the margins the heading draws it in.
  const QString heading = list_.model()->headerData(section, Qt::Horizontal).toString();
  const int headingMargin = list_.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  int needed = std::max(header->sectionSizeHint(section),
                        QFontMetrics(header->font()).horizontalAdvance(heading) + 2 * headingMargin + 8) +
               indents_.value(section);
  if (section == 0 && box_) {
    // The tick drawn in the column's cells, and the box with its caption above them.
    const int tick = list_.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list_) + 12;
    needed = std::max({needed, tick, box_->sizeHint().width() + 8});
  }
  if (!whole) return needed;
  auto known = widest_.constFind(section);
  if (known == widest_.cend()) known = widest_.insert(section, WidestCell(section, 0, list_.model()->rowCount() - 1));
  return std::max(needed, *known);
}

void ColumnFitter::WidenBy(int first, int last) {
  for (auto known = widest_.begin(); known != widest_.end(); ++known)
    known.value() = std::max(known.value(), WidestCell(known.key(), first, last));
}

int ColumnFitter::WidestCell(int section, int first, int last) const {
  // Texts are ranked by the sum of their characters' advances, each character
  // measured once (codes, counts and sizes are short texts of few distinct
  // characters), so a long list costs one pass. The widest of the cells with a
  // picture and of those without are then laid out as the list does, which
  // adds the cell's margins and its picture.
  const QFontMetrics metrics(list_.font());
  std::array<int, 128> ascii;
  ascii.fill(-1);
  QHash<char16_t, int> others;
  const auto sum = [&](QStringView text) {
    int width = 0;
    for (const QChar c : text) {
      const char16_t code = c.unicode();
      if (code < ascii.size()) {
        if (ascii[code] < 0) ascii[code] = metrics.horizontalAdvance(c);
        width += ascii[code];
      } else {
        auto known = others.constFind(code);
        if (known == others.cend()) known = others.insert(code, metrics.horizontalAdvance(c));
        width += *known;
      }
    }
    return width;
  };
  struct Widest {
    int row = -1;
    int sum = -1;
  };
  Widest widest[2];  // without, with a picture
  QAbstractItemModel* model = list_.model();
  // Of those rows, the ones the list shows (a fill announces its rows in one batch).
  const int end = std::min({list_.ListCount(), model->rowCount(), last + 1});
  const int column = section + 1;
  for (int row = std::max(0, first); row < end; ++row) {
    Widest& kind = widest[list_.CellPicture(row, column) >= 0 ? 1 : 0];
    const int width = sum(list_.CellTextView(row, column));
    if (width > kind.sum) kind = {row, width};
  }
  int needed = 0;
  for (const Widest& kind : widest) {
    if (kind.row < 0) continue;
    const QString text = list_.CellText(kind.row, column);
    const int exact = metrics.horizontalAdvance(text);
    // The cell's own room beside its text: margins, picture, tick.
    const int around = std::max(0, list_.sizeHintForIndex(model->index(kind.row, section)).width() - exact);
    const int margin = 2 * (list_.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list_) + 1);
    needed = std::max(needed, std::max(kind.sum, exact) + std::max(around, margin) + 6);
  }
  return needed;
}

void ColumnFitter::SetHeadingIndent(int column, int pixels) {
  indents_.insert(column - 1, pixels);
  Fit();
}

void ColumnFitter::Fit() {
  QHeaderView* header = list_.horizontalHeader();
  const int sections = header->count();
  int room = list_.viewport()->width();
  QList<int> shared;
  int designShared = 0;
  QList<int> widths(sections, 0);
  for (int section = 0; section < sections; ++section) {
    if (!Shown(section)) continue;
    const bool whole = whole_.contains(section);
    widths[section] = Needed(section, whole);
    if (whole) {
      room -= widths[section];
    } else {
      shared << section;
      designShared += design_.value(section);
    }
  }
  if (others_ == OtherColumns::KeepDesignWidths || others_ == OtherColumns::WholeColumnsInView) {
    // Every column as designed or wider: the list scrolls sideways.
    for (int section = 0; section < sections; ++section)
      widths[section] = std::max(widths[section], design_.value(section));
    shared.clear();
  }
  if (others_ == OtherColumns::WholeColumnsInView) KeepWholeColumnsInView(widths);
  // The other columns share what is left, each at least as wide as its heading.
  int left = room;
  for (int section : shared) left -= widths[section];
  if (left > 0 && designShared > 0) {
    int given = 0;
    for (int i = 0; i < shared.size(); ++i) {
      const int section = shared[i];
      const int extra = i + 1 == shared.size() ? left - given : left * design_.value(section) / designShared;
      widths[section] += extra;
      given += extra;
    }
  }
  for (int section = 0; section < sections; ++section)
    if (Shown(section)) list_.setColumnWidth(section, widths[section]);
  PlaceBox();
}

bool ColumnFitter::Shown(int section) const {
  return !list_.isColumnHidden(section) && design_.value(section, 0) > 0;
}

void ColumnFitter::KeepWholeColumnsInView(QList<int>& widths) const {
  int last = -1;
  for (int section : whole_)
    if (section < widths.size() && Shown(section)) last = std::max(last, section);
  int excess = -list_.viewport()->width();
  QList<int> least(widths.size(), 0);
  for (int section = 0; section <= last; ++section) {
    if (!Shown(section)) continue;
    excess += widths[section];
    least[section] = Needed(section, whole_.contains(section));
  }
  // Each column gives in proportion to its design width, never below what it
  // needs; rounds repeat while some still has room to give.
  while (excess > 0) {
    int designGiving = 0;
    for (int section = 0; section <= last; ++section)
      if (Shown(section) && widths[section] > least[section]) designGiving += design_.value(section);
    if (designGiving == 0) break;
    int taken = 0;
    for (int section = 0; section <= last && taken < excess; ++section) {
      if (!Shown(section) || widths[section] <= least[section]) continue;
      const int share = std::max(1, excess * design_.value(section) / designGiving);
      const int take = std::min({share, widths[section] - least[section], excess - taken});
      widths[section] -= take;
      taken += take;
    }
    excess -= taken;
  }
}

void ColumnFitter::PlaceBox() {
  if (!box_) return;
  QHeaderView* header = list_.horizontalHeader();
  box_->resize(box_->sizeHint());
  if (header->minimumHeight() < box_->height()) header->setMinimumHeight(box_->height());
  box_->move(header->sectionViewportPosition(0) + 4, std::max(0, (header->height() - box_->height()) / 2));
  box_->setVisible(header->sectionViewportPosition(0) + header->sectionSize(0) > 4);
}

}  // namespace manager::parts
