// Code page 874 as a table of its 256 bytes, built once through glibc iconv.
// The code page is single-byte, so decoding and encoding are table look-ups;
// bytes it leaves undefined decode to U+FFFD.
#include <QHash>
#include <array>
#include <iconv.h>

#include "platform/profile/Profile.h"

namespace platform::cp874 {
namespace {

// Both directions of the code page, filled once by the constructor; fromUnicode holds only defined
// high bytes, because ASCII is handled before any look-up.
struct Table {
  std::array<char16_t, 256> toUnicode{};
  QHash<char16_t, char> fromUnicode;

  Table() {
    iconv_t cd = iconv_open("UTF-16LE", "CP874");
    for (int b = 0; b < 256; ++b) {
      toUnicode[b] = u'\uFFFD';
      if (b < 0x80) {
        toUnicode[b] = char16_t(b);
        continue;
      }
      // Without a CP874 converter every high byte stays U+FFFD, so Encode then turns all non-ASCII
      // text into "?".
      if (cd == iconv_t(-1)) continue;
      char in = char(b);
      char* inPtr = &in;
      size_t inLeft = 1;
      unsigned char out[8];
      char* outPtr = reinterpret_cast<char*>(out);
      size_t outLeft = sizeof out;
      // Resets the converter's shift state, so no byte's result depends on the byte converted
      // before it.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // Only a result of exactly one UTF-16 unit (two little-endian bytes) is kept; anything else
      // leaves U+FFFD.
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && sizeof out - outLeft == 2)
        toUnicode[b] = char16_t(out[0] | (out[1] << 8));
    }
    if (cd != iconv_t(-1)) iconv_close(cd);
    for (int b = 0x80; b < 256; ++b)
      if (toUnicode[b] != u'\uFFFD') fromUnicode.insert(toUnicode[b], char(b));
  }
};

// A function-local static: the table is built on first use, and C++ makes that first build
// thread-safe.
const Table& TheTable() {
  static const Table table;
  return table;
}

}  // namespace

// An unmapped character such as U+4E00 becomes "?" and sets *lossless to false; ASCII is copied
// without a look-up.
QByteArray Encode(const QString& text, bool* lossless) {
  const Table& t = TheTable();
  QByteArray out;
  out.reserve(text.size());
  bool exact = true;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) {
      out.append(char(c));
      continue;
    }
    const auto it = t.fromUnicode.constFind(c);
    if (it != t.fromUnicode.constEnd()) {
      out.append(*it);
    } else {
      // A surrogate pair is one character: one "?".
      if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
      out.append('?');
      exact = false;
    }
  }
  if (lossless) *lossless = exact;
  return out;
}

QString Decode(const QByteArray& bytes) {
  const Table& t = TheTable();
  // One character per byte, written straight into the uninitialized buffer, so the result always
  // has bytes.size() characters.
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* p = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) p[i] = QChar(t.toUnicode[static_cast<unsigned char>(bytes[i])]);
  return out;
}

// Empty input has no undefined byte and answers true.
bool Defines(const QByteArray& bytes) {
  const Table& t = TheTable();
  for (const char b : bytes)
    if (t.toUnicode[static_cast<unsigned char>(b)] == u'\uFFFD') return false;
  return true;
}

}  // namespace platform::cp874
