/*
 * Records, process-wide under one mutex, the looks at each folder path still alive, each with an
 * id and a start time: a Look adds itself when made and removes itself when destroyed, and
 * HeldSince reads the earliest start.
 */
#include "platform/fso/FolderLooksUnderWay.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Started {
  std::uint64_t id;
  FolderLooksUnderWay::Clock::time_point at;
};

struct Record {
  std::mutex lock;
  std::uint64_t lastId = 0;
  std::map<QByteArray, std::vector<Started>> looks;
};

// Never destroyed: a look held by the system may outlive every static.
Record& Looks() {
  static auto* record = new Record;
  return *record;
}

QByteArray KeyOf(QByteArrayView path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path.toByteArray();
}

}  // namespace

FolderLooksUnderWay::Look::Look(QByteArrayView path, Clock::time_point began) : path_(KeyOf(path)) {
  Record& record = Looks();
  const std::lock_guard<std::mutex> guard(record.lock);
  id_ = ++record.lastId;
  std::vector<Started>& looks = record.looks[path_];
  looks.push_back({id_, began});
  // A look may be given a start earlier than those already recorded, so the list is kept sorted by
  // start and its front is the oldest.
  std::sort(looks.begin(), looks.end(), [](const Started& a, const Started& b) { return a.at < b.at; });
}

FolderLooksUnderWay::Look::~Look() {
  Record& record = Looks();
  const std::lock_guard<std::mutex> guard(record.lock);
  const auto found = record.looks.find(path_);
  if (found == record.looks.end()) return;
  // Removed by id, since two looks at one path may share a start time.
  std::erase_if(found->second, [&](const Started& look) { return look.id == id_; });
  if (found->second.empty()) record.looks.erase(found);
}

std::optional<FolderLooksUnderWay::Clock::time_point> FolderLooksUnderWay::HeldSince(QByteArrayView path) {
  Record& record = Looks();
  const std::lock_guard<std::mutex> guard(record.lock);
  const auto found = record.looks.find(KeyOf(path));
  if (found == record.looks.end() || found->second.empty()) return std::nullopt;
  return found->second.front().at;  // in the order they began
}

}  // namespace platform
