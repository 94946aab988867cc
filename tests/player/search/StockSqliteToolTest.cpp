// The library file stays one the stock sqlite3 shell can check and change
// after the player used it: the player's start and a list search leave no
// index that needs our Thai collation, and songs the shell adds or retitles
// take their place in Thai title order at our next search.
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "core/Conn.h"
#include "core/NameKeyFill.h"
#include "core/Schema.h"
#include "core/modMainConnect.h"
#include "player/search/SongPrefixSearch.h"
#include "player/search/TvSongIndex.h"
#include "player/search/frmFindMusicTV.h"
#include "core/Forms.h"
#include "player/window/PlayerFixture.h"

namespace player::test {
namespace {

class StockSqliteToolTest : public PlayerFixture {
 protected:
  // Runs the stock shell on the library; its output, or the failure.
  QString Shell(const QString& sql) {
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (shell.isEmpty()) return "no sqlite3 shell installed";
    QProcess p;
    p.start(shell, {"-bail", home->file("karaoke.mdb"), sql});
    if (!p.waitForFinished(30000)) return "sqlite3 did not finish";
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitCode() != 0 || !err.isEmpty()) return "failed: " + err;
    return out;
  }
  QStringList ListSearch(const QString& typed, int mode) {
    QString text = typed;
    QStringList ids;
    for (const SongPrefixSearch::Row& r : SongPrefixSearch::Run(text, mode)) ids << r.id;
    return ids;
  }
  // The reference: every song in Thai title order, as the collation sorts.
  QStringList ByThaiTitle() {
    QStringList ids;
    for (auto rs = core::Conn().Query("SELECT id FROM song ORDER BY name COLLATE THAI, id"); !rs.AtEnd();
         rs.MoveNext())
      ids << rs.Value(0).toString();
    return ids;
  }
};

TEST_F(StockSqliteToolTest, ChecksAndEditsALibraryThePlayerSearched) {
  AddAlbum("0001", "ลูกทุ่ง");
  AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร", "a.dat");
  AddSong("10002", "0001", "คิดถึงเธอ", "b.dat");
  AddSong("10003", "0001", "เก็บตะวัน", "c.dat");
  AddSong("20001", "0001", "Rock's Night", "d.dat");
  // A library as earlier versions left it: the title order in an index of
  // the Thai collation, which the stock shell cannot check or update.
  core::Conn().Execute("DROP INDEX song_name_key");
  core::Conn().Execute("DROP TRIGGER song_name_sort_key_stale");
  core::Conn().Execute("ALTER TABLE song DROP COLUMN nameSortKey");
  core::Conn().Execute("CREATE INDEX song_name_thai ON song (name COLLATE THAI, id, namesong, idAlbum)");
  core::Conn().Close();
  ASSERT_TRUE(Shell("PRAGMA integrity_check").startsWith("failed: ")) << "the old index went unnoticed";

  // The player's start, then a list search.
  ASSERT_TRUE(modMain::ConnectData());
  StartPlayer();
  auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->index().size(), 4);
  EXPECT_EQ(ListSearch("ลูก", SongPrefixSearch::Album), ByThaiTitle());
  // The keys the search found missing are filled aside: the shell meets no lock of ours.
  core::schema::NameKeyFill::Wait();

  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Shell("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%THAI%' OR sql LIKE '%thai_sort_key%'"), "0");
  EXPECT_EQ(Shell("UPDATE song SET name = 'กาแฟ' WHERE id = '20001';"
                  "INSERT INTO song (id, idAlbum, name, namesong, sizeFile, pathFileTo, vote) "
                  "VALUES ('30001', '0001', 'ไก่', 'x', '1', 'e.dat', 0);"
                  "SELECT count(*) FROM song"),
            "5");

  // Our next search puts both where the collation does: กาแฟ and ไก่ (filed
  // under ก) before ขอใจ..., which the keys made before could not know.
  const QStringList expected = ByThaiTitle();
  QStringList underKoKai = expected.mid(0, 3);
  underKoKai.sort();
  EXPECT_EQ(underKoKai, QStringList({"10003", "20001", "30001"})) << expected.join(' ').toStdString();
  EXPECT_EQ(ListSearch("ลูก", SongPrefixSearch::Album), expected);
  EXPECT_EQ(ListSearch("ก", SongPrefixSearch::Title), QStringList({"20001"}));
  core::schema::NameKeyFill::Wait();
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(LogText().toStdString(), "");
}

// Every edit of a title by the stock shell leaves no key that disagrees with
// its title once our next title search has filled what it found missing:
// a new title, one that changes only the letter case (the title column
// compares without case), and a title changed while a tool had dropped the
// trigger that clears keys.
TEST_F(StockSqliteToolTest, KeysAgreeWithTheTitlesAfterTheShellsEdits) {
  AddAlbum("0001", "ลูกทุ่ง");
  AddSong("10001", "0001", "ขอใจเธอแลกเบอร์โทร", "a.dat");
  AddSong("10002", "0001", "คิดถึงเธอ", "b.dat");
  AddSong("10003", "0001", "เก็บตะวัน", "c.dat");
  AddSong("10004", "0001", "Rock's Night", "d.dat");
  const auto wrongKeys = [] {
    return core::Conn().Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toLongLong();
  };
  ListSearch("ลูก", SongPrefixSearch::Album);
  core::schema::NameKeyFill::Wait();
  ASSERT_EQ(wrongKeys(), 0);
  const struct {
    const char* edit;
    const char* sql;
  } edits[] = {
      {"a new title", "UPDATE song SET name = 'กาแฟ' WHERE id = '10001'"},
      {"a case-only retitle", "UPDATE song SET name = 'ROCK''S NIGHT' WHERE id = '10004'"},
      {"the trigger dropped, then a title changed",
       "DROP TRIGGER song_name_sort_key_stale; UPDATE song SET name = 'ไก่' WHERE id = '10002'"},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.edit);
    ASSERT_EQ(Shell(QString::fromUtf8(e.sql)), "");
    const QStringList found = ListSearch("ลูก", SongPrefixSearch::Album);
    core::schema::NameKeyFill::Wait();
    EXPECT_EQ(wrongKeys(), 0);
    EXPECT_EQ(found, ByThaiTitle());
    EXPECT_EQ(ListSearch("ลูก", SongPrefixSearch::Album), ByThaiTitle());
  }
  EXPECT_EQ(Shell("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name = 'song_name_sort_key_stale'"), "1");
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(LogText().toStdString(), "");
}

// A fill cut short between dropping the title index and building it again
// (the player killed then, or, as here, its next step refused by another
// program's trigger): the list search answers in Thai title order all the
// same, the shell finds the file whole, and the next search's fill fills the
// rest and builds the index, the answers unchanged.
TEST_F(StockSqliteToolTest, AFillCutShortWithoutItsTitleIndexLeavesTheSearchesRight) {
  using core::schema::NameKeyFill;
  NameKeyFill::SetSongsPerStep(5);
  struct Reset {
    ~Reset() { NameKeyFill::SetSongsPerStep(NameKeyFill::kSongsPerStep); }
  } reset;
  const int walk = NameKeyFill::SongsPerWalkStep();
  AddAlbum("0001", "ลูกทุ่ง");
  const QStringList words{"รัก", "น้ำตา", "ใจ", "Love", "love", "ไม้", "ก", "ฝน", "ดาว", "Zebra"};
  const int songs = 3 * walk;
  for (int n = 0; n < songs; ++n)
    AddSong(QString::number(10000 + n), "0001", words[n % 10] + words[(n / 10) % 10], QString("S%1.dat").arg(n));
  // Keyless, as an earlier version leaves it; the fill's second step refused.
  core::Conn().Execute("UPDATE song SET nameSortKey = NULL");
  core::Conn().Execute(QStringLiteral("CREATE TRIGGER hold_fill BEFORE UPDATE OF nameSortKey ON song WHEN "
                                      "(SELECT count(*) FROM song WHERE nameSortKey IS NOT NULL) >= %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'held'); END")
                           .arg(walk));
  const auto missing = [] {
    return core::Conn().Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NULL").toInt();
  };
  const auto titleIndex = [] { return core::schema::HasIndex(core::Conn(), "song_name_key"); };
  const auto byTitle = [](const QString& prefix) {
    QStringList ids;
    for (auto rs = core::Conn().Query("SELECT id FROM song WHERE name LIKE ?1 ORDER BY name COLLATE THAI, id",
                                      {prefix + "%"});
         !rs.AtEnd(); rs.MoveNext())
      ids << rs.Value(0).toString();
    return ids;
  };
  const auto searchesRight = [&] {
    EXPECT_EQ(ListSearch("ลูก", SongPrefixSearch::Album), ByThaiTitle());
    EXPECT_EQ(ListSearch("ใจ", SongPrefixSearch::Title), byTitle("ใจ"));
    EXPECT_EQ(ListSearch("love", SongPrefixSearch::Title), byTitle("love"));
  };
  ASSERT_EQ(ByThaiTitle().size(), songs);

  searchesRight();
  NameKeyFill::Wait();
  ASSERT_EQ(missing(), songs - walk);
  ASSERT_FALSE(titleIndex()) << "the fill did not stop between dropping the title index and building it";
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  searchesRight();
  NameKeyFill::Wait();

  core::Conn().Execute("DROP TRIGGER hold_fill");
  searchesRight();
  NameKeyFill::Wait();
  EXPECT_EQ(missing(), 0);
  EXPECT_TRUE(titleIndex());
  EXPECT_EQ(core::Conn().Scalar("SELECT count(*) FROM song WHERE nameSortKey IS NOT thai_sort_key(name)").toInt(), 0);
  EXPECT_EQ(Shell("PRAGMA integrity_check"), "ok");
  // Now along the title index.
  searchesRight();
  EXPECT_EQ(LogText().toStdString(), "");
}

}  // namespace
}  // namespace player::test
