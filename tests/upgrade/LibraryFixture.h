#pragma once
// Song databases for the upgrade tests, made by the schema tool: an older-format
// library (two albums, four songs with Thai titles and no marks), a current one,
// and small readers of what ends up on disk.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/TempHome.h"

namespace upgrade::test {

inline const QString kVelmo = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\velmo");

// The tool's own settings for each test: manager flavour (its registration
// writes the "C:" driver path), scripted boxes, no connection open, a fresh
// program folder; everything put back afterwards.
class UpgradeTestBase : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  tunora::test::TempHome home;
};

// The older format: table song without TimeStart/TimeStop.
QString MakeOldLibrary(const QString& path);
// The current format with one song titled `title` (marks set).
QString MakeCurrentLibrary(const QString& path, const QString& title = QStringLiteral("เพลงเดิม"));

int CountRows(const QString& path, const QString& table, const QString& where = {});
QStringList SongColumns(const QString& path);
QStringList SongTitles(const QString& path);

QByteArray Bytes(const QString& path);
// Every entry below a folder (recursively), relative, sorted.
QStringList Listing(const QString& folder);

}  // namespace upgrade::test
