// The search of one song's packed text against the standard library's
// find: needles of every length about the sixteen- and thirty-two-byte
// steps, repeated bytes, and bytes after the text that hold the needle but
// must never match.
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <string>

#include "player/search/TvByteSearch.h"

namespace player::test {
namespace {

TEST(TvByteSearch, FindsWhatFindFinds) {
  struct Case {
    std::string text, needle;
    std::size_t from;
  };
  const Case cases[] = {
      {"aaaa", "aaa", 0},                  // overlapping repeats
      {"aaaa", "aaa", 1},                  //
      {"aaaa", "aaa", 2},                  // no room left
      {"abab", "bab", 0},                  //
      {"xyz", "xyz", 0},                   // the whole text
      {"xyz", "xyzz", 0},                  // longer than the text
      {"abc", "c", 3},                     // from the end
      {std::string(40, 'a') + "b", std::string(17, 'a') + "b", 0},
      {std::string(31, '1') + "10" + std::string(31, '0'), "10", 0},
      {std::string(33, '1') + "10", "110", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tvpacked::FindFrom(c.text, c.needle, c.from, 0), std::string_view(c.text).find(c.needle, c.from))
        << c.text << " / " << c.needle << " from " << c.from;
  }
}

TEST(TvByteSearch, NeverMatchesPastTheTextEvenWhereTheBytesAfterItDo) {
  QRandomGenerator random(5);
  const std::string alphabet = "ab10.\xA1\xB5";  // few bytes: many partial matches
  for (int round = 0; round < 20000; ++round) {
    const std::size_t size = random.bounded(100);
    std::string buffer;
    for (std::size_t k = 0; k < size + 64; ++k) buffer += alphabet[random.bounded(int(alphabet.size()))];
    std::string needle;
    const std::size_t n = 1 + random.bounded(40);
    // Often a piece of the buffer itself, reaching past the text's end.
    if (random.bounded(2) && buffer.size() > n) {
      needle = buffer.substr(random.bounded(int(buffer.size() - n)), n);
    } else {
      for (std::size_t k = 0; k < n; ++k) needle += alphabet[random.bounded(int(alphabet.size()))];
    }
    const std::string_view text(buffer.data(), size);
    const std::size_t from = random.bounded(int(size) + 2);
    const std::size_t readable = random.bounded(65);
    ASSERT_EQ(tvpacked::FindFrom(text, needle, from, readable), text.find(needle, from))
        << "text \"" << std::string(text) << "\" needle \"" << needle << "\" from " << from;
  }
}

}  // namespace
}  // namespace player::test
