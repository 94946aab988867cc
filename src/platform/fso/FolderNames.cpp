/*
 * Reads a folder's names into one byte string with their start offsets and dirent types, then
 * indexes them in an open-addressed table of 32-bit hashes; TypeOf encodes a wanted name to UTF-8
 * and probes that table, comparing bytes.
 */
#include "platform/fso/FolderNames.h"

#include <QFile>
#include <QHashFunctions>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <cstring>
#include <dirent.h>

namespace platform {

FolderNames::FolderNames(const QString& folder) {
  if (folder.isEmpty()) return;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return;
  read_ = true;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    starts_.push_back(quint32(names_.size()));
    names_.append(e->d_name);
    types_.push_back(e->d_type);
  }
  ::closedir(dir);
  starts_.push_back(quint32(names_.size()));
  std::size_t size = 16;
  while (size < types_.size() * 2) size *= 2;
  slots_.resize(size);
  for (std::size_t n = 0; n < types_.size(); ++n) {
    const quint32 hash = Hash(names_.data() + starts_[n], starts_[n + 1] - starts_[n]);
    std::size_t at = hash & (size - 1);
    while (slots_[at].entry != 0) at = (at + 1) & (size - 1);
    slots_[at] = {hash, quint32(n + 1)};
  }
}

quint32 FolderNames::Hash(const char* name, std::size_t size) { return quint32(qHashBits(name, size)); }

int FolderNames::TypeOf(QStringView name) const {
  if (!read_ || name.isEmpty()) return -1;
  // The name in the system's encoding of file names (UTF-8), made on the stack.
  QVarLengthArray<char, 256> wanted(name.size() * 3);
  QStringEncoder encoder(QStringEncoder::Utf8);
  wanted.resize(encoder.appendToBuffer(wanted.data(), name) - wanted.data());
  const quint32 hash = Hash(wanted.constData(), std::size_t(wanted.size()));
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask; slots_[at].entry != 0; at = (at + 1) & mask) {
    // A matching hash only narrows the search; the bytes decide.
    if (slots_[at].hash != hash) continue;
    const std::size_t n = slots_[at].entry - 1;
    const std::size_t length = starts_[n + 1] - starts_[n];
    if (length == std::size_t(wanted.size()) && std::memcmp(names_.data() + starts_[n], wanted.constData(), length) == 0)
      return types_[n];
  }
  return -1;
}

}  // namespace platform
