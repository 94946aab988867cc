/*
 * Gives each test a temporary program home, the player flavour, a closed shared connection and a
 * reset dialog script, restoring these in TearDown; its helpers read log.txt, write config.ini and
 * build small song databases.
 */
#include "DataFixture.h"

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/Schema.h"
#include "platform/db/Connection.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"

namespace tunora::test {

void DataTest::SetUp() {
  home = std::make_unique<TempHome>();
  core::SetFlavour(core::Flavour::Player);
  // Closing here keeps a connection left open by an earlier test from carrying into this one.
  core::Conn().Close();
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
}

void DataTest::TearDown() {
  core::Conn().Close();
  core::SetFlavour(core::Flavour::Player);
  platform::ui::Script::Reset();
  // The home goes last, once the shared connection no longer has its file open.
  home.reset();
}

QString DataTest::LogText() const { return platform::cp874::Decode(home->read("log.txt")); }

void DataTest::WriteDatabasePath(const QString& path) const {
  home->write("config.ini", platform::cp874::Encode(QStringLiteral("[DataBase]\r\nDataBasePath=") + path +
                                                    QStringLiteral("\r\n")));
}

QString DataTest::MakeSongDatabase(const QString& name, int songs) const {
  const QString file = home->file(name);
  EXPECT_TRUE(core::schema::CreateDatabase(file, core::schema::Format::Current));
  platform::db::Connection c;
  c.OpenFile(file);
  platform::db::Transaction tx(c);
  // Each id is "1" plus the index padded to four digits, so i = 3 gives "10003"; every song gets
  // album "0001" and vote 0.
  for (int i = 1; i <= songs; ++i)
    c.Execute(QStringLiteral("INSERT INTO song (id, idAlbum, name, vote) VALUES (?1, ?2, ?3, 0)"),
              {QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("0001"),
               QStringLiteral("เพลง %1").arg(i)});
  tx.Commit();
  return file;
}

}  // namespace tunora::test
