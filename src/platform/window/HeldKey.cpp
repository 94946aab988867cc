#include "platform/window/HeldKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QObject>

#include "platform/window/Keys.h"
#include "platform/window/XServer.h"

namespace platform::window {

namespace {

// Times of one repeat pair differ by nothing (a millisecond when the server's
// clock ticks between them); no hand releases and presses a key that fast.
constexpr unsigned long kSameMomentMs = 5;

unsigned long Gap(unsigned long later, unsigned long earlier) {
  return later >= earlier ? later - earlier : earlier - later;
}

// The longest a held key goes without a press (below, beside the X calls).
unsigned long LongestRepeatGapMs();

struct Held {
  unsigned long lastPress = 0;    // the last press seen while held (repeats too)
  bool releaseSeen = false;       // a release came after that press
  unsigned long releaseTime = 0;
};

class Releases : public QObject {
 public:
  QHash<int, Held> held;  // by virtual-key code

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(e);
      auto it = held.find(ToKeyCode(key).code);
      // A release Qt knows to be a repeat's changes nothing.
      if (it != held.end() && !key->isAutoRepeat()) {
        // The key is up at once, or comes down again with the same time stamp.
        if (KeyIsDown(key->nativeScanCode()) == 1) {
          it->releaseSeen = true;
          it->releaseTime = key->timestamp();
        } else {
          held.erase(it);
        }
      }
    }
    return QObject::eventFilter(watched, e);
  }
};

Releases& Followed() {
  static Releases* releases = [] {
    auto* r = new Releases;
    if (qApp) {
      r->setParent(qApp);
      qApp->installEventFilter(r);
    }
    return r;
  }();
  return *releases;
}

}  // namespace

bool NewPress(const QKeyEvent& press) {
  const int code = ToKeyCode(&press).code;
  Releases& releases = Followed();
  auto it = releases.held.find(code);
  const unsigned long now = press.timestamp();
  if (press.isAutoRepeat()) {
    if (it != releases.held.end()) it->lastPress = now;
    return false;
  }
  if (it != releases.held.end()) {
    const bool repeat = it->releaseSeen ? Gap(now, it->releaseTime) <= kSameMomentMs
                                        : now != 0 && Gap(now, it->lastPress) <= LongestRepeatGapMs();
    if (repeat) {
      it->lastPress = now;
      it->releaseSeen = false;
      return false;
    }
  }
  releases.held.insert(code, Held{now, false, 0});
  return true;
}

}  // namespace platform::window

// X last: its macros (KeyPress, KeyRelease...) clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform::window {

namespace {

// The longest a held key goes without a press: the delay before the first
// repeat, with room to spare. A later press follows a release we never saw
// (it went to another program's window).
unsigned long LongestRepeatGapMs() {
  static const unsigned long gap = [] {
    unsigned int delay = 660, interval = 40;
    if (Display* display = XServer()) XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval);
    return static_cast<unsigned long>(delay + interval) + 250;
  }();
  return gap;
}

}  // namespace

int KeyIsDown(unsigned int nativeKeyCode) {
  Display* display = XServer();
  if (!display || nativeKeyCode == 0 || nativeKeyCode > 255) return -1;
  char keys[32] = {};
  XQueryKeymap(display, keys);
  return (keys[nativeKeyCode / 8] >> (nativeKeyCode % 8)) & 1;
}

}  // namespace platform::window
