/*
 * Edits one column of a ListGrid in every row, either by writing one replacement text or by
 * cutting characters from each cell.
 */
#include "manager/transfer/ColumnText.h"

#include "platform/basic/Basic.h"
#include "platform/widgets/ListGrid.h"

namespace manager::transfer {

QString CutCellText(const QString& cell, int front, int back, const QString& removeChar) {
  QString s = cell;
  // Example: "abcdef" with front 2, back 1 and removeChar "c" becomes "cdef", then "cde", then
  // "de". A front beyond the length leaves an empty text.
  if (front >= 0) s = s.mid(front);
  if (back > 0 && back <= s.size()) s.chop(back);
  // Only a one-character text equals a character of the cell.
  if (removeChar.size() == 1) s.remove(removeChar.at(0), Qt::CaseSensitive);
  return s;
}

void ApplyColumnText(platform::widgets::ListGrid& grid, int column, const ColumnTextEdit& edit) {
  const int front = platform::basic::ValInt(edit.front);
  platform::basic::CInt(double(front) + 1);
  const int back = platform::basic::ValInt(edit.back);
  // A replacement of only spaces counts as empty, so the cuts are applied to the cells instead.
  const QString replacement = edit.replaceText.trimmed();
  for (int row = 0; row < grid.ListCount(); ++row) {
    grid.SetCellText(row, column,
                     replacement.isEmpty() ? CutCellText(grid.CellText(row, column), front, back, edit.removeChar)
                                           : replacement);
  }
}

}  // namespace manager::transfer
