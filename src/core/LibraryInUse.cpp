#include "core/LibraryInUse.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <deque>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "core/WriteRefusalText.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

namespace core {
namespace {

using platform::db::LockAnswer;

// How long a statement keeps trying before the box asks: a write of one of
// our own programs (a player counting a play) takes milliseconds.
constexpr qint64 kTryingMs = 3000;

// Cancel answers for the rest of what the user asked for: the statements
// that follow it before the window's event loop turns again (the next reads
// of a save, the lists' refresh) give up at once without a box of their own.
bool g_declined = false;

// How long each statement waiting now has tried: a statement run by the
// events handled during another's wait waits within it, one level deeper,
// on a clock of its own.
std::deque<QElapsedTimer> g_trying;  // grows at its end: a clock stays where it is
std::size_t g_depth = 0;

LockAnswer AnswerOnWindowThread(int attempt, bool writes) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return LockAnswer::GiveUp;
  if (g_declined) return LockAnswer::Declined;
  if (g_trying.size() <= g_depth) g_trying.resize(g_depth + 1);
  QElapsedTimer& trying = g_trying[g_depth];
  const struct Deeper {
    Deeper() { ++g_depth; }
    ~Deeper() { --g_depth; }
  } deeper;
  if (attempt == 0 || !trying.isValid()) trying.start();
  if (trying.elapsed() < kTryingMs) {
    // The windows repaint and their timers run while the statement waits;
    // what the user types or clicks waits for the statement's end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return LockAnswer::Retry;
  }
  // A read may be the first step of a save (a program holding the library
  // exclusively keeps reads out too): it names neither alone.
  const QString lead = writes ? QStringLiteral("บันทึกการแก้ไขลงฐานข้อมูลรายการเพลงไม่ได้ เพราะ")
                              : QStringLiteral("ยังอ่านหรือบันทึกฐานข้อมูลรายการเพลงไม่ได้ เพราะ");
  if (!AskRetryWhileInUse(lead, Conn().FilePath())) {
    g_declined = true;
    QTimer::singleShot(0, app, [] { g_declined = false; });
    return LockAnswer::Declined;
  }
  trying.start();
  return LockAnswer::Retry;
}

}  // namespace

bool AskRetryWhileInUse(const QString& lead, const QString& file) {
  return platform::ui::MsgBox(lead + InUseReason(file), platform::ui::vbRetryCancel | platform::ui::vbExclamation,
                              ProgramTitle()) == platform::ui::vbRetry;
}

QString OpeningInUseLead() { return QStringLiteral("เปิดฐานข้อมูลรายการเพลงไม่ได้ เพราะ"); }

void AnswerLibraryInUse() { SetConnLockAnswer(&AnswerOnWindowThread); }

}  // namespace core
