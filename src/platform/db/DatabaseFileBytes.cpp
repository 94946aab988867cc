#include "platform/db/DatabaseFileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace platform::db {
namespace {

std::function<void(const QString&)>& BetweenLengthReads() {
  static std::function<void(const QString&)> call;
  return call;
}

quint32 BigEndian32(const QByteArray& bytes, int at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
  return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// A library in write-ahead-log mode whose log has frames in it: a
// checkpoint may be writing them into the file under a reader's feet, the
// header's page count first. (In rollback mode a read lock keeps every
// writer out of the file, and a journal left by a killed write has been
// rolled back before a read begins.)
bool PagesMayMove(const QString& path, const QByteArray& header) {
  constexpr qint64 kWalHeaderBytes = 32;
  const bool wal = quint8(header[18]) == 2 || quint8(header[19]) == 2;
  return wal && QFileInfo(path + QStringLiteral("-wal")).size() > kWalHeaderBytes;
}

sqlite3_file* MainFileOf(sqlite3* handle) {
  sqlite3_file* file = nullptr;
  if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return nullptr;
  return file;
}

}  // namespace

DatabaseFileBytes::DatabaseFileBytes(sqlite3* handle) : handle_(handle), file_(MainFileOf(handle)) {}

DatabaseFileBytes::DatabaseFileBytes(const QString& path) : own_(true) {
  // SQLite opens the file at once and reads nothing of it until a statement does.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle_, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_extended_result_codes(handle_, 1);
    file_ = MainFileOf(handle_);
  }
}

DatabaseFileBytes::~DatabaseFileBytes() {
  if (own_) sqlite3_close_v2(handle_);
}

qint64 DatabaseFileBytes::Size() const {
  sqlite3_int64 size = 0;
  if (!file_ || file_->pMethods->xFileSize(file_, &size) != SQLITE_OK) return -1;
  return size;
}

std::optional<QByteArray> DatabaseFileBytes::Read(qint64 offset, qint64 length) const {
  const qint64 size = Size();
  if (size < 0) return std::nullopt;
  QByteArray bytes(int(qBound(qint64(0), qMin(length, size - offset), qint64(1) << 30)), Qt::Uninitialized);
  if (!bytes.isEmpty() && !ReadInto(bytes.data(), int(bytes.size()), offset)) return std::nullopt;
  return bytes;
}

bool DatabaseFileBytes::ReadInto(char* data, int length, qint64 offset) const {
  // A read past the end comes back SQLITE_IOERR_SHORT_READ, the rest zeros.
  return file_ && file_->pMethods->xRead(file_, data, length, offset) == SQLITE_OK;
}

FileLength LengthAgainstHeader(const DatabaseFileBytes& file, const QString& path) {
  const qint64 size = file.Size();
  if (BetweenLengthReads()) BetweenLengthReads()(path);
  const std::optional<QByteArray> header = file.Read(0, 100);
  if (size < 0 || !header) return FileLength::Unknown;
  if (header->size() < 100) return FileLength::ShortHeader;
  if (PagesMayMove(path, *header)) return FileLength::Unknown;
  const quint32 sizeField = (quint32(quint8(header->at(16))) << 8) | quint32(quint8(header->at(17)));
  const quint32 pageSize = sizeField == 1 ? 65536 : sizeField;
  if (pageSize < 512) return FileLength::Unknown;
  // The header's page count holds only while its change counter is the one
  // it was written with (older writers leave it stale).
  const quint32 pages = BigEndian32(*header, 28);
  const bool countHolds = BigEndian32(*header, 92) == BigEndian32(*header, 24) && pages != 0;
  if (countHolds && size < qint64(pages) * pageSize) return FileLength::ShorterThanHeader;
  return size % pageSize != 0 ? FileLength::PartPage : FileLength::Whole;
}

void SetBetweenLengthReadsForTests(std::function<void(const QString& path)> call) {
  BetweenLengthReads() = std::move(call);
}

}  // namespace platform::db
