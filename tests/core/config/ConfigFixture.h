#pragma once
// A fresh program folder and registry per test, the player flavour, a closed
// shared connection, a clean dialog script, and readers of log.txt.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/TempHome.h"

namespace tunora::test {

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // log.txt as it is on disk, and decoded from code page 874.
  QByteArray LogBytes() const;
  QString LogText() const;
  // Runs `body` so that it starts and ends within one second of the clock;
  // returns that moment (bodies that log compare against it).
  QDateTime WithinOneSecond(const std::function<void()>& body);

  // The bytes msgErrLog writes for one entry into an empty log.txt.
  static QByteArray FirstEntryBytes(const QDateTime& when, const QString& key, const QString& text);

  std::unique_ptr<TempHome> home;
};

}  // namespace tunora::test
