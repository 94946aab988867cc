// The overlay's fast search against the plain scan: random libraries with
// Thai, Latin and separators in their names, and thousands of random texts
// typed and erased a character at a time. Every text must give exactly the
// songs, in exactly the order, that the plain scan gives.
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "player/search/TvSongIndex.h"

namespace player::test {
namespace {

const QStringList kPieces{
    "รัก", "ลม", "หนาว", "เธอ", "ใจ", "น้ำตา", "ไม่", "แล้ว", "ๆ", "ฯ", "ก", "ข", "ค", "เ", "ั", "่", "้",
    "love", "Love", "LOVE", "Night", "rain", "a", "B", "x", "Z", " ", "  ", "-", ".", "_", "'",
    "@", "$", "%", "*!*", "*+*", "#%", "#", " # ", "!", "*", "+", "/", "\\", "0", "1", "7", "10", "99",
    ".dat", ".DAT", ".mp3", "avseq", "é", "Ü", "漢", "😀", "İ"};

QString RandomText(QRandomGenerator& random, int pieces) {
  QString text;
  for (int i = 0; i < pieces; ++i) text += kPieces[random.bounded(kPieces.size())];
  return text;
}

TvSong RandomSong(QRandomGenerator& random, int n) {
  TvSong s;
  s.id = random.bounded(5) == 0 ? RandomText(random, 1) + QString::number(n) : QString::number(10000 + n);
  s.title = RandomText(random, 1 + random.bounded(4));
  s.artist = random.bounded(8) == 0 ? QString() : RandomText(random, 1 + random.bounded(3));
  s.album = RandomText(random, random.bounded(4));
  const QString folder = random.bounded(2) ? "/media/Karaoke/" : "/home/ร้าน/เพลง $%/";
  s.path = folder + RandomText(random, 1) + "/AVSEQ" + QString::number(random.bounded(100)) +
           (random.bounded(2) ? ".DAT" : ".mp3");
  s.timeStart = random.bounded(3) == 0 ? QString() : QString::number(random.bounded(30000));
  s.timeStop = random.bounded(3) == 0 ? QStringLiteral("-") : QString::number(random.bounded(300000));
  return s;
}

// `songs` random songs added to the index, their search texts kept in `texts`.
void AddRandomSongs(QRandomGenerator& random, int songs, TvSongIndex& index, QVector<QString>& texts) {
  for (int n = 0; n < songs; ++n) {
    const TvSong song = RandomSong(random, n);
    index.Add(song);
    texts.append(TvSongIndex::SearchText(song));
  }
}

// A text typed a character at a time, then erased a character at a time.
QStringList TypedThenErased(const QString& full) {
  QStringList steps;
  for (int k = 1; k <= full.size(); ++k) steps << full.left(k);
  for (int k = full.size() - 1; k >= 1; --k) steps << full.left(k);
  return steps;
}

// The plain scan's answer: every text holding the typed one, in order.
QVector<int> Holding(const QStringList& texts, const QString& text) {
  QVector<int> found;
  for (int i = 0; i < texts.size(); ++i)
    if (texts[i].contains(text, Qt::CaseSensitive)) found.append(i);
  return found;
}

// A text typed from a random start: a piece of a song's own search text
// (so it often matches), or random pieces.
QString TypedText(QRandomGenerator& random, const QVector<QString>& texts) {
  if (random.bounded(3) != 0 && !texts.isEmpty()) {
    const QString& from = texts[random.bounded(texts.size())];
    const int at = random.bounded(from.size());
    return from.mid(at, 1 + random.bounded(10));
  }
  return RandomText(random, 1 + random.bounded(4)).left(1 + random.bounded(10));
}

TEST(TvSongIndexProperty, FastFindGivesThePlainScansMatchesInItsOrder) {
  for (const quint32 seed : {11u, 12u, 13u}) {
    QRandomGenerator random(seed);
    TvSongIndex index;
    QVector<QString> texts;
    const int songs = 1500 + random.bounded(1500);
    AddRandomSongs(random, songs, index, texts);
    ASSERT_EQ(index.size(), songs);
    int checked = 0;
    for (int sequence = 0; sequence < 250; ++sequence) {
      const QString full = TypedText(random, texts);
      for (const QString& text : TypedThenErased(full)) {
        const QVector<int> expected = Holding(texts, text);
        ASSERT_EQ(index.FastFind(text), expected) << "seed " << seed << " text \"" << text.toStdString() << "\"";
        if (++checked % 25 == 0) {
          ASSERT_EQ(index.Find(text), expected) << text.toStdString();
        }
      }
    }
    EXPECT_GT(checked, 1000);
    // Each song comes back as it was searched.
    for (int i = 0; i < songs; i += 97) EXPECT_EQ(index.searchText(i), texts[i]);
  }
}

// A library large enough that common texts are narrowed on the helper
// threads, in parts: the parts must join in title order, songs kept as text
// (names the code page lacks) must merge in, and a text erased back to a
// shorter one must give that one's matches again.
TEST(TvSongIndexProperty, ManyMatchesNarrowedInPartsKeepThePlainScansOrder) {
  QRandomGenerator random(21);
  TvSongIndex index;
  QVector<QString> texts;
  AddRandomSongs(random, 24000, index, texts);
  // Texts most songs hold, then grow out of: the common prefixes.
  QStringList typed{"10001", "1000", "/media/karaoke/", "/home/ร้าน/เพลง $%", ".dat%", "avseq1", "*!*-*+*",
                    " #% ", " # 1", "รัก", "ๆๆ", "aa", "11", "0", "เธอ"};
  for (int k = 0; k < 40; ++k) typed << TypedText(random, texts);
  int checked = 0, large = 0;
  for (const QString& full : typed) {
    for (const QString& text : TypedThenErased(full)) {
      const QVector<int> expected = Holding(texts, text);
      ASSERT_EQ(index.FastFind(text), expected) << "text \"" << text.toStdString() << "\"";
      ++checked;
      if (expected.size() > 8192) ++large;
    }
  }
  EXPECT_GT(large, 20);  // the helpers had work to share
  EXPECT_GT(checked, 300);
}

// A list moved while helpers of its last narrowing may still be at work
// (its texts read from the list they were given): the move waits for them,
// so both lists answer as the plain scan does afterwards.
TEST(TvSongIndexProperty, AListMovedRightAfterANarrowingSearchesAsBefore) {
  QRandomGenerator random(5);
  TvSongIndex first, second;
  QVector<QString> firstTexts, secondTexts;
  for (int n = 0; n < 24000; ++n) {
    const TvSong song = RandomSong(random, n);
    (n % 3 ? first : second).Add(song);
    (n % 3 ? firstTexts : secondTexts).append(TvSongIndex::SearchText(song));
  }
  for (const QString& text : {QString("1"), QString("10"), QString("100")}) {
    first.FastFind(text);
    second.FastFind(text);
    // Each way, straight after a narrowing on several threads.
    std::swap(first, second);
    std::swap(firstTexts, secondTexts);
    ASSERT_EQ(first.FastFind(text + "0"), Holding(firstTexts, text + "0"));
    ASSERT_EQ(second.FastFind(text + "1"), Holding(secondTexts, text + "1"));
  }
  TvSongIndex moved(std::move(first));
  EXPECT_EQ(first.size(), 0);
  EXPECT_TRUE(first.FastFind("1").isEmpty());
  EXPECT_EQ(moved.FastFind("10"), Holding(firstTexts, "10"));
}

// Pages the process has taken from the system so far (its minor faults,
// every thread's).
long PagesTaken() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Keystrokes whose answers are most of a large list, typed and erased as
// the overlay does (it holds the last answer while the next is sought):
// once the first has been answered, they take no fresh pages, each a page
// fault that a virtual machine pays dearly for. The player gives large
// blocks back to the system as soon as they are freed, as here.
TEST(TvSongIndexProperty, LongAnswersKeystrokeAfterKeystrokeTakeNoFreshPages) {
  TvSongIndex::KeepLargeBlocksApart();
  QRandomGenerator random(8);
  TvSongIndex index;
  QVector<QString> texts;
  AddRandomSongs(random, 40000, index, texts);
  QStringList steps;
  for (const char* typed : {"/media/ka", ".dat%", "$", "1"}) steps << TypedThenErased(QString::fromUtf8(typed));
  QVector<int> shown;
  for (const QString& text : steps) {
    shown = index.FastFind(text);
    ASSERT_EQ(shown, Holding(texts, text)) << text.toStdString();
  }
  std::size_t longest = 0;
  const long before = PagesTaken();
  for (int round = 0; round < 3; ++round)
    for (const QString& text : steps) {
      shown = index.FastFind(text);
      longest = std::max(longest, std::size_t(shown.size()));
    }
  const long taken = PagesTaken() - before;
  // Each long answer in a block of its own would take its pages afresh.
  const long answerPages = long(longest * sizeof(int) / 4096);
  ASSERT_GT(answerPages, 20);
  EXPECT_LT(taken, answerPages) << taken << " pages taken over " << 3 * steps.size() << " keystrokes";
  EXPECT_EQ(shown, Holding(texts, steps.back()));
}

TEST(TvSongIndexProperty, FieldsStayApartWhateverTheNamesHold) {
  TvSongIndex index;
  TvSong s;
  s.id = "K$1";
  s.title = "A%B *+* C";
  s.artist = "#% band # x";
  s.album = "Hits @ $ 1";
  s.path = "/Songs/$dir%/A*!*.DAT";
  s.timeStart = "900";
  s.timeStop = "";
  index.Add(s);
  const TvSong back = index.song(0);
  EXPECT_EQ(back.id, "K$1");
  EXPECT_EQ(back.title, "a%b *+* c");
  EXPECT_EQ(back.artist, "#% band # x");
  EXPECT_EQ(back.album, "hits @ $ 1");
  EXPECT_EQ(back.path, "/Songs/$dir%/A*!*.DAT");  // as stored, for the queue
  EXPECT_EQ(back.timeStart, "900");
  EXPECT_EQ(back.timeStop, "");
  EXPECT_EQ(back.queueCells(), QStringList({"a%b *+* c ", "/Songs/$dir%/A*!*.DAT", "K$1", "900", ""}));
  EXPECT_EQ(index.FastFind("*+* c #% #%"), QVector<int>({0}));
}

}  // namespace
}  // namespace player::test
