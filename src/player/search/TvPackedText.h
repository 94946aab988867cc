#pragma once
// One byte per character for the overlay's search texts: ASCII as it is and
// the rest of the Thai code page (874) on its single byte, so 200,000 songs
// take about 20 MB instead of 40 MB of UTF-16. A text with a character the
// code page lacks cannot be packed; its song is kept as it is.
#include <QString>
#include <string>
#include <string_view>

namespace player::tvpacked {

// Appends the packed bytes of text to out; false (out unchanged) when a
// character has no byte.
bool Pack(QStringView text, std::string& out);
QString Unpack(const char* bytes, std::size_t size);
// The same from UTF-8 text, Latin capitals made small when lower is set
// (the code page's other characters have no case).
bool PackUtf8(std::string_view utf8, bool lower, std::string& out);
// The same written at `out`, which has room for utf8.size() bytes (a
// character never packs to more bytes than its UTF-8 takes): the end of
// what was written, or null when a character has no byte.
char* PackUtf8To(std::string_view utf8, bool lower, char* out);

}  // namespace player::tvpacked
