#include "platform/db/ThaiSortKey.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <thread>
#include <unicode/ucol.h>

#include "platform/basic/Threads.h"

namespace platform::db {
namespace {

struct CloseCollator {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

// The collator the THAI collation compares with: Thai rules, case and
// nothing else ignored, text normalised first.
UCollator* Collator() {
  thread_local std::unique_ptr<UCollator, CloseCollator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, CloseCollator> made(ucol_open("th", &status));
    if (U_FAILURE(status)) return std::unique_ptr<UCollator, CloseCollator>();
    ucol_setAttribute(made.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(made.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(made.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(made.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return made;
  }();
  return collator.get();
}

}  // namespace

QByteArray ThaiSortKey(QStringView text) {
  QByteArray key(qsizetype(text.size()) * 4 + 16, Qt::Uninitialized);
  const auto* units = reinterpret_cast<const UChar*>(text.utf16());
  const int32_t length = int32_t(text.size());
  int32_t used = 0;
  if (UCollator* collator = Collator()) {
    used = ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (used > key.size()) {
      key.resize(used);
      used = ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
  }
  // ICU's key ends with its only zero byte, so a key is never the start of
  // another. Texts the collator calls equal then go by their UTF-16 code
  // units, as the collation breaks its ties.
  key.resize(used);
  key.reserve(used + text.size() * 2);
  for (const QChar c : text) {
    key.append(char(c.unicode() >> 8));
    key.append(char(c.unicode() & 0xFF));
  }
  return key;
}

std::vector<QByteArray> ThaiSortKeysOfUtf8(const std::vector<QByteArray>& texts) {
  std::vector<QByteArray> keys(texts.size());
  // Parts big enough that a thread's start and its collator pay off.
  constexpr std::size_t kLeastPerPart = 4096;
  const std::size_t cores = platform::UsableCores();
  const std::size_t parts = std::clamp<std::size_t>(texts.size() / kLeastPerPart, 1, std::min<std::size_t>(cores, 8));
  const std::size_t perPart = (texts.size() + parts - 1) / parts;
  platform::RunParts(parts, [&](std::size_t part) {
    const std::size_t end = std::min(texts.size(), (part + 1) * perPart);
    for (std::size_t i = part * perPart; i < end; ++i) keys[i] = ThaiSortKey(QString::fromUtf8(texts[i]));
  });
  return keys;
}

}  // namespace platform::db
