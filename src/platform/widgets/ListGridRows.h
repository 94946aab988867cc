#pragma once
// Rows for a ListGrid made in one block: every cell of every row lies one
// after another in one text, so a fill of 20,000 rows makes no string per
// cell; a cell becomes a QString only when it is read (the view asks for the
// rows it shows). Each row holds the same number of cells; a cell is made of
// parts (Put) and closed with EndCell, or given whole with Cell.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>
#include <vector>

namespace platform::widgets {

class ListGridRows {
 public:
  explicit ListGridRows(int columns, qsizetype rowsHint = 0);
  ListGridRows(ListGridRows&&) noexcept = default;
  ListGridRows& operator=(ListGridRows&&) noexcept = default;
  ~ListGridRows();

  // Appends to the cell being made.
  void Put(QStringView part);
  // Appends UTF-8 as QString::fromUtf8 reads it (bad bytes and all).
  void PutUtf8(QByteArrayView utf8);
  // The cell being made, as put so far; valid until the next change.
  QStringView CellSoFar() const;
  // Keeps `length` units of the cell being made from unit `from` of it.
  void KeepOfCell(qsizetype from, qsizetype length);
  void EndCell();
  // The cell ended last; valid until the next change.
  QStringView LastCell() const;
  // The picture (its number in the grid's image list) of a cell of the row being made.
  void SetPicture(int column, int number) { SetPicture(Rows(), column, number); }
  // The picture of a cell of a complete row.
  void SetPicture(int row, int column, int number);
  void Cell(QStringView text) {
    Put(text);
    EndCell();
  }

  int Columns() const { return columns_; }
  // Complete rows.
  int Rows() const { return int(ends_.size() / std::size_t(columns_)); }
  // A cell (from 0) of a complete row.
  QStringView CellView(int row, int column) const;
  // Its picture, -1 for none.
  int Picture(int row, int column) const;

 private:
  QStringView Text() const { return QStringView(text_.data(), qsizetype(text_.size())); }

  int columns_;
  std::vector<char16_t> text_;
  qsizetype cellStart_ = 0;     // where the cell being made begins
  std::vector<quint32> ends_;   // where each cell ends in text_
  std::vector<int> pictures_;   // by row and column, once one is set
  QStringDecoder utf8_;
};

}  // namespace platform::widgets
