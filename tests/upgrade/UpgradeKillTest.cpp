// The upgrade killed at chosen writes (in a child process): while the hidden
// copy is built, while its columns are added, while the old target is kept,
// while the old target is written. The target is then either its old content
// or the complete new one, a kept target is whole or absent, and the rerun
// succeeds and leaves nothing of the killed run beside the target.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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
    const char* pattern;
    int write;
  };
  const Case cases[] = {
      {"copy begun", "/\\.karaoke\\.mdb\\.upgrade-[^/]{6}$", 1},
      {"copy half written", "/\\.karaoke\\.mdb\\.upgrade-[^/]{6}$", 3},
      {"columns being added", "/\\.karaoke\\.mdb\\.upgrade-[^/]{6}-journal$", 1},
      {"old target being kept", "/karaoke_backup/[^/]+$", 1},
      {"old target half kept", "/karaoke_backup/[^/]+$", 3},
      {"target's journal begun", "/karaoke\\.mdb-journal$", 2},
      {"target being written", "/karaoke\\.mdb$", 1},
      {"target half written", "/karaoke\\.mdb$", 3},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const QString folder = home.file(QStringLiteral("case%1").arg(++n));
    QDir().mkpath(folder);
    const QString source = test::MakeOldLibrary(folder + "/old/karaoke.mdb");
    const QString target = test::MakeCurrentLibrary(folder + "/karaoke.mdb");
    ASSERT_TRUE(tunora::test::KilledInChild([&] {
      tunora::test::KillAtSqliteWrite(QString::fromLatin1(c.pattern), c.write);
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
      // No hidden copy of the kept target; every kept target whole.
      EXPECT_FALSE(entry.startsWith("karaoke_backup/.")) << entry.toStdString();
      if (entry.startsWith("karaoke_backup/before-upgrade-")) {
        EXPECT_EQ(test::SongTitles(folder + "/" + entry), QStringList{QStringLiteral("เพลงเดิม")}) << entry.toStdString();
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
