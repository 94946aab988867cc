#pragma once
// The column text tool's edit of one whole grid column (title or artist of
// the import grid): replace every cell by one text, or cut characters at the
// front and the back and remove every occurrence of one character.
#include <QString>

namespace platform::widgets {
class ListGrid;
}

namespace manager::transfer {

struct ColumnTextEdit {
  QString front;     // count texts as typed: "2", "12abc", "-1"
  QString back;
  QString removeChar;
  QString replaceText;
};

// One cell: the front cut (count >= 0), then the back cut (0 < count <= length,
// else no back cut), then the removal of every character equal to the whole
// removeChar text.
QString CutCellText(const QString& cell, int front, int back, const QString& removeChar);

// Applies the edit to every row of the column. The counts are read first as
// whole 16-bit numbers (the front count plus one as well): a count beyond
// that raises Overflow (6) before any cell changes.
void ApplyColumnText(platform::widgets::ListGrid& grid, int column, const ColumnTextEdit& edit);

}  // namespace manager::transfer
