/*
 * Converts text between UTF-16 or UTF-8 and one byte per character of code page 874, through two
 * tables built on first use. Pack and PackUtf8 append to a string and take back a partial append
 * on failure, PackUtf8To writes into a buffer the caller sized, and Unpack maps each byte straight
 * back.
 */
#include "player/search/TvPackedText.h"

#include <QByteArray>
#include <array>
#include <vector>

#include "platform/basic/AsciiCase.h"
#include "platform/profile/Profile.h"

namespace player::tvpacked {
namespace {

// Both directions of the code page, read once from the shared CP874 table.
struct Tables {
  std::array<char16_t, 256> toChar{};
  // Indexed by any UTF-16 unit; -1 marks a character with no byte.
  std::vector<short> toByte = std::vector<short>(0x10000, -1);
  Tables() {
    QByteArray all(256, '\0');
    for (int b = 0; b < 256; ++b) all[b] = char(b);
    const QString chars = platform::cp874::Decode(all);
    for (int b = 0; b < 256 && b < chars.size(); ++b) {
      const char16_t c = chars.at(b).unicode();
      toChar[b] = c;
      // Bytes the code page leaves undefined decode to U+FFFD and get no reverse entry; when two
      // bytes give one character, the lower byte keeps it.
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
  for (const QChar c : text) {
    const short b = t.toByte[c.unicode()];
    if (b < 0) {
      // Drops the bytes of this text already appended, so out holds only whole texts.
      out.resize(before);
      return false;
    }
    out.push_back(char(b));
  }
  return true;
}

char* PackUtf8To(std::string_view utf8, bool lower, char* out) {
  const Tables& t = TheTables();
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    if (b0 < 0x80) {
      c = b0;
      i += 1;
    } else if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      c = char32_t(b0 & 0x1F) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      if (c < 0x80 || (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) != 0x80) return nullptr;
      i += 2;
    } else if ((b0 & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]), b2 = static_cast<unsigned char>(utf8[i + 2]);
      if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return nullptr;
      c = char32_t(b0 & 0x0F) << 12 | char32_t(b1 & 0x3F) << 6 | (b2 & 0x3F);
      // Overlong three-byte forms and surrogate halves are refused; four-byte sequences and
      // sequences cut short at the end fall to the last branch.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return nullptr;
      i += 3;
    } else {
      return nullptr;  // beyond the code page, or not UTF-8
    }
    const short b = t.toByte[c];
    if (b < 0) return nullptr;
    *out++ = lower ? platform::AsciiLower(char(b)) : char(b);
  }
  return out;
}

bool PackUtf8(std::string_view utf8, bool lower, std::string& out) {
  const std::size_t before = out.size();
  // Room for one byte per UTF-8 byte: three Thai letters take nine UTF-8 bytes and pack to three,
  // and the resize below trims the rest.
  out.resize(before + utf8.size());
  char* const end = PackUtf8To(utf8, lower, out.data() + before);
  out.resize(end ? std::size_t(end - out.data()) : before);
  return end != nullptr;
}

QString Unpack(const char* bytes, std::size_t size) {
  const Tables& t = TheTables();
  QString text(qsizetype(size), Qt::Uninitialized);
  QChar* data = text.data();
  for (std::size_t i = 0; i < size; ++i) data[i] = QChar(t.toChar[static_cast<unsigned char>(bytes[i])]);
  return text;
}

}  // namespace player::tvpacked
