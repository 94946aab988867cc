/*
 * Gives each config test a fresh temporary program folder, the player flavour, a closed shared
 * connection, an enabled and empty dialog script and no cutka listener. SetUp and TearDown reset
 * the same shared state, so a test can call TearDown then SetUp in the middle to start a table row
 * afresh. The temporary home is made first and dropped last. WithinOneSecond pins the second in
 * which a body logged, and FirstEntryBytes rebuilds the exact bytes that entry should have at that
 * second.
 */
#include "ConfigFixture.h"

#include <QFile>
#include <QThread>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"

namespace tunora::test {

void ConfigTest::SetUp() {
  home = std::make_unique<TempHome>();
  core::SetFlavour(core::Flavour::Player);
  core::Conn().Close();
  platform::ui::Script::Enable();
  platform::ui::Script::Reset();
  mConfig::SetCutkaListener({});
}

void ConfigTest::TearDown() {
  core::Conn().Close();
  core::SetFlavour(core::Flavour::Player);
  mConfig::SetCutkaListener({});
  platform::ui::Script::Reset();
  home.reset();
}

QByteArray ConfigTest::LogBytes() const { return home->read(QStringLiteral("log.txt")); }

QString ConfigTest::LogText() const { return platform::cp874::Decode(LogBytes()); }

QDateTime ConfigTest::WithinOneSecond(const std::function<void()>& body) {
  for (;;) {
    const QDateTime before = QDateTime::currentDateTime();
    body();
    const QDateTime after = QDateTime::currentDateTime();
    // Equal seconds before and after mean the entry's time stamp is the returned moment; otherwise
    // the second changed mid-body, so log.txt is removed and the body runs again until one run
    // fits inside one second.
    if (before.toSecsSinceEpoch() == after.toSecsSinceEpoch()) return before;
    QFile::remove(home->file(QStringLiteral("log.txt")));
  }
}

QByteArray ConfigTest::FirstEntryBytes(const QDateTime& when, const QString& key, const QString& text) {
  // "ติดต่อ" in code page 874: the System section's key, trimmed as the writer trims keys.
  return QByteArray("[System]\r\n\xB5\xD4\xB4\xB5\xE8\xCD=") + platform::cp874::Encode(mConfig::SupportContactText()) +
         "\r\n\r\n[" + when.toString(QStringLiteral("dd-MM-yyyy")).toLatin1() + "]\r\n- " +
         when.toString(QStringLiteral("HH:mm:ss")).toLatin1() + "  " + platform::cp874::Encode(key) + '=' +
         platform::cp874::Encode(text) + "\r\n";
}

}  // namespace tunora::test
