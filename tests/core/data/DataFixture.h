#pragma once
// A fresh program folder and registry per test, the player flavour, a closed
// shared connection and a clean dialog script; plus small readers of what
// lands on disk.
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "support/TempHome.h"

namespace tunora::test {

class DataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // log.txt as text (it is written in code page 874).
  QString LogText() const;
  // Writes config.ini (CRLF, code page 874) with DataBase/DataBasePath.
  void WriteDatabasePath(const QString& path) const;
  // A current-format song database in the program folder with `songs` songs.
  QString MakeSongDatabase(const QString& name = QStringLiteral("karaoke.mdb"), int songs = 3) const;

  std::unique_ptr<TempHome> home;
};

}  // namespace tunora::test
