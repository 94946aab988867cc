#include "platform/widgets/ListGridRows.h"

#include <algorithm>
#include <functional>

namespace platform::widgets {
namespace {

// The memory of the last block freed, for the next one: a list filled again
// and again (each search) writes into pages it already has, instead of asking
// the system for fresh ones at every fill, whose first touch is dear.
struct Spare {
  std::vector<char16_t> text;
  std::vector<quint32> ends;
  std::vector<int> pictures;
};
thread_local Spare spare;

}  // namespace

ListGridRows::ListGridRows(int columns, qsizetype rowsHint)
    : columns_(std::max(1, columns)),
      // As QString::fromUtf8: every piece on its own, a byte-order mark at its start dropped.
      utf8_(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless) {
  text_.swap(spare.text);
  ends_.swap(spare.ends);
  pictures_.swap(spare.pictures);
  text_.clear();
  ends_.clear();
  pictures_.clear();
  if (rowsHint > 0) {
    ends_.reserve(std::size_t(rowsHint) * std::size_t(columns_));
    text_.reserve(std::size_t(rowsHint) * std::size_t(columns_) * 12);
  }
}

ListGridRows::~ListGridRows() {
  if (text_.capacity() > spare.text.capacity()) spare.text.swap(text_);
  if (ends_.capacity() > spare.ends.capacity()) spare.ends.swap(ends_);
  if (pictures_.capacity() > spare.pictures.capacity()) spare.pictures.swap(pictures_);
}

void ListGridRows::Put(QStringView part) {
  if (part.isEmpty()) return;
  // A part of the text itself (a cell repeated) is found again after it grew.
  const std::less_equal<const char16_t*> notAfter;
  const char16_t* base = text_.data();
  const bool inside = notAfter(base, part.utf16()) && !notAfter(base + text_.size(), part.utf16());
  const std::size_t offset = inside ? std::size_t(part.utf16() - base) : 0;
  const std::size_t at = text_.size();
  text_.resize(at + std::size_t(part.size()));  // grows by doubling
  const char16_t* from = inside ? text_.data() + offset : part.utf16();
  std::copy(from, from + part.size(), text_.data() + at);
}

void ListGridRows::PutUtf8(QByteArrayView utf8) {
  if (utf8.isEmpty()) return;
  const std::size_t at = text_.size();
  // Plain ASCII (codes, sizes, file names, marks) is widened unit by unit;
  // anything else goes to the decoder from its start.
  const std::size_t count = std::size_t(utf8.size());
  text_.resize(at + count);
  char16_t* out = text_.data() + at;
  std::size_t n = 0;
  for (const auto* in = reinterpret_cast<const unsigned char*>(utf8.data()); n < count && in[n] < 0x80; ++n)
    out[n] = char16_t(in[n]);
  if (n == count) return;
  text_.resize(at + std::size_t(utf8_.requiredSpace(utf8.size())));
  auto* begin = reinterpret_cast<QChar*>(text_.data() + at);
  QChar* end = utf8_.appendToBuffer(begin, utf8);
  text_.resize(at + std::size_t(end - begin));
}

QStringView ListGridRows::CellSoFar() const { return Text().mid(cellStart_); }

void ListGridRows::KeepOfCell(qsizetype from, qsizetype length) {
  char16_t* cell = text_.data() + cellStart_;
  std::copy(cell + from, cell + from + length, cell);
  text_.resize(std::size_t(cellStart_ + length));
}

void ListGridRows::EndCell() {
  ends_.push_back(quint32(text_.size()));
  cellStart_ = qsizetype(text_.size());
}

QStringView ListGridRows::LastCell() const {
  if (ends_.empty()) return {};
  const qsizetype begin = ends_.size() == 1 ? 0 : qsizetype(ends_[ends_.size() - 2]);
  return Text().mid(begin, qsizetype(ends_.back()) - begin);
}

void ListGridRows::SetPicture(int row, int column, int number) {
  if (row < 0 || row > Rows() || column < 0 || column >= columns_) return;
  const std::size_t cell = std::size_t(row) * std::size_t(columns_) + std::size_t(column);
  if (pictures_.size() <= cell) pictures_.resize(std::max(cell + 1, 2 * pictures_.size()), -1);
  pictures_[cell] = number;
}

int ListGridRows::Picture(int row, int column) const {
  const std::size_t cell = std::size_t(row) * std::size_t(columns_) + std::size_t(column);
  return cell < pictures_.size() ? pictures_[cell] : -1;
}

QStringView ListGridRows::CellView(int row, int column) const {
  const std::size_t cell = std::size_t(row) * std::size_t(columns_) + std::size_t(column);
  const qsizetype begin = cell == 0 ? 0 : qsizetype(ends_[cell - 1]);
  return Text().mid(begin, qsizetype(ends_[cell]) - begin);
}

}  // namespace platform::widgets
