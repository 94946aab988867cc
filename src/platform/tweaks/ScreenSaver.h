#pragma once
// Keeps the screen saver from starting while the player runs: an inhibit
// request over the session bus (org.freedesktop.ScreenSaver, else
// org.gnome.SessionManager with the idle flag). The desktop drops the request
// by itself when the process ends, so nothing outlives the player. Without a
// session bus or either service the calls do nothing.
#include <QDBusConnection>

namespace platform::tweaks {

// True when the screen saver is now held off (also when it already was).
bool InhibitScreenSaver();
// Lets the screen saver start again.
void ReleaseScreenSaver();
bool ScreenSaverInhibited();

// The same on a given connection (tests talk to their own peer).
bool InhibitScreenSaverOn(const QDBusConnection& connection, const QString& service);
void ReleaseScreenSaverOn(const QDBusConnection& connection, const QString& service);

}  // namespace platform::tweaks
