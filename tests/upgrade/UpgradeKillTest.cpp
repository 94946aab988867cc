// The upgrade killed at chosen steps (in a child process): while the hidden
// copy is built, while its columns are added, while the old target is kept,
// once the kept copy has its name, while the new content is written into the
// target. The target is then either its old content or the complete new one,
// a kept target is whole or absent (and a file of its own), and the rerun
// succeeds and leaves nothing of the killed run beside the target.
#include <QDir>
#include <QFile>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LibraryFixture.h"
#include "core/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"
#include "support/KillPoints.h"
#include "upgrade/TargetReplacement.h"
#include "upgrade/UpgradeRun.h"
#include "upgrade/UpgradedCopy.h"
#include "upgrade/modODBC.h"

namespace upgrade {
namespace {

using platform::ui::Script;

class UpgradeKillTest : public test::UpgradeTestBase {};

TEST_F(UpgradeKillTest, KilledAnywhereTheRerunFinishesAndLeavesNothingBehind) {
  struct Case {
    const char* where;
    const char* pattern;    // an SQLite write to die at...
    int write;
    const char* operation;  // ...or a step of the file layer
    const char* pathEnd;
  };
  const Case cases[] = {
      {"copy begun", "/\\.karaoke\\.mdb\\.upgrade-[^/]{6}$", 1, nullptr, nullptr},
      {"copy half written", "/\\.karaoke\\.mdb\\.upgrade-[^/]{6}$", 3, nullptr, nullptr},
      {"columns being added", "/\\.karaoke\\.mdb\\.upgrade-[^/]{6}-journal$", 1, nullptr, nullptr},
      {"kept copy's hidden file made", nullptr, 0, "Write", ".mdb."},
      {"kept copy synced for its name", nullptr, 0, "SyncFile", ".mdb"},
      {"kept copy given its name", nullptr, 0, "SyncFolder", "/karaoke_backup"},
      {"target's journal begun", "/karaoke\\.mdb-journal$", 2, nullptr, nullptr},
      {"target being written", "/karaoke\\.mdb$", 1, nullptr, nullptr},
      {"target half written", "/karaoke\\.mdb$", 3, nullptr, nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const QString folder = home.file(QStringLiteral("case%1").arg(++n));
    QDir().mkpath(folder);
    const QString source = test::MakeOldLibrary(folder + "/old/karaoke.mdb");
    const QString target = test::MakeCurrentLibrary(folder + "/karaoke.mdb");
    ASSERT_TRUE(tunora::test::KilledInChild([&] {
      if (c.pattern) tunora::test::KillAtSqliteWrite(QString::fromLatin1(c.pattern), c.write);
      if (c.operation) tunora::test::KillAtFileStep(QString::fromLatin1(c.operation), QString::fromLatin1(c.pathEnd));
      Script::Answer("Yes");
      UpgradeRun run;
      run.cmdT_Click(source, target);
    }));

    // Old or complete new, never anything between.
    const QStringList titles = test::SongTitles(target);
    EXPECT_TRUE(titles == QStringList{QStringLiteral("เพลงเดิม")} || titles.size() == 4)
        << titles.join(", ").toStdString();

    Script::Reset();
    Script::Answer("Yes");
    UpgradeRun rerun;
    ASSERT_EQ(rerun.cmdT_Click(source, target), UpgradeRun::Outcome::Done);
    EXPECT_EQ(test::CountRows(target, "song", "TimeStart IS NULL"), 4);
    EXPECT_EQ(core::schema::FileFormat(target), core::schema::Format::Current);
    modODBC::Conn().Close();
    for (const QString& entry : test::Listing(folder)) {
      EXPECT_FALSE(entry.contains(".upgrade-")) << entry.toStdString();
      EXPECT_FALSE(entry == "karaoke.mdb-journal") << entry.toStdString();
      // No hidden copy of the kept target; every kept target whole, and a
      // file of its own (not a second name of the target or of another one).
      EXPECT_FALSE(entry.startsWith("karaoke_backup/.")) << entry.toStdString();
      if (entry.startsWith("karaoke_backup/before-upgrade-")) {
        const QString kept = folder + "/" + entry;
        // (the old target, or what a killed run had already upgraded it to)
        const QStringList keptTitles = test::SongTitles(kept);
        EXPECT_TRUE(keptTitles == QStringList{QStringLiteral("เพลงเดิม")} || keptTitles.size() == 4)
            << entry.toStdString();
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &status), 0);
        EXPECT_EQ(status.st_nlink, 1u) << entry.toStdString();
      }
    }
  }
}

// A copy that another run is still building is not a leftover.
TEST_F(UpgradeKillTest, ACopyInUseIsNotALeftover) {
  const QString source = test::MakeOldLibrary(home.file("old/karaoke.mdb"));
  const QString target = home.file("karaoke.mdb");
  UpgradedCopy building(target);
  ASSERT_TRUE(building.Build(source));
  QFile stale(home.file(".karaoke.mdb.upgrade-AbC123"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  UpgradedCopy::RemoveLeftovers(target);
  EXPECT_TRUE(QFile::exists(building.path()));
  EXPECT_FALSE(QFile::exists(stale.fileName()));
}

}  // namespace
}  // namespace upgrade
