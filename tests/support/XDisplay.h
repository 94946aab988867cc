#pragma once
// The test command's X server, seen as a user at the keyboard: keys typed into
// whichever window holds the input focus, pictures of the screen, where a
// window of a given size lies on it, and clicks in a window.
// The end-to-end tests and the start benchmarks drive the real programs with it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QThread>
#include <optional>

#include "WaitFor.h"

typedef struct _XDisplay Display;

namespace tunora::test {

class XDisplay {
 public:
  XDisplay();
  // The X server of this name (":N"); none for an empty name.
  explicit XDisplay(const QString& name);
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  bool ok() const { return display_ != nullptr; }
  // The display's name, as DISPLAY gives it to the programs started on it.
  QString Name() const;

  // Presses and releases a key (an X keysym) with the given modifier state,
  // sent to the window that holds the focus at that moment.
  void Tap(unsigned long keysym, unsigned int state = 0);
  void Type(const char* text);
  // The pause after each press and release (40 ms unless set), which gives
  // the program time to handle a key before the next.
  void SetKeyPause(int ms) { keyPauseMs_ = ms; }
  // Puts a key down or up as the keyboard does (XTest): the server sees it
  // held, repeats it while it is down and reports it in the key map.
  void PressReal(unsigned long keysym, bool down);
  // Presses and releases keys as the keyboard does (XTest), the key pause
  // after each: the server sends each to whichever window holds the focus
  // when it comes, as a typist's keys go.
  void TapReal(unsigned long keysym);
  void TypeReal(const char* text);
  // Returns once the X server has handled every key sent through this
  // object: each has gone to the window that held the focus then.
  void SyncServer();
  // The X key code of a key (the native scan code Qt gives its events).
  unsigned int KeyCodeOf(unsigned long keysym);
  // Returns once the X server has handled every request this process's Qt
  // made so far (focus changes among them).
  static void SyncThisProgram();
  // A picture of the whole screen, or of this part of it.
  QImage Grab(const QRect& area = QRect());
  QSize ScreenSize();
  // Top-left corner on the screen of a mapped window of exactly this size.
  std::optional<QPoint> WindowOfSize(int width, int height);
  // Gives the X input focus to the window of this title, as a window manager
  // may leave it there; false when no such window is mapped.
  bool FocusWindowNamed(const char* title);
  // The same for the topmost mapped window of exactly this size.
  bool FocusWindowOfSize(int width, int height);
  // The size and title of the window that holds the input focus (an empty
  // size and title when none of the screen's windows does).
  QSize FocusedWindowSize();
  QString FocusedWindowName();
  // Whether the window that holds the input focus lies on top: no mapped
  // window stacked above it covers any part of it (what a user's click on
  // it reaches).
  bool FocusedWindowIsOnTop();
  // A left click at (x, y) in the window of this title, as the pointer
  // gives it; false when no such window is mapped.
  bool Click(const char* title, int x, int y);
  // A left click at this point of the screen as the mouse gives it (XTest):
  // the pointer moves there, then its button goes down and up.
  void ClickReal(const QPoint& onScreen);
  // Whether a window manager runs (it announces itself on the root window).
  bool HasWindowManager();
  // Whether a window of this process (by its _NET_WM_PID) is mapped.
  bool ShowsWindowOf(qint64 pid);
  // Whether a window waits to be shown modal (asked of the window manager
  // through _NET_WM_STATE_MODAL) and is not mapped yet.
  bool WaitsToShowAModalWindow();

 private:
  void Send(unsigned long keysym, unsigned int state, bool press);
  // Gives the X input focus to this window (an X Window id); false for none.
  bool Focus(unsigned long window);
  Display* display_;
  int keyPauseMs_ = 40;
};

// Starts openbox on the display unless a window manager runs already, and
// stops it again when the object goes. ok() is false (with the
// reason) when none could be had.
class WindowManager {
 public:
  explicit WindowManager(XDisplay& display);
  ~WindowManager();
  bool ok() const { return ok_; }
  QString why() const { return why_; }
  // Stops the window manager, as one that no longer answers, or lets it go
  // on; false when it is not this object's.
  bool Pause(bool paused);

 private:
  QProcess openbox_;
  bool ok_ = false;
  QString why_;
};

}  // namespace tunora::test
