/*
 * Recognises a failure reporting a damaged library file and tells the host once per opening, in a
 * Thai box naming the file. The first report logs quietly, then closes the shared connection and
 * shows the box on the application's thread, queued there from other threads; later reports return
 * at once until NewLibraryOpening clears the shared flag.
 */
#include "core/LibraryDamage.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "core/modODBC.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Ui.h"

namespace core {
namespace {

// Atomic because the reports may come from threads other than the application's.
std::atomic<bool> g_said{false};

void ShowOnWindowThread(const QString& file) {
  // Nothing more goes into the damaged file.
  Conn().Close();
  platform::ui::MsgBox(DamagedLibraryText(file), platform::ui::vbCritical | platform::ui::vbOKOnly, ProgramTitle());
}

}  // namespace

bool IsDamaged(const platform::BasicError& error) {
  return error.number() == platform::err::DbFail && platform::db::DescribesDamage(error.description());
}

QString DamagedLibraryText(const QString& file) {
  const QString told = QStringLiteral("ไฟล์ฐานข้อมูลรายการเพลง %1 เสียหาย โปรแกรมจึงอ่านรายการเพลงจากไฟล์นี้ไม่ได้ "
                                      "และจะไม่เขียนสิ่งใดลงในไฟล์นี้\r")
                           .arg(file);
  if (IsManager())
    return told + QStringLiteral("กรุณากู้คืนฐานข้อมูลจากไฟล์สำรอง ที่ ตั้งค่าการทำงานของระบบ > ฐานข้อมูล > "
                                 "กู้คืนฐานข้อมูล");
  return told + QStringLiteral("กรุณากู้คืนฐานข้อมูลจากไฟล์สำรองในโปรแกรมจัดการเพลง (ตั้งค่าการทำงานของระบบ > "
                               "ฐานข้อมูล > กู้คืนฐานข้อมูล) แล้วเปิดโปรแกรมนี้อีกครั้ง");
}

void SayLibraryDamaged(const QString& object, const QString& procedure, const platform::BasicError& error) {
  // exchange returns the old value, so of callers racing here only the first continues.
  if (g_said.exchange(true)) return;
  mConfig::LogQuietly(object, procedure, error.text());
  const QString file = Conn().IsOpen() ? Conn().FilePath() : modODBC::StartupDatabaseFile();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return ShowOnWindowThread(file);
  // The file is captured by value, since the box runs after this call returns.
  QMetaObject::invokeMethod(app, [file] { ShowOnWindowThread(file); }, Qt::QueuedConnection);
}

bool LibraryDamageSaid() { return g_said; }

void NewLibraryOpening() { g_said = false; }

}  // namespace core
