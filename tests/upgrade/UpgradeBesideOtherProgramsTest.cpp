// The upgrade over a library that other programs use without Tunora's lock
// file (the stock sqlite3 shell, a fresh process per commit, as a script or a
// database browser): they open the target at each step of the upgrade and
// commit a row, with journal_mode=MEMORY, in a target in WAL mode, and with
// the default journal. Every commit is told "ok" (none refused as read-only)
// and lands in exactly one of the kept old library (committed before it was
// kept) or the upgraded one (committed after it was written): none is lost,
// and the kept copy never changes once kept. The target stays the same file
// (a second name of it reads the upgraded library) with its mode, ACL and
// extended attributes, which the kept copy has too; one in WAL mode stays so.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryFixture.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "support/KillPoints.h"
#include "support/OtherProgram.h"
#include "upgrade/SourceCheck.h"
#include "upgrade/TargetReplacement.h"
#include "upgrade/UpgradeRun.h"
#include "upgrade/modODBC.h"

namespace upgrade {
namespace {

using platform::ui::Script;

class UpgradeBesideOtherProgramsTest : public test::UpgradeTestBase {};

int RowsNamed(const QString& file, const QString& id) {
  return test::CountRows(file, "album", QStringLiteral("id = '%1'").arg(id));
}

TEST_F(UpgradeBesideOtherProgramsTest, EveryCommitOfAProgramOpeningTheTargetAtEachStepIsKeptOrUpgraded) {
  struct Case {
    const char* name;
    const char* journalMode;  // the other programs' own
    bool wal;                 // the target in WAL mode
  };
  const Case cases[] = {
      {"journal_mode=MEMORY", "memory", false},
      {"WAL", "", true},
      {"default journal", "", false},
  };
  int folders = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = home.file(QStringLiteral("case%1").arg(++folders));
    const QString source = test::MakeOldLibrary(folder + "/old/karaoke.mdb");
    const QString target = test::MakeCurrentLibrary(folder + "/karaoke.mdb");
    if (c.wal) {
      platform::db::Connection db;
      db.OpenFile(target);
      ASSERT_EQ(db.Scalar("PRAGMA journal_mode = WAL").toString(), "wal");
    }
    const QString secondName = folder + "/second-name.mdb";
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(secondName).constData()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(tunora::test::RunTool("setfacl", {"-m", "u:nobody:r", target}));
    ASSERT_TRUE(tunora::test::RunTool("setfattr", {"-n", "user.x", "-v", "1", target}));
    const QString access = tunora::test::AccessOf(target);
    ASSERT_TRUE(access.contains("user:nobody:r--") && access.contains("user.x")) << access.toStdString();
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &before), 0);

    tunora::test::OtherProgram other(target, QString::fromLatin1(c.journalMode));
    int n = 0;
    Script::Answer("Yes");
    UpgradeRun run;
    UpgradeRun::Outcome outcome;
    {
      tunora::test::FileStepWatch watch("/karaoke\\.mdb(-journal|-wal)?$|/karaoke_backup/",
                                        [&](const QString&, const QString&) {
                                          other.StartCommit(
                                              QStringLiteral("INSERT INTO album (id, nameAlbum) VALUES ('x%1', 'other')")
                                                  .arg(++n));
                                        });
      outcome = run.cmdT_Click(source, target);
    }
    const QList<tunora::test::OtherProgram::Outcome> outcomes = other.Finish();
    modODBC::Conn().Close();
    ASSERT_EQ(outcome, UpgradeRun::Outcome::Done);
    const QString kept = run.backupPath();
    ASSERT_TRUE(kept.startsWith(BackupFolderFor(target) + "/before-upgrade-")) << kept.toStdString();
    const QByteArray keptBytes = test::Bytes(kept);

    EXPECT_GE(outcomes.size(), 6);
    for (int i = 1; i <= outcomes.size(); ++i) {
      const auto& result = outcomes.at(i - 1);
      EXPECT_TRUE(result.committed) << result.sql.toStdString() << ": " << result.said.toStdString();
      EXPECT_FALSE(result.said.contains("readonly")) << result.said.toStdString();
      const QString id = QStringLiteral("x%1").arg(i);
      EXPECT_EQ(RowsNamed(target, id) + RowsNamed(kept, id), 1) << id.toStdString();
    }
    EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
    {
      platform::db::Connection db;
      db.OpenFile(target);
      EXPECT_EQ(db.Scalar("PRAGMA journal_mode").toString(), c.wal ? "wal" : "delete");
      EXPECT_EQ(db.Scalar("PRAGMA integrity_check").toString(), "ok");
    }
    EXPECT_EQ(test::CountRows(secondName, "song", "TimeStart IS NULL"), 4);
    EXPECT_EQ(test::CountRows(target, "song", "name = 'เพลงเดิม'"), 0);
    EXPECT_EQ(test::CountRows(kept, "song", "name = 'เพลงเดิม'"), 1);
    EXPECT_EQ(test::Bytes(kept), keptBytes);  // read, never written once kept
    for (const QString& entry : test::Listing(BackupFolderFor(target)))
      EXPECT_FALSE(entry.startsWith(".")) << entry.toStdString();  // no hidden copy left

    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(tunora::test::AccessOf(target).toStdString(), access.toStdString());
    EXPECT_EQ(tunora::test::AccessOf(kept).toStdString(), access.toStdString());
  }
}

// The look at the file chosen as the old library reads it through SQLite: a
// write that a connection of this process has under way on that file keeps
// its lock, and another program stays out until it commits.
TEST_F(UpgradeBesideOtherProgramsTest, TheLookAtTheChosenFileKeepsAConnectionsLockOnIt) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  platform::db::Connection ours;
  ours.OpenFile(source);
  ours.Begin();
  ours.Execute("CREATE TABLE ours (x)");
  EXPECT_EQ(CheckSource(source), SourceFormat::OlderFormat);
  const QString said = tunora::test::RunShellOnce(source, "CREATE TABLE theirs (x);");
  EXPECT_TRUE(said.contains("database is locked")) << said.toStdString();
  ours.Commit();
  ours.Close();
  EXPECT_EQ(tunora::test::RunShellOnce(source, "PRAGMA integrity_check; SELECT group_concat(name) FROM sqlite_master "
                                               "WHERE name IN ('ours', 'theirs');"),
            "ok\nours");
}

}  // namespace
}  // namespace upgrade
