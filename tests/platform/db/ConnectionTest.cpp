// Opening the song database: by data-source name or file, the probe that
// classifies unusable files, bound values, statements run again, val() and
// the Thai order.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/StatementCache.h"
#include "platform/fso/Fso.h"
#include "platform/registry/Registry.h"
#include "support/TempHome.h"

using platform::BasicError;
using platform::db::Connection;
using tunora::test::TempHome;

namespace {

const QString kVelmoKey = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\velmo");

// The description of the failure of opening `path`, "" when it opened.
QString OpenFailure(const QString& path, long* number = nullptr) {
  Connection c;
  try {
    c.OpenFile(path);
  } catch (const BasicError& e) {
    if (number) *number = e.number();
    return e.description();
  }
  return {};
}

}  // namespace

TEST(Connection, OpensByDataSourceNameThroughTheRegisteredFile) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE song (id TEXT)", "INSERT INTO song VALUES ('0001')"}));
  ASSERT_TRUE(platform::registry::SetString(platform::registry::Root::LocalMachine, kVelmoKey, "DBQ", file));

  Connection c;
  c.Open("velmo");
  EXPECT_TRUE(c.IsOpen());
  EXPECT_EQ(c.FilePath(), file);
  EXPECT_EQ(c.Scalar("SELECT id FROM song").toString(), "0001");
}

TEST(Connection, DataSourceNamingAnotherLetterCaseFindsTheFile) {
  TempHome home;
  ASSERT_TRUE(tunora::test::MakeSqliteFile(home.file("karaoke.mdb"), {"CREATE TABLE song (id TEXT)"}));
  ASSERT_TRUE(platform::registry::SetString(platform::registry::Root::LocalMachine, kVelmoKey, "DBQ",
                                            home.file("Karaoke.mdb")));
  EXPECT_EQ(platform::db::ResolveDataSource("velmo"), home.file("karaoke.mdb"));
  Connection c;
  c.Open("velmo");
  EXPECT_TRUE(c.IsOpen());
}

TEST(Connection, UnregisteredOrEmptyDataSourceFails) {
  TempHome home;
  Connection c;
  try {
    c.Open("velmo");
    FAIL() << "opened an unregistered data source";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), platform::err::DbFail);
    EXPECT_TRUE(e.description().startsWith("Data source name not found")) << e.description().toStdString();
  }
  ASSERT_TRUE(platform::registry::SetString(platform::registry::Root::LocalMachine, kVelmoKey, "DBQ", ""));
  try {
    c.Open("velmo");
    FAIL() << "opened a data source without a file";
  } catch (const BasicError& e) {
    EXPECT_TRUE(e.description().contains("Could not find file '(unknown)'")) << e.description().toStdString();
  }
  EXPECT_FALSE(c.IsOpen());
}

// Each unusable file fails at the open, with the description the location
// dialog classifies: "corrupt" only for a damaged SQLite file.
TEST(Connection, ProbeClassifiesUnusableFiles) {
  TempHome home;
  const QString good = home.file("good.mdb");
  ASSERT_TRUE(tunora::test::MakeFilledFile(good, 400));  // about 25 pages
  const QByteArray goodBytes = tunora::test::ReadBytes(good);
  ASSERT_GT(goodBytes.size(), 40000);

  QDir(home.path()).mkdir("folder.mdb");
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("text.mdb"), "[DataBase]\r\nDataBasePath=C:\\karaoke.mdb\r\n"));
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("truncated.mdb"), goodBytes.left(goodBytes.size() / 2)));
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("header-only.mdb"), goodBytes.left(10)));
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("empty.mdb"), QByteArray()));
  QByteArray jet(4096, '\0');
  jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("access.mdb"), jet));
  QByteArray ace = jet;
  ace.replace(4, 15, "Standard ACE DB");
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("access2007.mdb"), ace));
  QByteArray damaged = goodBytes;
  damaged.replace(100, 200, QByteArray(200, '\xff'));  // the schema page's cells
  ASSERT_TRUE(tunora::test::WriteBytes(home.file("damaged.mdb"), damaged));

  struct Case {
    const char* file;
    const char* expected;  // the description starts with or contains this
  };
  const Case cases[] = {
      {"missing.mdb", "Could not find file '(unknown)'."},
      {"folder.mdb", "Could not find file '(unknown)'."},
      {"text.mdb", "Not a song database: "},
      {"access.mdb", "Not a song database: "},
      {"access2007.mdb", "Not a song database: "},
      {"truncated.mdb", "corrupt"},
      {"header-only.mdb", "corrupt"},
      {"empty.mdb", "corrupt"},
      {"damaged.mdb", "corrupt"},
  };
  for (const Case& c : cases) {
    long number = 0;
    const QString description = OpenFailure(home.file(c.file), &number);
    SCOPED_TRACE(c.file);
    EXPECT_EQ(number, platform::err::DbFail);
    EXPECT_TRUE(description.contains(QLatin1String(c.expected))) << description.toStdString();
    if (QByteArray(c.expected) != "corrupt") {
      EXPECT_FALSE(description.contains("corrupt", Qt::CaseInsensitive)) << description.toStdString();
    }
  }
  // A file cut short is called so (SQLite alone says only "malformed").
  EXPECT_TRUE(OpenFailure(home.file("truncated.mdb")).contains("the file is truncated"));
  EXPECT_TRUE(OpenFailure(good).isEmpty());
  // Nothing was created or changed by the failed opens.
  EXPECT_FALSE(QFile::exists(home.file("missing.mdb")));
  EXPECT_EQ(tunora::test::ReadBytes(home.file("text.mdb")), QByteArray("[DataBase]\r\nDataBasePath=C:\\karaoke.mdb\r\n"));
}

// The owner-write bit off (our own check, so root sees it too): the database
// is read, never written.
TEST(Connection, ReadOnlyFileIsReadButNeverWritten) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE song (id TEXT, vote INTEGER)",
                                                  "INSERT INTO song VALUES ('0001', 3)"}));
  platform::fso().SetReadOnly(file, true);
  const QByteArray before = tunora::test::ReadBytes(file);
  Connection c;
  c.OpenFile(file);
  EXPECT_TRUE(c.IsReadOnly());
  EXPECT_EQ(c.Scalar("SELECT vote FROM song WHERE id = ?1", {"0001"}).toInt(), 3);
  for (const char* write : {"UPDATE song SET vote = vote + 1", "INSERT INTO song VALUES ('0002', 0)",
                            "DELETE FROM song", "VACUUM", "CREATE TABLE t (x)"}) {
    SCOPED_TRACE(write);
    try {
      c.Execute(QString::fromLatin1(write));
      ADD_FAILURE() << "the write went through";
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), platform::err::DbFail);
      EXPECT_EQ(e.description(), "The database file is read-only: " + file);
    }
  }
  c.Close();
  EXPECT_EQ(tunora::test::ReadBytes(file), before);
  EXPECT_FALSE(QFile::exists(file + "-journal"));
  // Writable again, it is written again.
  platform::fso().SetReadOnly(file, false);
  c.OpenFile(file);
  EXPECT_FALSE(c.IsReadOnly());
  EXPECT_EQ(c.Execute("UPDATE song SET vote = vote + 1"), 1);
}

TEST(Connection, ValuesAreBoundNeverSpliced) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE song (id TEXT, name TEXT, vote INTEGER)"}));
  Connection c;
  c.OpenFile(file);
  const QString hostile = QStringLiteral("Rock & Roll'; DROP TABLE song; --");
  EXPECT_EQ(c.Execute("INSERT INTO song (id, name, vote) VALUES (?1, ?2, ?3)", {"0001", hostile, 0}), 1);
  EXPECT_EQ(c.Scalar("SELECT name FROM song WHERE id = ?1", {"0001"}).toString(), hostile);
  // Text affinity keeps leading zeros; a null stays null.
  EXPECT_EQ(c.Scalar("SELECT typeof(id) || ':' || id FROM song").toString(), "text:0001");
  c.Execute("UPDATE song SET name = ?1", {QVariant()});
  auto rs = c.Query("SELECT name, vote FROM song");
  ASSERT_FALSE(rs.AtEnd());
  EXPECT_TRUE(rs.IsNull(0));
  EXPECT_EQ(rs.Value("VOTE").toInt(), 0);  // column names without regard to case
  rs.Close();
  // One statement per call: a second one is refused, not run.
  EXPECT_THROW(c.Execute("DELETE FROM song; DROP TABLE song"), BasicError);
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song").toInt(), 1);
  EXPECT_THROW(c.Execute("INSERT INTO song (id) VALUES (?1)", {}), BasicError);
}

TEST(Connection, TextReadsEveryKindOfColumnAsValueDoes) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE t (v)"}));
  Connection c;
  c.OpenFile(file);
  const QVariantList stored = {QStringLiteral("ดาว ; 0001 "), QString(""), qint64(-42), qint64(1) << 62, 2.5, 0.1,
                               QByteArray("\xe0\xb8\x94x", 4), QVariant()};
  for (const QVariant& v : stored) c.Execute("INSERT INTO t (v) VALUES (?1)", {v});
  int rows = 0;
  for (auto rs = c.Query("SELECT v, typeof(v) FROM t ORDER BY rowid"); !rs.AtEnd(); rs.MoveNext(), ++rows) {
    const QString kind = rs.Value(1).toString();
    EXPECT_EQ(rs.Text(0), rs.Value(0).toString()) << kind.toStdString();
    EXPECT_EQ(rs.Text(0).isNull(), kind == "null") << kind.toStdString();
  }
  EXPECT_EQ(rows, stored.size());
  auto rs = c.Query("SELECT v FROM t");
  EXPECT_THROW(rs.Text(1), BasicError);
  for (; !rs.AtEnd(); rs.MoveNext()) {
  }
  EXPECT_THROW(rs.Text(0), BasicError);
}

TEST(Connection, TransactionRollsBackUnlessCommitted) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE t (x TEXT)"}));
  Connection c;
  c.OpenFile(file);
  {
    platform::db::Transaction tx(c);
    c.Execute("INSERT INTO t VALUES (?1)", {"lost"});
  }
  {
    platform::db::Transaction tx(c);
    c.Execute("INSERT INTO t VALUES (?1)", {"kept"});
    tx.Commit();
  }
  Connection other;
  other.OpenFile(file);
  EXPECT_EQ(other.Scalar("SELECT group_concat(x) FROM t").toString(), "kept");
}

// The read-ahead must never open and close a descriptor of its own on the
// file: closing any descriptor of a file drops every lock the process holds on
// it, SQLite's included, and another program could then write into the middle
// of this connection's transaction.
TEST(Connection, ReadingTheFileAheadKeepsTheLocksOfAnOpenTransaction) {
  const QString shell = QStandardPaths::findExecutable("sqlite3");
  ASSERT_FALSE(shell.isEmpty()) << "the stock sqlite3 shell is not installed";
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE t (x TEXT)"}));
  Connection c;
  c.OpenFile(file);
  {
    platform::db::Transaction tx(c);
    c.Execute("INSERT INTO t VALUES (?1)", {"ours"});
    c.ReadFileAhead();
    QProcess other;
    other.start(shell, {file, "PRAGMA busy_timeout=0; INSERT INTO t VALUES ('theirs');"});
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_NE(other.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(other.readAllStandardError()).contains("locked"));
    tx.Commit();
  }
  EXPECT_EQ(c.Scalar("SELECT group_concat(x) FROM t").toString(), "ours");
  EXPECT_EQ(c.Scalar("PRAGMA integrity_check").toString(), "ok");
}

TEST(Connection, ValReadsTheLeadingNumberAsBasicDoes) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE song (sizeFile TEXT)"}));
  Connection c;
  c.OpenFile(file);
  struct Case {
    QVariant input;
    QString expected;  // typeof:value as SQLite renders it
  };
  const Case cases[] = {
      {"5", "integer:5"},          {"12.5", "real:12.5"},   {"  7 Mb.", "integer:7"},
      {"abc", "integer:0"},        {"", "integer:0"},       {"-3", "integer:-3"},
      {qint64(42), "integer:42"},  {2.0, "integer:2"},      {QVariant(), "null:"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.input.toString().toStdString());
    EXPECT_EQ(c.Scalar("SELECT typeof(val(?1)) || ':' || coalesce(val(?1), '')", {k.input}).toString(), k.expected);
  }
  for (const char* size : {"5", "12.5", "x", "55"}) c.Execute("INSERT INTO song VALUES (?1)", {QString::fromLatin1(size)});
  EXPECT_DOUBLE_EQ(c.Scalar("SELECT sum(val(sizeFile)) FROM song").toDouble(), 72.5);
  // A whole number compares as "5", not "5.0".
  EXPECT_EQ(c.Scalar("SELECT group_concat(sizeFile) FROM song WHERE val(sizeFile) LIKE ?1", {"5%"}).toString(), "5,55");
}

TEST(Connection, ThaiCollationOrdersByConsonantNotLeadingVowel) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE album (nameAlbum TEXT)"}));
  Connection c;
  c.OpenFile(file);
  for (const char* name : {"ขา", "เก", "Zebra", "apple"})
    c.Execute("INSERT INTO album VALUES (?1)", {QString::fromUtf8(name)});
  QStringList order;
  for (auto rs = c.Query("SELECT nameAlbum FROM album ORDER BY nameAlbum COLLATE THAI"); !rs.AtEnd(); rs.MoveNext())
    order << rs.Value(0).toString();
  // Byte order would put "ขา" (U+0E02) before "เก" (U+0E40); a Thai reader
  // files "เก" under ก. The Thai locale puts Thai script before Latin, and
  // Latin letters ignore case.
  EXPECT_EQ(order, QStringList({QString::fromUtf8("เก"), QString::fromUtf8("ขา"), "apple", "Zebra"}));
}

// The title keys stand in for the collation in an index any SQLite tool can
// read: over texts mixing Thai leading vowels, tone marks, Latin case,
// digits, punctuation, an invisible space, composed and decomposed accents,
// empty texts and NULL, ordering by the key gives exactly the collation's
// order, ties included.
TEST(Connection, ThaiSortKeyOrdersExactlyAsTheThaiCollation) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE t (x TEXT)"}));
  Connection c;
  c.OpenFile(file);
  const QString alphabet = QString::fromUtf8("กขคฆงจซญณดตถทนบปพฟมยรลวศสหอฮเแโใไะัาำิีึืุู่้๊๋็์๑aAbBzZ019 -'%.é") +
                           QChar(0x200B) + QStringLiteral("e") + QChar(0x0301);
  std::uint32_t seed = 7;
  const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
  c.Begin();
  c.Execute("INSERT INTO t VALUES (NULL)");
  for (int i = 0; i < 4000; ++i) {
    QString text;
    const int length = int(next() % 7);
    for (int k = 0; k < length; ++k) text += alphabet[int(next() % std::uint32_t(alphabet.size()))];
    c.Execute("INSERT INTO t VALUES (?1)", {text});
  }
  c.Commit();
  const auto order = [&](const QString& by) {
    QStringList rows;
    for (auto rs = c.Query("SELECT rowid FROM t ORDER BY " + by + ", rowid"); !rs.AtEnd(); rs.MoveNext())
      rows << rs.Value(0).toString();
    return rows;
  };
  const QStringList byCollation = order("x COLLATE THAI");
  ASSERT_EQ(byCollation.size(), 4001);
  EXPECT_EQ(order("thai_sort_key(x)"), byCollation);
  // Equal keys only for equal texts, as the collation's ties.
  EXPECT_EQ(c.Scalar("SELECT count(DISTINCT thai_sort_key(x)) FROM t").toLongLong(),
            c.Scalar("SELECT count(DISTINCT x COLLATE BINARY) FROM t").toLongLong() + 1);
}

TEST(Connection, StatementsRunAgainGiveFreshAnswers) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE song (id TEXT UNIQUE, vote INTEGER)"}));
  Connection c;
  c.OpenFile(file);
  const QString insert = QStringLiteral("INSERT INTO song (id, vote) VALUES (?1, ?2)");
  const QString votes = QStringLiteral("SELECT id, vote FROM song WHERE vote >= ?1 ORDER BY id");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(c.Execute(insert, {QString::number(i), i}), 1);
  // A failed run (the id is taken) leaves the statement usable for the next row.
  EXPECT_THROW(c.Execute(insert, {"2", 9}), BasicError);
  EXPECT_EQ(c.Execute(insert, {"4", 4}), 1);
  // The same text walked twice at once, and a left-over value never carried on.
  auto outer = c.Query(votes, {3});
  auto inner = c.Query(votes, {1});
  QStringList seen;
  for (; !inner.AtEnd(); inner.MoveNext()) seen << inner.Value(0).toString();
  EXPECT_EQ(seen, QStringList({"1", "2", "3", "4"}));
  ASSERT_FALSE(outer.AtEnd());
  EXPECT_EQ(outer.Value(0).toString(), "3");
  EXPECT_THROW(c.Query(votes, {}), BasicError);  // a value missing is refused, not taken from the last run
  // The table changes shape between two runs of the same text.
  c.Execute("ALTER TABLE song ADD COLUMN name TEXT");
  c.Execute("CREATE INDEX song_vote ON song (vote)");
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song WHERE vote >= ?1", {2}).toInt(), 3);
  EXPECT_EQ(c.Scalar("SELECT count(*) FROM song WHERE vote >= ?1", {4}).toInt(), 1);
  // What is kept stays bounded however many different texts run.
  for (int i = 0; i < 3 * platform::db::statements::kMaxStatements; ++i)
    c.Scalar(QStringLiteral("SELECT count(*) + %1 FROM song").arg(i));
  EXPECT_EQ(platform::db::statements::Kept(c.Handle()), platform::db::statements::kMaxStatements);
  // A row set still open when the connection closes is closed on its own.
  c.Close();
  EXPECT_EQ(outer.Value(0).toString(), "3");
  outer.Close();
  c.OpenFile(file);
  EXPECT_EQ(c.Scalar("SELECT group_concat(id) FROM song").toString(), "1,2,3,4");
}

TEST(Connection, ClosingLetsTheFileGoHoweverManyTimes) {
  TempHome home;
  const QString file = home.file("karaoke.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE song (id TEXT, vote INTEGER)",
                                                  "INSERT INTO song VALUES ('1', 0)"}));
  const auto openFiles = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(); };
  const auto once = [&] {
    Connection c;
    c.OpenFile(file);
    // A statement kept for its next run, and a row set still open at the close.
    EXPECT_EQ(c.Scalar("SELECT count(*) FROM song").toInt(), 1);
    auto open = c.Query("SELECT id FROM song WHERE vote = ?1", {0});
    EXPECT_FALSE(open.AtEnd());
    c.Close();
  };
  once();
  const qsizetype before = openFiles();
  for (int i = 0; i < 200; ++i) once();
  EXPECT_EQ(openFiles(), before) << "closed connections still hold their files";
}

TEST(Connection, AConnectionInAStaticObjectClosesCleanlyAtExit) {
  // The programs keep their connection in a static object made before the
  // first statement runs; it closes while the process exits (a fault there
  // shows as this test program ending abnormally).
  static TempHome home;
  const QString file = home.file("static.mdb");
  ASSERT_TRUE(tunora::test::MakeSqliteFile(file, {"CREATE TABLE t (x TEXT)"}));
  static Connection c;
  c.OpenFile(file);
  c.Execute("INSERT INTO t VALUES (?1)", {"kept"});
  EXPECT_EQ(c.Scalar("SELECT x FROM t").toString(), "kept");
}
