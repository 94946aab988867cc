/*
 * Turns raw X key events, caught before Qt reads them, into QKeyEvents shaped like the ones Qt
 * would deliver. A caller first checks an event with IsXKey, copies it whole with KeptXKey so it
 * can be held, may pair a held release with the next press through IsRepeat, and later rebuilds
 * the key with KeyEventFromX. That rebuild asks Xlib for the key symbol under the event's modifier
 * state, maps it through the keypad and function-key tables to a Qt key, and adds the typed text.
 */
#include "platform/window/XKeyEvents.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QString>
#include <cstring>

#include "platform/window/XServer.h"

#include <xkbcommon/xkbcommon.h>

namespace {

// Before X's headers, whose KeyPress and KeyRelease are macros.
std::unique_ptr<QKeyEvent> MakeKeyEvent(bool press, int key, Qt::KeyboardModifiers mods, quint32 code, quint32 symbol,
                                        quint32 state, const QString& text, bool autoRepeat) {
  return std::make_unique<QKeyEvent>(press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, code, symbol, state,
                                     text, autoRepeat);
}

}  // namespace

// X last: its macros (KeyPress, FocusIn...) clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace platform::window {

namespace {

// One row of a symbol-to-key table; both lookup tables below share this type.
struct KeypadKey {
  KeySym sym;
  int key;
};

// A linear search where 0 means "not in the table", which works because no Qt key in either table
// is 0.
template <size_t N>
int Find(const KeypadKey (&keys)[N], KeySym sym) {
  for (const KeypadKey& k : keys) {
    if (k.sym == sym) return k.key;
  }
  return 0;
}

// Keys of the keypad: Qt's key of the same meaning, marked as the keypad's.
int FromKeypad(KeySym sym) {
  // The keypad digits are consecutive in both X and Qt, so XK_KP_7 gives Qt::Key_0 + 7, which is
  // Qt::Key_7.
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return Qt::Key_0 + int(sym - XK_KP_0);
  static const KeypadKey keys[] = {
      {XK_KP_Add, Qt::Key_Plus},     {XK_KP_Subtract, Qt::Key_Minus}, {XK_KP_Multiply, Qt::Key_Asterisk},
      {XK_KP_Divide, Qt::Key_Slash}, {XK_KP_Decimal, Qt::Key_Period}, {XK_KP_Separator, Qt::Key_Comma},
      {XK_KP_Equal, Qt::Key_Equal},  {XK_KP_Space, Qt::Key_Space},    {XK_KP_Tab, Qt::Key_Tab},
      {XK_KP_Enter, Qt::Key_Enter},  {XK_KP_Home, Qt::Key_Home},      {XK_KP_End, Qt::Key_End},
      {XK_KP_Left, Qt::Key_Left},    {XK_KP_Up, Qt::Key_Up},          {XK_KP_Right, Qt::Key_Right},
      {XK_KP_Down, Qt::Key_Down},    {XK_KP_Prior, Qt::Key_PageUp},   {XK_KP_Next, Qt::Key_PageDown},
      {XK_KP_Begin, Qt::Key_Clear},  {XK_KP_Insert, Qt::Key_Insert},  {XK_KP_Delete, Qt::Key_Delete},
  };
  return Find(keys, sym);
}

// Keys that type nothing.
int FromFunctionKey(KeySym sym) {
  // F1 to F35 are consecutive in both X and Qt, so XK_F5 gives Qt::Key_F1 + 4, which is
  // Qt::Key_F5.
  if (sym >= XK_F1 && sym <= XK_F35) return Qt::Key_F1 + int(sym - XK_F1);
  static const KeypadKey keys[] = {
      {XK_Escape, Qt::Key_Escape},       {XK_Tab, Qt::Key_Tab},           {XK_ISO_Left_Tab, Qt::Key_Backtab},
      {XK_BackSpace, Qt::Key_Backspace}, {XK_Return, Qt::Key_Return},     {XK_Insert, Qt::Key_Insert},
      {XK_Delete, Qt::Key_Delete},       {XK_Pause, Qt::Key_Pause},       {XK_Print, Qt::Key_Print},
      {XK_Home, Qt::Key_Home},           {XK_End, Qt::Key_End},           {XK_Left, Qt::Key_Left},
      {XK_Up, Qt::Key_Up},               {XK_Right, Qt::Key_Right},       {XK_Down, Qt::Key_Down},
      {XK_Prior, Qt::Key_PageUp},        {XK_Next, Qt::Key_PageDown},     {XK_Shift_L, Qt::Key_Shift},
      {XK_Shift_R, Qt::Key_Shift},       {XK_Control_L, Qt::Key_Control}, {XK_Control_R, Qt::Key_Control},
      {XK_Alt_L, Qt::Key_Alt},           {XK_Alt_R, Qt::Key_Alt},         {XK_Meta_L, Qt::Key_Meta},
      {XK_Meta_R, Qt::Key_Meta},         {XK_Super_L, Qt::Key_Super_L},   {XK_Super_R, Qt::Key_Super_R},
      {XK_Caps_Lock, Qt::Key_CapsLock},  {XK_Num_Lock, Qt::Key_NumLock},  {XK_Scroll_Lock, Qt::Key_ScrollLock},
      {XK_Menu, Qt::Key_Menu},           {XK_Clear, Qt::Key_Clear},
  };
  return Find(keys, sym);
}

// Only these four state bits are read; Caps Lock and the other X masks add no Qt modifier.
Qt::KeyboardModifiers Modifiers(unsigned state) {
  Qt::KeyboardModifiers mods;
  if (state & ShiftMask) mods |= Qt::ShiftModifier;
  if (state & ControlMask) mods |= Qt::ControlModifier;
  if (state & Mod1Mask) mods |= Qt::AltModifier;
  if (state & Mod4Mask) mods |= Qt::MetaModifier;
  return mods;
}

// What the key types: the symbol's character; with Ctrl held, a letter
// types its control character.
QString TextOf(KeySym sym, Qt::KeyboardModifiers mods) {
  const char32_t code = xkb_keysym_to_utf32(xkb_keysym_t(sym));
  if (code == 0) return {};
  // Ctrl with a character from '@' to '~' keeps its low five bits, so Ctrl+c (0x63) types 0x03.
  if ((mods & Qt::ControlModifier) && code >= 0x40 && code < 0x7f) return QString(QChar(char16_t(code & 0x1f)));
  return QString::fromUcs4(&code, 1);
}

KeySym SymbolOf(const xcb_key_press_event_t& event) {
  Display* display = XServer();
  if (!display) return NoSymbol;
  XKeyEvent key{};
  // The high bit of response_type marks an event sent by another client, so it is masked off
  // before the type is compared; the same masking appears wherever the type is read below.
  key.type = (event.response_type & ~0x80) == XCB_KEY_PRESS ? KeyPress : KeyRelease;
  key.display = display;
  key.window = event.event;
  key.root = event.root;
  key.keycode = event.detail;
  key.state = event.state;
  KeySym sym = NoSymbol;
  char ignored[8];
  // Only the symbol is wanted here; the text Xlib writes is discarded, and TextOf supplies the
  // text instead.
  XLookupString(&key, ignored, sizeof ignored, &sym, nullptr);
  return sym;
}

}  // namespace

bool IsXKey(const void* xcbEvent, quint32& window) {
  const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
  const int kind = event->response_type & ~0x80;
  if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE) return false;
  window = reinterpret_cast<const xcb_key_press_event_t*>(event)->event;
  return true;
}

XKey KeptXKey(const void* xcbEvent) {
  // The copy depends on an X key event being exactly as large as XKey, so the caller must pass an
  // event that IsXKey accepted.
  static_assert(sizeof(xcb_key_press_event_t) == sizeof(XKey));
  XKey key;
  std::memcpy(key.data(), xcbEvent, key.size());
  return key;
}

bool IsRepeat(const XKey& release, const XKey& press) {
  const auto* r = reinterpret_cast<const xcb_key_press_event_t*>(release.data());
  const auto* p = reinterpret_cast<const xcb_key_press_event_t*>(press.data());
  return (r->response_type & ~0x80) == XCB_KEY_RELEASE && (p->response_type & ~0x80) == XCB_KEY_PRESS &&
         r->detail == p->detail && r->time == p->time;
}

std::unique_ptr<QKeyEvent> KeyEventFromX(const XKey& kept, bool autoRepeat) {
  const auto& event = *reinterpret_cast<const xcb_key_press_event_t*>(kept.data());
  const KeySym sym = SymbolOf(event);
  Qt::KeyboardModifiers mods = Modifiers(event.state);
  // The keypad table is tried first, so a keypad symbol gets Qt::KeypadModifier rather than a
  // plain key.
  int key = FromKeypad(sym);
  QString text;
  if (key) {
    mods |= Qt::KeypadModifier;
    text = TextOf(sym, mods);
  } else if ((key = FromFunctionKey(sym))) {
    // Of these, only the control characters' keys type something.
    const bool types = key == Qt::Key_Return || key == Qt::Key_Tab || key == Qt::Key_Backspace ||
                       key == Qt::Key_Escape || key == Qt::Key_Delete;
    if (types) text = TextOf(sym, mods);
  } else {
    text = TextOf(sym, mods);
    const char32_t code = xkb_keysym_to_utf32(xkb_keysym_t(sym));
    // Any other key is its character in upper case, which for letters is Qt's key code: 'a' gives
    // Qt::Key_A. A symbol with no character, NoSymbol included, gives Qt::Key_unknown.
    key = code ? int(QChar::toUpper(code)) : Qt::Key_unknown;
  }
  const bool press = (event.response_type & ~0x80) == XCB_KEY_PRESS;
  auto made =
      MakeKeyEvent(press, key, mods, quint32(event.detail), quint32(sym), quint32(event.state), text, autoRepeat);
  // The event carries the X server's time, not the time it is rebuilt, so held and replayed keys
  // keep their original order stamps.
  made->setTimestamp(event.time);
  return made;
}

}  // namespace platform::window
