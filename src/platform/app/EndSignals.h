#pragma once
// Ends the program when the desktop asks it to: SIGTERM (a logout, a
// shutdown, a plain kill) and SIGHUP (the terminal it was started from
// closed). Without this a program so ended would skip its own end: play
// counts kept for a locked library lost, the database's lock file left.
//
// The handler only writes the signal's number into a pipe, the one thing a
// signal handler may safely do from any thread; the pipe is watched on the
// event loop, and the program's own end runs there, as its exit command
// would run it. A signal that comes while the program is still starting
// waits in the pipe until the event loop runs. A dialog that waits in an
// event loop of its own (a message box, a file dialog) is answered as Esc
// answers it first: the end runs at the top of the event loop, never under
// a window still waiting for its answer. Programs started later get the
// signals' default actions back (the system resets caught signals at exec).
//
//   platform::EndSignals::Catch();               // early in main
//   ...
//   platform::EndSignals::Watch([] { ... });     // right before exec()
#include <functional>

class QObject;

namespace platform {

class EndSignals {
 public:
  // SIGTERM and SIGHUP are caught from now on. Call once, early in main.
  static void Catch();
  // From the event loop's next turn on (a start's box waiting for its
  // answer included), the first signal caught answers the boxes up and runs
  // end() at the top of the main loop; later ones change nothing. Deleting
  // the object returned (owned by the application) stops the watch.
  static QObject* Watch(std::function<void()> end);
  // QApplication::exec(): the program's main event loop, the one in which
  // end() runs.
  static int RunMainLoop();
  // The first signal caught, or 0.
  static int Received();
  // Whether a signal has come: the program is ending.
  static bool Ending() { return Received() != 0; }

  // While one lives, a loop that yields to the event loop from within a
  // handler is under way: the end waits for it to return.
  class LoopUnderWay {
   public:
    LoopUnderWay();
    ~LoopUnderWay();
    LoopUnderWay(const LoopUnderWay&) = delete;
    LoopUnderWay& operator=(const LoopUnderWay&) = delete;
  };
};

}  // namespace platform
