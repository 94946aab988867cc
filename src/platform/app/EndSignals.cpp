#include "platform/app/EndSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_received = 0;
// The loop level at which the end may run: that of the main loop once it
// runs; until then none (a box of the start waits in a loop of level 1).
int g_mainLoopLevel = 0;
// Loops under way (LoopUnderWay), all on the main thread.
int g_loopsUnderWay = 0;

// While a dialog waits for its answer in a loop of its own, the end is
// looked at again this often.
constexpr int kNestedLoopRetryMs = 50;

extern "C" void OnEndSignal(int signal) {
  const int saved = errno;
  if (g_received == 0) g_received = signal;
  const char byte = static_cast<char>(signal);
  // Non-blocking: a full pipe already wakes the event loop.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Drain() {
  char bytes[64];
  while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// Runs end() at the top of the main loop, once no dialog waits in a nested
// event loop and no loop is under way: the dialog on top is answered as Esc
// answers it, and its loop left, first; a loop under way ends at its next step.
void RunAtTopOfLoop(const std::function<void()>& end) {
  const bool nested = g_mainLoopLevel == 0 || QThread::currentThread()->loopLevel() > g_mainLoopLevel;
  if (nested || g_loopsUnderWay > 0) {
    if (nested) {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    }
    QTimer::singleShot(kNestedLoopRetryMs, qApp, [end] { RunAtTopOfLoop(end); });
    return;
  }
  end();
}

}  // namespace

void EndSignals::Catch() {
  if (g_pipe[0] >= 0) return;
  // Without a pipe the signals keep their default action.
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

QObject* EndSignals::Watch(std::function<void()> end) {
  if (g_pipe[0] < 0 || !qApp) return nullptr;
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [end = std::move(end), ending = false]() mutable {
                     Drain();
                     // The first signal ends the program; the pipe is still drained after.
                     if (ending) return;
                     ending = true;
                     RunAtTopOfLoop(end);
                   });
  return notifier;
}

int EndSignals::RunMainLoop() {
  g_mainLoopLevel = QThread::currentThread()->loopLevel() + 1;
  const int code = QApplication::exec();
  g_mainLoopLevel = 0;
  return code;
}

int EndSignals::Received() { return g_received; }

EndSignals::LoopUnderWay::LoopUnderWay() { ++g_loopsUnderWay; }

EndSignals::LoopUnderWay::~LoopUnderWay() { --g_loopsUnderWay; }

}  // namespace platform
