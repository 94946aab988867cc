/*
 * Holds at most one screen-saver inhibit request over D-Bus, kept in a process-wide record of the
 * service that took it and the cookie it returned. InhibitScreenSaver tries the freedesktop
 * service first and then the GNOME session manager, and takes the first one that is registered on
 * the session bus and answers. The On variants do the same on a connection and service the caller
 * gives. A non-empty service in the record marks the hold, and release sends the stored cookie
 * back to that same service. A successful inhibit also ties release to the application's
 * aboutToQuit.
 */
#include "platform/tweaks/ScreenSaver.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace platform::tweaks {

namespace {

const QString kFreedesktop = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kGnome = QStringLiteral("org.gnome.SessionManager");

// The cookie is the value Inhibit replied with; the service needs it back to withdraw that
// request.
struct Inhibit {
  QString service;  // the service that holds the request, "" when none
  quint32 cookie = 0;
};

// Every function here reads and writes this one record, and an empty service means nothing is
// held.
Inhibit& Current() {
  static Inhibit current;
  return current;
}

// Each call blocks the caller for at most 2 s rather than D-Bus's default wait.
constexpr int kTimeoutMs = 2000;

QString Reason() { return QStringLiteral("Karaoke playing"); }

// The Inhibit methods take an application name as their first argument, so a fixed name stands in
// when the application set none.
QString AppName() {
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Tunora") : name;
}

// GNOME's Inhibit takes an app id, a window id (0 here, for none), a reason and flags. The
// freedesktop one takes only a name and a reason. Both reply with a uint32 cookie.
QDBusMessage InhibitCall(const QString& service) {
  if (service == kGnome) {
    QDBusMessage m = QDBusMessage::createMethodCall(kGnome, QStringLiteral("/org/gnome/SessionManager"), kGnome,
                                                    QStringLiteral("Inhibit"));
    m << AppName() << quint32(0) << Reason() << quint32(8);  // 8: inhibit idle
    return m;
  }
  QDBusMessage m = QDBusMessage::createMethodCall(kFreedesktop, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                  kFreedesktop, QStringLiteral("Inhibit"));
  m << AppName() << Reason();
  return m;
}

// The method names differ in case, Uninhibit for GNOME and UnInhibit for freedesktop, and both
// take the cookie alone.
QDBusMessage ReleaseCall(const QString& service, quint32 cookie) {
  QDBusMessage m = service == kGnome
                       ? QDBusMessage::createMethodCall(kGnome, QStringLiteral("/org/gnome/SessionManager"), kGnome,
                                                        QStringLiteral("Uninhibit"))
                       : QDBusMessage::createMethodCall(kFreedesktop, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                        kFreedesktop, QStringLiteral("UnInhibit"));
  m << cookie;
  return m;
}

// A bus without an interface object, or a failed query whose reply value reads false, counts as
// not registered.
bool ServiceRegistered(const QDBusConnection& bus, const QString& service) {
  QDBusConnectionInterface* names = bus.interface();
  return names && names->isServiceRegistered(service).value();
}

}  // namespace

bool InhibitScreenSaverOn(const QDBusConnection& connection, const QString& service) {
  // An existing hold counts as success whichever service took it, so repeated calls never stack a
  // second request.
  if (!Current().service.isEmpty()) return true;
  if (!connection.isConnected()) return false;
  const QDBusReply<quint32> reply = connection.call(InhibitCall(service), QDBus::Block, kTimeoutMs);
  // An error reply or a timeout leaves the record empty.
  if (!reply.isValid()) return false;
  Current() = {service, reply.value()};
  // Released at quit; if the process dies, the desktop drops it with the connection.
  if (qApp) {
    // UniqueConnection stops repeated inhibit and release cycles from adding another quit handler
    // each time.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &ReleaseScreenSaver, Qt::UniqueConnection);
  }
  return true;
}

void ReleaseScreenSaverOn(const QDBusConnection& connection, const QString& service) {
  // The copy is taken first because the cookie is still needed after the record is reset.
  const Inhibit held = Current();
  // A release naming a service other than the held one does nothing.
  if (held.service.isEmpty() || held.service != service) return;
  // The record is cleared before the call, so the hold counts as gone even when the bus is down or
  // the call fails.
  Current() = {};
  if (connection.isConnected()) connection.call(ReleaseCall(service, held.cookie), QDBus::Block, kTimeoutMs);
}

bool InhibitScreenSaver() {
  if (!Current().service.isEmpty()) return true;
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // GNOME is tried only when freedesktop is not registered or its call fails.
  for (const QString& service : {kFreedesktop, kGnome}) {
    if (ServiceRegistered(bus, service) && InhibitScreenSaverOn(bus, service)) return true;
  }
  return false;
}

void ReleaseScreenSaver() {
  const QString service = Current().service;
  if (service.isEmpty()) return;
  // This always goes over the session bus, with whichever service the record holds.
  ReleaseScreenSaverOn(QDBusConnection::sessionBus(), service);
}

bool ScreenSaverInhibited() { return !Current().service.isEmpty(); }

}  // namespace platform::tweaks
