#include <QDBusConnection>
#include <QDBusError>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "FakeScreenSaver.h"
#include "platform/basic/BasicError.h"
#include "platform/tweaks/ScreenSaver.h"
#include "platform/tweaks/SystemSounds.h"
#include "platform/tweaks/Taskbar.h"

using namespace platform::tweaks;

namespace {

TEST(SystemSounds, FolderRenamedOnlyUnderAUsableHomeDrive) {
  QTemporaryDir drive;
  QDir(drive.path()).mkpath(QStringLiteral("WINDOWS/Media"));
  QFile(drive.path() + QStringLiteral("/WINDOWS/Media/ding.wav")).open(QIODevice::WriteOnly);

  SilenceSystemSounds(drive.path());
  EXPECT_FALSE(QFileInfo::exists(drive.path() + QStringLiteral("/WINDOWS/Media")));
  EXPECT_TRUE(QFileInfo::exists(drive.path() + QStringLiteral("/WINDOWS/Media_2/ding.wav")));
  SilenceSystemSounds(drive.path());  // Media already gone: nothing to do
  RestoreSystemSounds(drive.path());
  EXPECT_TRUE(QFileInfo::exists(drive.path() + QStringLiteral("/WINDOWS/Media/ding.wav")));
  EXPECT_FALSE(QFileInfo::exists(drive.path() + QStringLiteral("/WINDOWS/Media_2")));
  RestoreSystemSounds(drive.path());  // Media_2 absent: nothing to do

  // Both present: the rename fails and says so; nothing is lost.
  QDir(drive.path()).mkpath(QStringLiteral("WINDOWS/Media_2"));
  EXPECT_THROW(SilenceSystemSounds(drive.path()), platform::BasicError);
  EXPECT_TRUE(QFileInfo::exists(drive.path() + QStringLiteral("/WINDOWS/Media/ding.wav")));

  // No home drive, a Windows drive letter, or the root: no folder at all.
  for (const char* none : {"", "C:", "/", "relative/path"}) {
    EXPECT_EQ(SoundFolder(QString::fromLatin1(none)), QString()) << none;
    EXPECT_NO_THROW(SilenceSystemSounds(QString::fromLatin1(none)));
  }
  EXPECT_EQ(SoundFolder(QStringLiteral("/home/k/")), QStringLiteral("/home/k/WINDOWS/Media"));
  HideTaskbar();  // the full-screen window covers the panels: nothing else changes
  ShowTaskbar();
}

TEST(ScreenSaver, NoSessionBusMeansNothingToDo) {
  // The test programs disable the session bus.
  EXPECT_FALSE(InhibitScreenSaver());
  EXPECT_FALSE(ScreenSaverInhibited());
  ReleaseScreenSaver();
}

TEST(ScreenSaver, InhibitIsHeldOnceAndReleased) {
  FakeBusThread bus;
  bus.start();
  QString address;
  for (int i = 0; i < 200 && address.isEmpty(); ++i) {
    QTest::qWait(10);
    QMutexLocker lock(&bus.ready);
    address = bus.address;
  }
  ASSERT_FALSE(address.isEmpty());
  QDBusConnection peer = QDBusConnection::connectToPeer(address, QStringLiteral("fake-saver"));
  ASSERT_TRUE(peer.isConnected()) << peer.lastError().message().toStdString();
  QTest::qWait(50);
  const QString service = QStringLiteral("org.freedesktop.ScreenSaver");

  EXPECT_TRUE(InhibitScreenSaverOn(peer, service));
  EXPECT_TRUE(ScreenSaverInhibited());
  EXPECT_TRUE(InhibitScreenSaverOn(peer, service));  // held already: no second request
  EXPECT_EQ(bus.service->Held().size(), 1);
  EXPECT_FALSE(bus.service->lastApp().isEmpty());
  ReleaseScreenSaverOn(peer, service);
  EXPECT_FALSE(ScreenSaverInhibited());
  EXPECT_TRUE(bus.service->Held().isEmpty());

  QDBusConnection::disconnectFromPeer(QStringLiteral("fake-saver"));
  bus.quit();
  bus.wait();
}

}  // namespace
