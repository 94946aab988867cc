/*
 * Gives each test a fresh temporary home, the player flavour and a reset script of boxes, and
 * reads log.txt in that home back as text.
 */
#include "WindowsFixture.h"

#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/ui/Ui.h"

void CoreWindowsTest::SetUp() {
  home = std::make_unique<tunora::test::TempHome>();
  core::SetFlavour(core::Flavour::Player);
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
}

void CoreWindowsTest::TearDown() {
  core::SetFlavour(core::Flavour::Player);
  platform::ui::Script::Reset();
  home.reset();
}

QString CoreWindowsTest::Log() const { return QString::fromLatin1(home->read(QStringLiteral("log.txt"))); }

// Counts entries by the "\n- " that starts each one.
int CoreWindowsTest::LogEntries() const { return int(Log().count(QStringLiteral("\n- "))); }

void CoreWindowsTest::Ini(const QString& section, const QString& key, const QString& value) {
  ASSERT_TRUE(mConfig::write_ini(section, key, value));
}
