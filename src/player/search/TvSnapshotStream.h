#pragma once
// The bytes of a kept file (the song list's snapshot), written and read front
// to back through a buffer, a large array straight between the file and its
// place in memory, and every byte summed on the way (TvSnapshotSum), so that
// a reader knows the file whole by its sum. A count beyond kMostItems, a
// short read or a failed write ends the stream.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// A sum of every byte, in whatever pieces they come, that any change of a
// byte (a disk's error, a damaged copy) changes: four lanes of eight bytes
// multiplied in turn, at the speed the memory gives them.
class TvSnapshotSum {
 public:
  void Add(const void* data, std::size_t bytes);
  std::uint64_t Value() const;

 private:
  static constexpr std::size_t kBlock = 32;
  void Blocks(const unsigned char* in, std::size_t count);
  std::uint64_t lanes_[4] = {1, 2, 3, 4};
  std::uint64_t total_ = 0;
  unsigned char pending_[kBlock];
  std::size_t pendingSize_ = 0;
};

// No list of a library holds more songs, folders or bytes than this: a
// count beyond it is a damaged file.
constexpr std::uint64_t kMostItems = std::uint64_t(1) << 32;

class TvSnapshotReader {
 public:
  explicit TvSnapshotReader(int fd);
  // The next bytes, summed; false at the file's end or a failed read.
  bool Take(void* into, std::size_t bytes);
  // The same, not summed: what follows the summed part.
  bool TakeBytes(void* into, std::size_t bytes);
  template <typename T>
  bool Value(T& value) {
    return Take(&value, sizeof value);
  }
  // A count of items of `itemBytes` each: false beyond what the rest of the
  // file can hold (a damaged count would otherwise ask for memory that is
  // not there).
  bool Count(std::uint64_t& count, std::size_t itemBytes = 1) {
    return Value(count) && count < kMostItems && count <= Left() / itemBytes;
  }
  bool Bytes(std::string& bytes);
  bool Bytes(QByteArray& bytes);
  bool Text(QString& text);
  template <typename T, typename A>
  bool Array(std::vector<T, A>& items) {
    std::uint64_t size = 0;
    if (!Count(size, sizeof(T))) return false;
    items.reserve(size);
    TakePagesAhead(items.data(), size * sizeof(T));
    items.resize(size);
    return Take(items.data(), size * sizeof(T));
  }
  // The file's end as TvSnapshotWriter::End put it: true when it came
  // where the bytes before it say, with their sum, and nothing follows it.
  bool TakeEnd();
  // The bytes taken so far, and their sum.
  std::uint64_t Offset() const { return consumed_ - (end_ - at_); }
  // The bytes of the file after those taken (all there may be, when the
  // system cannot say the file's size).
  std::uint64_t Left() const { return fileSize_ > Offset() ? fileSize_ - Offset() : 0; }
  std::uint64_t Sum() const { return sum_.Value(); }

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;
  static constexpr std::size_t kSummedPiece = 256 * 1024;
  // A large array's pages taken in one call, large ones where the system
  // has them, instead of a fault per page as the array is first written.
  static void TakePagesAhead(void* at, std::size_t bytes);
  bool Fill();
  bool ReadFully(char* out, std::size_t bytes);
  int fd_;
  std::uint64_t fileSize_;
  std::unique_ptr<char[]> buffer_;
  std::size_t at_ = 0, end_ = 0;
  std::uint64_t consumed_ = 0;
  TvSnapshotSum sum_;
};

class TvSnapshotWriter {
 public:
  explicit TvSnapshotWriter(int fd) : fd_(fd) {}
  void Put(const void* from, std::size_t bytes);
  template <typename T>
  void Value(const T& value) {
    Put(&value, sizeof value);
  }
  void Bytes(std::string_view bytes) {
    Value(std::uint64_t(bytes.size()));
    Put(bytes.data(), bytes.size());
  }
  void Text(const QString& text) {
    Value(std::uint64_t(text.size()));
    Put(text.constData(), std::size_t(text.size()) * sizeof(QChar));
  }
  template <typename T, typename A>
  void Array(const std::vector<T, A>& items) {
    Value(std::uint64_t(items.size()));
    Put(items.data(), items.size() * sizeof(T));
  }
  // The file's end: how many bytes came before it, their sum and a mark.
  void End();
  // Writes what the buffer holds; false when any write failed.
  bool Finish();
  // The bytes put so far, and their sum.
  std::uint64_t Written() const { return written_; }
  std::uint64_t Sum() const { return sum_.Value(); }

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;
  void Flush();
  void WriteFully(const char* from, std::size_t bytes);
  int fd_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  bool ok_ = true;
  TvSnapshotSum sum_;
};

}  // namespace player
