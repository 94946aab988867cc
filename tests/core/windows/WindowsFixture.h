#pragma once
// A fresh program folder and registry store per test, the player flavour,
// scripted boxes, and the error log as text.
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "support/TempHome.h"

class CoreWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // log.txt as text (its entries are ASCII object and procedure names).
  QString Log() const;
  int LogEntries() const;
  void Ini(const QString& section, const QString& key, const QString& value);

  std::unique_ptr<tunora::test::TempHome> home;
};
