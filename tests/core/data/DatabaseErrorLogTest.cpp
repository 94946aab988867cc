// A database failure lands in log.txt as one entry with one description:
// the classified text and SQLite's own message, each said once.
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DataFixture.h"
#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "platform/basic/BasicError.h"
#include "platform/db/DatabaseError.h"

namespace {

class DatabaseErrorLog : public tunora::test::DataTest {
 protected:
  void Connect() {
    const QString file = MakeSongDatabase("karaoke.mdb", 3);
    WriteDatabasePath(file);
    ASSERT_TRUE(modODBC::Set_ODBC());
    ASSERT_TRUE(modMain::ConnectData());
    QFile::remove(home->file("log.txt"));
  }
};

TEST_F(DatabaseErrorLog, ALockedDatabaseIsSaidOnce) {
  Connect();
  // The schema is read while the file is free; then another program holds
  // the write lock past the connection's busy wait.
  ASSERT_EQ(core::Conn().Scalar("SELECT count(*) FROM song").toInt(), 3);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(core::Conn().FilePath()).constData(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  core::Guard("clsSong", "GetCount", [] { core::Conn().Scalar("SELECT count(*) FROM song"); });
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  const QString log = LogText();
  EXPECT_TRUE(log.contains("clsSong.GetCount=-2147467259 '  database is locked\r\n")) << log.toStdString();
  EXPECT_EQ(log.count("database is locked"), 1) << log.toStdString();
}

TEST_F(DatabaseErrorLog, AFailingStepCarriesSqlitesMessageAlone) {
  Connect();
  core::Guard("clsSong", "GetData",
              [] { core::Conn().Scalar("SELECT abs(?)", {QVariant(qint64(-9223372036854775807LL - 1))}); });
  const QString log = LogText();
  EXPECT_TRUE(log.contains("clsSong.GetData=-2147467259 '  integer overflow\r\n")) << log.toStdString();
}

TEST(DatabaseErrorText, WithoutAHandleTheCallersMessageStandsAlone) {
  // The classified kinds keep their lead text; SQLite's message is not repeated.
  const struct {
    int code;
    const char* message;
    const char* description;
  } cases[] = {
      {SQLITE_BUSY, "database is locked", "database is locked"},
      {SQLITE_CORRUPT, "/x/karaoke.mdb: database disk image is malformed",
       "The database file is corrupt: /x/karaoke.mdb: database disk image is malformed"},
      {SQLITE_IOERR, "disk I/O error", "Disk or network I/O error: disk I/O error"},
      {SQLITE_FULL, "", "database or disk is full"},
  };
  for (const auto& c : cases) {
    try {
      platform::db::RaiseSqlite(nullptr, c.code, QString::fromUtf8(c.message));
    } catch (const platform::BasicError& e) {
      EXPECT_EQ(e.number(), -2147467259L);
      EXPECT_EQ(e.description().toStdString(), c.description);
    }
  }
}

}  // namespace
