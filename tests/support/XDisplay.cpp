/*
 * Drives the test X server the way a user at the keyboard and mouse would: hand-built key and
 * button events go to the focused or titled window, XTest events go through the server as real
 * input, and screen grabs come back as QImage. The helpers in the anonymous namespaces walk the
 * window tree from the top of the stack down, so each search returns the topmost match by size,
 * title, _NET_WM_PID or modal state. The first connection of the process is kept open for its
 * whole life, and each XDisplay opens its own connection beside it. WindowManager starts openbox
 * only when HasWindowManager finds no manager, then polls until openbox announces itself.
 */
#include "XDisplay.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace tunora::test {

namespace {
// Returning 0 makes Xlib pass over the error, where its default handler would print it and exit
// the process; XSetErrorHandler sets this for every connection of the process.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Xvfb (as xvfb-run starts it) resets when its last client leaves and
// refuses connections until the reset is over. The first display of this
// process waits that out (another process may just have left the server
// empty), and stays open for the process's life, so that the server never
// resets between the displays and programs this process opens in turn.
Display* OpenDisplay() {
  // A static local is initialised once, so only the first caller waits: up to 100 attempts 50 ms
  // apart, about 5 seconds, and the connection it gets is never closed.
  static Display* const keptOpen = []() -> Display* {
    // Without DISPLAY there is no server to wait for, keptOpen stays null, and every later call
    // returns nullptr as well.
    if (!qEnvironmentVariableIsSet("DISPLAY")) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
      if (Display* display = XOpenDisplay(nullptr)) return display;
      QThread::msleep(50);
    }
    return nullptr;
  }();
  // A fresh connection per XDisplay, so the destructor's XCloseDisplay closes only that one and
  // never the kept connection.
  return keptOpen ? XOpenDisplay(nullptr) : nullptr;
}
}  // namespace

// Other programs' windows come and go while the tree is walked: a window
// gone between two requests is an error to pass over, not a reason to exit.
XDisplay::XDisplay() : display_(OpenDisplay()) { XSetErrorHandler(IgnoreXErrors); }

// Unlike the default constructor, a named display is tried once, with no wait for a resetting
// server.
XDisplay::XDisplay(const QString& name)
    : display_(name.isEmpty() ? nullptr : XOpenDisplay(name.toLocal8Bit().constData())) {
  XSetErrorHandler(IgnoreXErrors);
}

// DisplayString gives back the name the connection was opened with, empty when there is none.
QString XDisplay::Name() const { return display_ ? QString::fromLocal8Bit(DisplayString(display_)) : QString(); }

XDisplay::~XDisplay() {
  if (display_) XCloseDisplay(display_);
}

// Each half goes through Send, so the key pause follows the press and again the release.
void XDisplay::Tap(unsigned long keysym, unsigned int state) {
  Send(keysym, state, true);
  Send(keysym, state, false);
}

// Each byte is used as its own keysym, which matches for printable ASCII ('a' is keysym 0x61), and
// every key goes with modifier state 0.
void XDisplay::Type(const char* text) {
  for (const char* c = text; *c; ++c) Tap(static_cast<KeySym>(*c));
}

// The focus is read again for every event, so if it moves between a press and its release, the two
// go to different windows.
void XDisplay::Send(unsigned long keysym, unsigned int state, bool press) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  XKeyEvent e{};
  e.type = press ? KeyPress : KeyRelease;
  e.display = display_;
  e.window = focus;
  e.root = DefaultRootWindow(display_);
  e.subwindow = 0;
  e.time = CurrentTime;
  e.same_screen = True;
  e.state = state;
  // XKeysymToKeycode gives 0 when no key of the current keyboard map produces this keysym.
  e.keycode = XKeysymToKeycode(display_, keysym);
  // Propagation True lets the event go on to ancestors that select the mask when the focus window
  // itself does not.
  XSendEvent(display_, focus, True, press ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
  // XFlush only sends the request; SyncServer is the call that waits for the server to have
  // handled it.
  XFlush(display_);
  if (keyPauseMs_ > 0) QThread::msleep(keyPauseMs_);
}

void XDisplay::PressReal(unsigned long keysym, bool down) {
  // XTest input is generated by the server as if from the keyboard, so the server's own focus
  // rules decide which window gets it.
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False, CurrentTime);
  XFlush(display_);
}

void XDisplay::TapReal(unsigned long keysym) {
  // The key pause follows both the down and the up, as in Tap.
  for (const bool down : {true, false}) {
    PressReal(keysym, down);
    if (keyPauseMs_ > 0) QThread::msleep(keyPauseMs_);
  }
}

void XDisplay::TypeReal(const char* text) {
  for (const char* c = text; *c; ++c) TapReal(static_cast<KeySym>(*c));
}

// XSync is a round trip, so every earlier request on this connection has been handled when it
// returns.
void XDisplay::SyncServer() { XSync(display_, False); }

unsigned int XDisplay::KeyCodeOf(unsigned long keysym) { return XKeysymToKeycode(display_, keysym); }

// Qt's own X connection is a different one from display_; syncing it flushes this process's Qt
// requests. Nothing happens without a QGuiApplication or off the X11 platform.
void XDisplay::SyncThisProgram() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->display()) XSync(x11->display(), False);
}

QImage XDisplay::Grab(const QRect& area) {
  const Window root = DefaultRootWindow(display_);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display_, root, &attributes);
  // The area is clipped to the root window so XGetImage is never asked outside it: QRect(-10, 0,
  // 50, 50) on a 640x480 screen becomes (0, 0, 40, 50).
  const QRect part = area.isNull() ? QRect(0, 0, attributes.width, attributes.height)
                                   : area.intersected(QRect(0, 0, attributes.width, attributes.height));
  // An area wholly off the screen gives a null QImage, as a failed XGetImage does.
  if (part.isEmpty()) return {};
  XImage* image = XGetImage(display_, root, part.x(), part.y(), part.width(), part.height(), AllPlanes, ZPixmap);
  if (!image) return {};
  QImage picture(part.width(), part.height(), QImage::Format_RGB32);
  // Only 32-bit pixels in little-endian order are copied row by row as they stand; every other
  // layout goes through XGetPixel.
  const bool packed = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    if (packed) {
      // Rows are read at bytes_per_line, which can be more than width * 4 when the server pads its
      // rows.
      std::memcpy(line, image->data + y * image->bytes_per_line, std::size_t(part.width()) * 4);
      // The copied fourth byte is not taken as alpha; it is forced to 0xff so every pixel is
      // opaque.
      for (int x = 0; x < part.width(); ++x) line[x] |= 0xff000000u;
    } else {
      // XGetPixel returns the pixel value; only its low 24 bits are kept, under an opaque alpha.
      for (int x = 0; x < part.width(); ++x) line[x] = 0xff000000u | (XGetPixel(image, x, y) & 0xffffff);
    }
  }
  // XDestroyImage frees both the XImage and its pixel data.
  XDestroyImage(image);
  return picture;
}

namespace {
// The root window is never the one looked for: it has the screen's size.
// The topmost mapped window of exactly this size, 0 when none; of a window
// manager's frame and the program's window inside it, both of that size, the
// program's.
Window Sized(Display* display, Window window, int width, int height) {
  // A window that cannot be read, or is not viewable, is skipped with its whole subtree; only the
  // root is searched even though it is not checked for viewability.
  XWindowAttributes a{};
  const bool viewable = XGetWindowAttributes(display, window, &a) && a.map_state == IsViewable;
  if (window != DefaultRootWindow(display) && !viewable) return 0;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    // XQueryTree lists children from the bottom of the stack up, so counting down from count
    // visits the topmost child first and stops at the first match.
    for (unsigned int i = count; i-- > 0 && !found;) found = Sized(display, children[i], width, height);
    if (children) XFree(children);
  }
  // The window itself counts only when no descendant matched, so a same-sized program window
  // inside a frame wins over the frame.
  if (!found && window != DefaultRootWindow(display) && a.width == width && a.height == height) found = window;
  return found;
}

std::optional<QPoint> Find(Display* display, Window window, int width, int height) {
  const Window sized = Sized(display, window, width, height);
  if (!sized) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  // Translating the window's (0, 0) into root coordinates adds every parent's offset, frames
  // included.
  XTranslateCoordinates(display, sized, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return QPoint(x, y);
}

// The topmost window below `window` (itself first) that `fits`, 0 when none.
Window Topmost(Display* display, Window window, const std::function<bool(Window)>& fits) {
  // Unlike Sized, the window is tested before its children and unmapped subtrees are still walked;
  // mapping is left to the predicate.
  if (fits(window)) return window;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // A window gone since its parent was listed makes XQueryTree fail; the error is ignored and the
  // branch yields 0.
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = count; i-- > 0 && !found;) found = Topmost(display, children[i], fits);
  if (children) XFree(children);
  return found;
}

int MapState(Display* display, Window window) {
  XWindowAttributes a{};
  // A window that has gone reads as unmapped.
  return XGetWindowAttributes(display, window, &a) ? a.map_state : IsUnmapped;
}

// The items of a window's property, of the given type and 32-bit format.
std::vector<unsigned long> Property(Display* display, Window window, Atom property, Atom kind) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // At most 32 items of 32 bits are read, with no deletion; a property of another type or format
  // gives an empty vector.
  if (XGetWindowProperty(display, window, property, 0, 32, False, kind, &type, &format, &items, &after, &data) ==
          Success &&
      data && format == 32) {
    // Xlib hands format-32 data back as an array of long, so unsigned long is the element type
    // here.
    const auto* items32 = reinterpret_cast<const unsigned long*>(data);
    values.assign(items32, items32 + items);
  }
  if (data) XFree(data);
  return values;
}

// A mapped window of this title, 0 when none.
Window Named(Display* display, Window window, const char* title) {
  return Topmost(display, window, [&](Window w) {
    char* name = nullptr;
    // A window without a WM_NAME never matches.
    if (!XFetchName(display, w, &name) || !name) return false;
    const bool same = qstrcmp(name, title) == 0;
    XFree(name);
    // The title must match exactly, and the first viewable match in topmost-first order is the one
    // returned.
    return same && MapState(display, w) == IsViewable;
  });
}

}  // namespace

bool XDisplay::ShowsWindowOf(qint64 pid) {
  // With only_if_exists True the atom is 0 when no client ever interned it, so no window can carry
  // the property and the walk is skipped.
  const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
  return pidAtom != 0 && Topmost(display_, DefaultRootWindow(display_), [&](Window w) {
           const std::vector<unsigned long> ids = Property(display_, w, pidAtom, XA_CARDINAL);
           // The property must hold exactly one item equal to the pid, on a viewable window.
           return ids.size() == 1 && ids[0] == static_cast<unsigned long>(pid) && MapState(display_, w) == IsViewable;
         });
}

bool XDisplay::WaitsToShowAModalWindow() {
  const Atom state = XInternAtom(display_, "_NET_WM_STATE", True);
  const Atom modal = XInternAtom(display_, "_NET_WM_STATE_MODAL", True);
  // A window counts when its _NET_WM_STATE lists the modal atom while it is still unmapped, that
  // is, asked for but not yet shown.
  return state && modal && Topmost(display_, DefaultRootWindow(display_), [&](Window w) {
           const std::vector<unsigned long> states = Property(display_, w, state, XA_ATOM);
           return std::find(states.begin(), states.end(), modal) != states.end() &&
                  MapState(display_, w) == IsUnmapped;
         });
}

bool XDisplay::FocusWindowNamed(const char* title) {
  return Focus(Named(display_, DefaultRootWindow(display_), title));
}

bool XDisplay::FocusWindowOfSize(int width, int height) {
  return Focus(Sized(display_, DefaultRootWindow(display_), width, height));
}

bool XDisplay::Focus(unsigned long window) {
  if (!window) return false;
  // RevertToParent means the focus falls to the parent if this window later goes away.
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // The XSync makes the focus change done by the time this returns true.
  XSync(display_, False);
  return true;
}

QSize XDisplay::FocusedWindowSize() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  XWindowAttributes a{};
  // None, PointerRoot and the root are not a program's window, so all three give an empty size, as
  // does a window that has gone.
  if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(display_) ||
      !XGetWindowAttributes(display_, focus, &a))
    return {};
  return QSize(a.width, a.height);
}

QString XDisplay::FocusedWindowName() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  char* name = nullptr;
  // Here only None and PointerRoot are ruled out; the root gives whatever name it carries. The
  // name is decoded as UTF-8.
  if (focus == None || focus == PointerRoot || !XFetchName(display_, focus, &name) || !name) return {};
  const QString title = QString::fromUtf8(name);
  XFree(name);
  return title;
}

namespace {
// The rectangle of a window on the screen, empty when it is not mapped.
QRect ScreenRect(Display* display, Window window) {
  XWindowAttributes a{};
  // Unviewable windows give an empty rectangle, which never intersects anything in
  // FocusedWindowIsOnTop.
  if (!XGetWindowAttributes(display, window, &a) || a.map_state != IsViewable) return {};
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return QRect(x, y, a.width, a.height);
}
}  // namespace

bool XDisplay::FocusedWindowIsOnTop() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  const Window rootWindow = DefaultRootWindow(display_);
  if (focus == None || focus == PointerRoot || focus == rootWindow) return false;
  const QRect area = ScreenRect(display_, focus);
  if (area.isEmpty()) return false;
  // The root's child holding the focused window (a window manager's frame).
  Window top = focus;
  // Climbs parents until the next one is the root, or 0 when the query reports none; a focus
  // window that is a direct root child is its own top.
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, top, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (parent == rootWindow || parent == 0) break;
    top = parent;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, rootWindow, &root, &parent, &children, &count)) return false;
  // The root's children are listed from the bottom of the stack up.
  bool above = false;
  bool covered = false;
  // Every root child after top in the list is stacked above it; the first viewable one that
  // overlaps the focused window's screen area counts as covering it.
  for (unsigned int i = 0; i < count && !covered; ++i) {
    if (above) covered = ScreenRect(display_, children[i]).intersects(area);
    if (children[i] == top) above = true;
  }
  if (children) XFree(children);
  // When top is not among the root's children, above stays false and the window does not count as
  // on top.
  return above && !covered;
}

bool XDisplay::Click(const char* title, int x, int y) {
  const Window window = Named(display_, DefaultRootWindow(display_), title);
  if (!window) return false;
  for (const bool press : {true, false}) {
    XButtonEvent e{};
    e.type = press ? ButtonPress : ButtonRelease;
    e.display = display_;
    e.window = window;
    e.root = DefaultRootWindow(display_);
    e.time = CurrentTime;
    e.x = x;
    e.y = y;
    Window child = 0;
    // The click point is window-relative; the root coordinates the event also carries come from
    // translating it.
    XTranslateCoordinates(display_, window, e.root, x, y, &e.x_root, &e.y_root, &child);
    e.same_screen = True;
    e.button = Button1;
    // X reports the button state from before the event, so the release carries Button1Mask and the
    // press carries none.
    e.state = press ? 0 : Button1Mask;
    XSendEvent(display_, window, True, press ? ButtonPressMask : ButtonReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(display_);
    if (keyPauseMs_ > 0) QThread::msleep(keyPauseMs_);
  }
  return true;
}

void XDisplay::ClickReal(const QPoint& onScreen) {
  // Screen -1 means the current screen; the XSync makes the pointer arrive before the button goes
  // down.
  XTestFakeMotionEvent(display_, -1, onScreen.x(), onScreen.y(), CurrentTime);
  XSync(display_, False);
  for (const bool press : {true, false}) {
    // Each XSync makes the press handled before the release is sent.
    XTestFakeButtonEvent(display_, Button1, press ? True : False, CurrentTime);
    XSync(display_, False);
    if (keyPauseMs_ > 0) QThread::msleep(keyPauseMs_);
  }
}

QSize XDisplay::ScreenSize() {
  XWindowAttributes attributes{};
  // The root window's attributes give the screen's size.
  XGetWindowAttributes(display_, DefaultRootWindow(display_), &attributes);
  return QSize(attributes.width, attributes.height);
}

std::optional<QPoint> XDisplay::WindowOfSize(int width, int height) {
  return Find(display_, DefaultRootWindow(display_), width, height);
}

namespace {
// The window a window's _NET_SUPPORTING_WM_CHECK names, 0 when none.
Window CheckWindow(Display* display, Window of, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window named = 0;
  // Only a single XA_WINDOW item is accepted; any other shape of the property yields 0.
  if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data) ==
          Success &&
      data && items == 1)
    named = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return named;
}
}  // namespace

bool XDisplay::HasWindowManager() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
  // An atom never interned means no manager ever set the property.
  if (check == 0) return false;
  // A manager that has gone may leave the root's mark behind: its window
  // must still exist and carry the mark itself.
  const Window named = CheckWindow(display_, DefaultRootWindow(display_), check);
  // The root's property must name a window whose own property names itself; a stale root mark
  // pointing at a vanished window fails the second read.
  const bool running = named != 0 && CheckWindow(display_, named, check) == named;
  XSync(display_, False);
  return running;
}

WindowManager::WindowManager(XDisplay& display) {
  // Each early return leaves ok_ false with why_ saying which step failed.
  if (!display.ok()) {
    why_ = QStringLiteral("no X display");
    return;
  }
  // A manager already running is used as it is and nothing is started, so Pause and the destructor
  // leave it alone.
  if (display.HasWindowManager()) {
    ok_ = true;
    return;
  }
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (openbox.isEmpty()) {
    why_ = QStringLiteral("openbox is not installed (scripts/install-deps.sh installs it)");
    return;
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // DISPLAY is taken from the XDisplay so openbox manages the same server the tests drive.
  environment.insert(QStringLiteral("DISPLAY"), display.Name());
  openbox_.setProcessEnvironment(environment);
  // openbox's errors go to the test's stderr and its ordinary output is discarded.
  openbox_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  openbox_.setStandardOutputFile(QProcess::nullDevice());
  // --sm-disable keeps openbox from contacting a session manager.
  openbox_.start(openbox, {QStringLiteral("--sm-disable")});
  if (!openbox_.waitForStarted(10000)) {
    why_ = QStringLiteral("openbox did not start: ") + openbox_.errorString();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  while (!display.HasWindowManager() && clock.elapsed() < 20000) QThread::msleep(50);
  // Checked once more after the loop, so a mark that appears at the deadline still counts.
  ok_ = display.HasWindowManager();
  if (!ok_) why_ = QStringLiteral("openbox did not take the screen");
}

bool WindowManager::Pause(bool paused) {
  if (openbox_.state() == QProcess::NotRunning) return false;
  // SIGSTOP freezes the process and SIGCONT resumes it; only the openbox this object started is
  // ever signalled.
  return ::kill(pid_t(openbox_.processId()), paused ? SIGSTOP : SIGCONT) == 0;
}

WindowManager::~WindowManager() {
  if (openbox_.state() == QProcess::NotRunning) return;
  // A stopped process does not act on SIGTERM until it continues, so it is resumed first.
  Pause(false);
  openbox_.terminate();
  // Five seconds to exit on SIGTERM, then SIGKILL and five more seconds to reap it.
  if (!openbox_.waitForFinished(5000)) {
    openbox_.kill();
    openbox_.waitForFinished(5000);
  }
}

}  // namespace tunora::test
