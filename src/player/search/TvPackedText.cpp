#include "player/search/TvPackedText.h"

#include <QByteArray>
#include <array>
#include <vector>

#include "platform/profile/Profile.h"

namespace player::tvpacked {
namespace {

// Both directions of the code page, read once from the shared CP874 table.
struct Tables {
  std::array<char16_t, 256> toChar{};
  std::vector<short> toByte = std::vector<short>(0x10000, -1);
  Tables() {
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = char(b);
    const QString chars = platform::cp874::Decode(all);
    for (int b = 0; b < 256 && b < chars.size(); ++b) {
      const char16_t c = chars.at(b).unicode();
      toChar[b] = c;
      if (c != u'\uFFFD' && toByte[c] < 0) toByte[c] = short(b);
    }
  }
};

const Tables& TheTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

bool Pack(QStringView text, std::string& out) {
  const Tables& t = TheTables();
  const std::size_t before = out.size();
  out.resize(before + std::size_t(text.size()));
  char* to = out.data() + before;
  for (const QChar c : text) {
    const short b = t.toByte[c.unicode()];
    if (b < 0) {
      out.resize(before);
      return false;
    }
    *to++ = char(b);
  }
  return true;
}

QString Unpack(const char* bytes, std::size_t size) {
  const Tables& t = TheTables();
  QString text(qsizetype(size), Qt::Uninitialized);
  QChar* data = text.data();
  for (std::size_t i = 0; i < size; ++i) data[i] = QChar(t.toChar[static_cast<unsigned char>(bytes[i])]);
  return text;
}

}  // namespace player::tvpacked
