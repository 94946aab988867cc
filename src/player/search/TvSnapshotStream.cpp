/*
 * Reads and writes a kept file as a buffered byte stream under a running checksum. TvSnapshotSum
 * folds bytes 32 at a time into four lanes and holds a partial block until more come, so its value
 * does not depend on how the bytes were split. The writer sums and buffers each Put and closes
 * with End; the reader sums each Take, serving small reads from its buffer and large ones straight
 * from the file, and TakeEnd checks what End wrote.
 */
#include "player/search/TvSnapshotStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/basic/LargePages.h"

namespace player {

namespace {
constexpr std::uint64_t kPrime = 0x9E3779B97F4A7C15ull;
// What a kept file ends with, after its length and sum.
constexpr char kEndMark[8] = {'T', 'N', 'S', 'L', 'E', 'N', 'D', '1'};
}  // namespace

void TvSnapshotSum::Add(const void* data, std::size_t bytes) {
  const auto* in = static_cast<const unsigned char*>(data);
  // First completes a block left pending by an earlier call: with 20 pending, adding 50 bytes
  // takes 12 to finish it, runs one whole block from the input and keeps the last 6 pending.
  while (bytes > 0 && pendingSize_ > 0) {
    pending_[pendingSize_++] = *in++;
    --bytes;
    if (pendingSize_ == kBlock) {
      Blocks(pending_, 1);
      pendingSize_ = 0;
    }
  }
  if (bytes == 0) return;
  // The pending block is empty here.
  const std::size_t whole = bytes / kBlock;
  Blocks(in, whole);
  in += whole * kBlock;
  bytes -= whole * kBlock;
  std::memcpy(pending_, in, bytes);
  pendingSize_ = bytes;
}

std::uint64_t TvSnapshotSum::Value() const {
  // Folds in the block count, each lane and then the pending bytes one by one, so bytes not yet
  // making a whole block still change the value.
  std::uint64_t sum = total_ * kPrime;
  for (const std::uint64_t lane : lanes_) sum = (sum ^ lane) * kPrime;
  for (std::size_t k = 0; k < pendingSize_; ++k) sum = (sum ^ pending_[k]) * kPrime;
  return sum ^ (sum >> 29);
}

void TvSnapshotSum::Blocks(const unsigned char* in, std::size_t count) {
  for (std::size_t b = 0; b < count; ++b, in += kBlock) {
    for (std::size_t l = 0; l < 4; ++l) {
      std::uint64_t word;
      std::memcpy(&word, in + l * 8, 8);
      lanes_[l] = ((lanes_[l] ^ word) * kPrime) ^ (lanes_[l] >> 31);
    }
  }
  total_ += count;
}

namespace {

std::uint64_t FileSize(int fd) {
  struct stat info;
  // The largest value when the size is unknown, so the check of Count against Left() does not cut
  // such a stream short.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::numeric_limits<std::uint64_t>::max();
  return std::uint64_t(info.st_size);
}

}  // namespace

TvSnapshotReader::TvSnapshotReader(int fd)
    : fd_(fd), fileSize_(FileSize(fd)), buffer_(std::make_unique_for_overwrite<char[]>(kBuffer)) {}

bool TvSnapshotReader::Take(void* into, std::size_t bytes) {
  // A piece at a time, each summed while the processor's cache still holds
  // it: a large array summed after it was read whole comes from memory again.
  auto* out = static_cast<char*>(into);
  while (bytes > 0) {
    const std::size_t piece = std::min(bytes, kSummedPiece);
    if (!TakeBytes(out, piece)) return false;
    sum_.Add(out, piece);
    out += piece;
    bytes -= piece;
  }
  return true;
}

bool TvSnapshotReader::TakeEnd() {
  // Taken before the length and sum are read, since reading them adds them to the sum, just as End
  // took its values before putting them.
  const std::uint64_t offset = Offset(), summed = Sum();
  std::uint64_t length = 0, sum = 0;
  char end[sizeof kEndMark];
  char more = 0;
  // The last one-byte read must fail, so nothing may follow the mark.
  return Value(length) && length == offset && Value(sum) && sum == summed && Take(end, sizeof end) &&
         std::memcmp(end, kEndMark, sizeof end) == 0 && !TakeBytes(&more, 1);
}

bool TvSnapshotReader::TakeBytes(void* into, std::size_t bytes) {
  auto* out = static_cast<char*>(into);
  const std::size_t buffered = std::min(bytes, end_ - at_);
  std::memcpy(out, buffer_.get() + at_, buffered);
  at_ += buffered;
  out += buffered;
  bytes -= buffered;
  if (bytes == 0) return true;
  // A remainder of half the buffer or more goes straight into the destination; a smaller one
  // refills the buffer, repeating on short reads.
  if (bytes >= kBuffer / 2) return ReadFully(out, bytes);
  if (!Fill()) return false;
  return TakeBytes(out, bytes);
}

bool TvSnapshotReader::Bytes(std::string& bytes) {
  std::uint64_t size = 0;
  if (!Count(size)) return false;
  bytes.reserve(size);
  TakePagesAhead(bytes.data(), size);
  bytes.resize(size);
  return Take(bytes.data(), size);
}

bool TvSnapshotReader::Bytes(QByteArray& bytes) {
  std::uint64_t size = 0;
  if (!Count(size)) return false;
  bytes.resize(qsizetype(size));
  return Take(bytes.data(), size);
}

bool TvSnapshotReader::Text(QString& text) {
  std::uint64_t size = 0;
  if (!Count(size, sizeof(QChar))) return false;
  text.resize(qsizetype(size));
  return Take(text.data(), size * sizeof(QChar));
}

void TvSnapshotReader::TakePagesAhead(void* at, std::size_t bytes) {
  if (bytes < kBuffer) return;
  platform::AdviseLargePages(at, bytes);
  platform::CommitPages(at, bytes);
}

bool TvSnapshotReader::Fill() {
  // Emptied first, so a failed read leaves no stale bytes for Offset() or TakeBytes to see.
  at_ = end_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.get(), kBuffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    end_ = std::size_t(got);
    consumed_ += std::uint64_t(got);
    return true;
  }
}

bool TvSnapshotReader::ReadFully(char* out, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t got = ::read(fd_, out, bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    bytes -= std::size_t(got);
    consumed_ += std::uint64_t(got);
  }
  return true;
}

void TvSnapshotWriter::Put(const void* from, std::size_t bytes) {
  const auto* in = static_cast<const char*>(from);
  // Counted and summed on entry, so Written() and Sum() include bytes still in the buffer.
  written_ += bytes;
  sum_.Add(from, bytes);
  if (bytes >= kBuffer / 2) {
    // The buffer goes out first so the bytes stay in order.
    Flush();
    WriteFully(in, bytes);
    return;
  }
  if (buffer_.size() + bytes > kBuffer) Flush();
  buffer_.append(in, bytes);
}

void TvSnapshotWriter::End() {
  const std::uint64_t length = written_, sum = Sum();
  Value(length);
  Value(sum);
  Put(kEndMark, sizeof kEndMark);
}

bool TvSnapshotWriter::Finish() {
  Flush();
  return ok_;
}

void TvSnapshotWriter::Flush() {
  WriteFully(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void TvSnapshotWriter::WriteFully(const char* from, std::size_t bytes) {
  // After one failed write every later one is skipped; Finish reports it.
  while (ok_ && bytes > 0) {
    const ssize_t put = ::write(fd_, from, bytes);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      ok_ = false;
      return;
    }
    from += put;
    bytes -= std::size_t(put);
  }
}

}  // namespace player
