#pragma once
// A screen-saver service that answers on a private peer-to-peer D-Bus
// connection in its own thread, recording the inhibit requests it holds.
#include <QDBusConnection>
#include <QDBusServer>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>

class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
 public:
  QSet<quint32> Held() {
    QMutexLocker lock(&mutex_);
    return held_;
  }
  QString lastApp() {
    QMutexLocker lock(&mutex_);
    return lastApp_;
  }

 public slots:
  Q_SCRIPTABLE quint32 Inhibit(const QString& app, const QString&) {
    QMutexLocker lock(&mutex_);
    lastApp_ = app;
    held_.insert(++next_);
    return next_;
  }
  Q_SCRIPTABLE void UnInhibit(quint32 cookie) {
    QMutexLocker lock(&mutex_);
    held_.remove(cookie);
  }

 private:
  QMutex mutex_;
  QSet<quint32> held_;
  QString lastApp_;
  quint32 next_ = 40;
};

// Owns the server and the service, both living in a thread of their own.
class FakeBusThread : public QThread {
  Q_OBJECT
 public:
  FakeScreenSaver* service = nullptr;
  QString address;

 protected:
  void run() override {
    QDBusServer server;
    FakeScreenSaver saver;
    service = &saver;
    connect(&server, &QDBusServer::newConnection, &saver, [&saver](const QDBusConnection& c) {
      QDBusConnection(c).registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                        QDBusConnection::ExportScriptableSlots);
    }, Qt::DirectConnection);
    {
      QMutexLocker lock(&ready);
      address = server.address();
    }
    exec();
    service = nullptr;
  }

 public:
  QMutex ready;
};
