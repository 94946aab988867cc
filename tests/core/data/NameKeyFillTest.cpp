// The title keys a library lacks, filled aside: a few thousand songs per
// transaction, each key the one thai_sort_key() makes of the title, another
// connection's write taken between two steps, the title index there at the
// end whatever the library lacked, a stopped fill whole and carried on by
// the next, a refused thread filling nothing.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "DataFixture.h"
#include "core/NameKeyFill.h"
#include "core/Schema.h"
#include "platform/basic/Threads.h"
#include "platform/db/Connection.h"
#include "support/KillPoints.h"

using core::schema::NameKeyFill;
using platform::db::Connection;

namespace {

class NameKeyFillTest : public tunora::test::DataTest {
 protected:
  static constexpr int kStep = 100;

  // Small libraries filled in many short steps: the test takes little work
  // however busy the machine, and the fill still spans many transactions.
  void SetUp() override {
    DataTest::SetUp();
    NameKeyFill::SetSongsPerStep(kStep);
  }
  void TearDown() override {
    NameKeyFill::Stop();
    NameKeyFill::SetSongsPerStep(NameKeyFill::kSongsPerStep);
    platform::threads::RefuseStarts(false);
    DataTest::TearDown();
  }

  // A library of `songs` songs without title keys, as another tool leaves it:
  // Thai and Latin titles, letter-case twins, an empty title and a NULL one.
  QString KeylessLibrary(int songs) {
    const QString file = home->file("karaoke.mdb");
    EXPECT_TRUE(core::schema::CreateDatabase(file, core::schema::Format::Current));
    Connection c;
    c.OpenFile(file);
    platform::db::Transaction tx(c);
    const QStringList words{"เพลง", "รัก", "น้ำตา", "ใจ", "Love", "love", "LOVE", "ไม้", "ก", "Zebra", ""};
    for (int i = 0; i < songs; ++i) {
      const QVariant title = i == 7 ? QVariant() : QVariant(words[i % words.size()] + words[(i / 11) % words.size()] +
                                                            QString::number(i % 97));
      c.Execute("INSERT INTO song (id, idAlbum, name, vote) VALUES (?1, '0001', ?2, 0)", {QString::number(10000 + i), title});
    }
    tx.Commit();
    EXPECT_EQ(Missing(c), songs);
    return file;
  }
  static qint64 Missing(Connection& c) {
    return c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NULL").toLongLong();
  }
  static qint64 Wrong(Connection& c) {
    return c.Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toLongLong();
  }
  // Waits until the condition holds; false when it never did.
  template <class Condition>
  static bool WaitFor(Condition condition, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
      if (clock.elapsed() > ms) return false;
      QThread::msleep(2);
    }
    return true;
  }
};

// The fill held as its third step begins (two committed, by the deletes of
// their journals), as a play count may come at any moment: another
// connection's write lands there at once, the fill goes on after it, and
// every key and the count are right at the end.
TEST_F(NameKeyFillTest, FillsEveryKeyRightWhileAnotherConnectionWrites) {
  const int songs = 30 * kStep;
  const QString file = KeylessLibrary(songs);
  const std::thread::id test = std::this_thread::get_id();
  std::mutex lock;
  std::condition_variable changed;
  int committed = 0;
  bool held = false, goOn = false;
  Connection other;
  {
    tunora::test::FileStepWatch watch("karaoke\\.mdb", [&](const QString& what, const QString& path) {
      if (std::this_thread::get_id() == test) return;
      std::unique_lock<std::mutex> guard(lock);
      if (what == "delete" && path.endsWith("-journal")) ++committed;
      if (what != "read lock" || committed != 2 || held) return;
      held = true;
      changed.notify_all();
      changed.wait(guard, [&] { return goOn; });
    }, true);
    other.OpenFile(file);
    EXPECT_FALSE(core::schema::FillNameSortKeys(other)) << "keys were missing";
    ASSERT_TRUE(WaitFor([&] {
      const std::lock_guard<std::mutex> guard(lock);
      return held || !NameKeyFill::Running();
    }));
    {
      const std::lock_guard<std::mutex> guard(lock);
      EXPECT_TRUE(held) << "the fill ran as one step";
    }
    // Between two steps: neither lock nor transaction held, some keys in.
    EXPECT_GT(Missing(other), 0);
    EXPECT_LT(Missing(other), songs);
    EXPECT_TRUE(other.UnlessLocked([&] { other.Execute("UPDATE song SET vote = vote + 1 WHERE id = '10001'"); }))
        << "the write met the fill's lock";
    {
      const std::lock_guard<std::mutex> guard(lock);
      goOn = true;
    }
    changed.notify_all();
    EXPECT_TRUE(NameKeyFill::Running());
    NameKeyFill::Wait();
  }
  EXPECT_EQ(Missing(other), 0);
  EXPECT_EQ(Wrong(other), 0);
  EXPECT_EQ(other.Scalar("SELECT vote FROM song WHERE id = '10001'").toInt(), 1);
  EXPECT_EQ(other.Scalar("PRAGMA integrity_check").toString(), "ok");
  EXPECT_TRUE(core::schema::FillNameSortKeys(other));
}

// Whatever a library lacks of the title order, the fill leaves every key
// right and the title index there, and the stock checks find it whole.
TEST_F(NameKeyFillTest, EndsWithEveryKeyAndTheTitleIndexWhateverTheLibraryLacked) {
  const struct {
    const char* lacks;
    const char* sql;
  } cases[] = {
      {"a few keys (songs retitled elsewhere)", "UPDATE song SET nameSortKey = NULL WHERE rowid % 40 = 0"},
      {"the title index (dropped by a tool)", "DROP INDEX song_name_key"},
      {"the trigger (dropped by a tool, a title changed meanwhile)",
       "DROP TRIGGER song_name_sort_key_stale; UPDATE song SET name = 'ไก่' WHERE rowid = 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lacks);
    QFile::remove(home->file("karaoke.mdb"));
    const QString file = KeylessLibrary(20 * kStep);
    Connection db;
    db.OpenFile(file);
    EXPECT_FALSE(core::schema::FillNameSortKeys(db));
    NameKeyFill::Wait();
    ASSERT_TRUE(core::schema::FillNameSortKeys(db));
    for (const QString& statement : QString::fromUtf8(c.sql).split("; ")) db.Execute(statement);
    EXPECT_FALSE(core::schema::FillNameSortKeys(db));
    NameKeyFill::Wait();
    EXPECT_EQ(Missing(db), 0);
    EXPECT_EQ(Wrong(db), 0);
    EXPECT_TRUE(core::schema::HasIndex(db, "song_name_key"));
    EXPECT_EQ(db.Scalar("PRAGMA integrity_check").toString(), "ok");
    EXPECT_TRUE(core::schema::FillNameSortKeys(db));
  }
}

TEST_F(NameKeyFillTest, AStoppedFillLeavesTheLibraryWholeAndTheNextGoesOn) {
  const int songs = 40 * kStep;
  const QString file = KeylessLibrary(songs);
  Connection c;
  c.OpenFile(file);
  NameKeyFill::Start(file);
  ASSERT_TRUE(WaitFor([&] { return Missing(c) < songs; }));
  NameKeyFill::Stop();
  const qint64 missing = Missing(c);
  EXPECT_GT(missing, 0);
  // Whole steps only, each key right.
  EXPECT_EQ(Wrong(c), missing);
  EXPECT_EQ((songs - missing) % kStep, 0);
  EXPECT_EQ(c.Scalar("PRAGMA integrity_check").toString(), "ok");

  EXPECT_FALSE(core::schema::FillNameSortKeys(c));
  NameKeyFill::Wait();
  EXPECT_EQ(Wrong(c), 0);
}

TEST_F(NameKeyFillTest, ARefusedThreadFillsNothingAndEndsNothing) {
  const QString file = KeylessLibrary(100);
  Connection c;
  c.OpenFile(file);
  platform::threads::RefuseStarts(true);
  EXPECT_FALSE(core::schema::FillNameSortKeys(c));
  EXPECT_EQ(platform::threads::RefusedStarts(), 1);
  EXPECT_FALSE(NameKeyFill::Running());
  NameKeyFill::Wait();
  EXPECT_EQ(Missing(c), 100);
  platform::threads::RefuseStarts(false);
  EXPECT_FALSE(core::schema::FillNameSortKeys(c));
  NameKeyFill::Wait();
  EXPECT_EQ(Wrong(c), 0);
}

}  // namespace
