/*
 * Locks the X keyboard to its Thai group and puts the earlier group back. ActivateThaiKeyboard
 * reads the group names through KeyboardGroups, finds the Thai one with ThaiGroupIndex, and locks
 * it; the first call that gets that far stores the active group in g_previousGroup and hooks
 * RestoreKeyboard to the end of the program. RestoreKeyboard locks the stored group again and
 * clears it, so the next activation stores a group anew.
 */
#include "platform/window/ThaiKeyboard.h"

#include <QGuiApplication>

#include "platform/window/XServer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform::window {

namespace {

// -1 means no group is stored.
int g_previousGroup = -1;

}  // namespace

int ThaiGroupIndex(const QStringList& groupNames) {
  for (int i = 0; i < groupNames.size(); ++i) {
    // Case-insensitive prefix: "thai (pattachote)" matches too; the first match wins.
    if (groupNames[i].startsWith(QStringLiteral("Thai"), Qt::CaseInsensitive)) return i;
  }
  return -1;
}

QStringList KeyboardGroups() {
  QStringList names;
  Display* display = XServer();
  if (!display) return names;
  XkbDescPtr keyboard = XkbAllocKeyboard();
  if (!keyboard) return names;
  if (XkbGetNames(display, XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
    for (int i = 0; i < XkbNumKbdGroups; ++i) {
      const Atom atom = keyboard->names->groups[i];
      // The names stop at the first unnamed group, at most XkbNumKbdGroups of them.
      if (atom == None) break;
      char* name = XGetAtomName(display, atom);
      // A name that cannot be read becomes an empty string, so indexes still match group numbers.
      names << QString::fromUtf8(name ? name : "");
      if (name) XFree(name);
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return names;
}

bool ActivateThaiKeyboard() {
  Display* display = XServer();
  if (!display) return false;
  const int thai = ThaiGroupIndex(KeyboardGroups());
  if (thai < 0) return false;
  XkbStateRec state;
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  // Only the first activation stores the group, so a second one does not store Thai as the group
  // to come back to.
  if (g_previousGroup < 0) {
    g_previousGroup = state.group;
    // The user's layout comes back when the program ends, however it ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &RestoreKeyboard, Qt::UniqueConnection);
  }
  XkbLockGroup(display, XkbUseCoreKbd, thai);
  XFlush(display);
  return true;
}

void RestoreKeyboard() {
  Display* display = XServer();
  if (!display || g_previousGroup < 0) return;
  XkbLockGroup(display, XkbUseCoreKbd, g_previousGroup);
  XFlush(display);
  // Cleared so a second restore does nothing.
  g_previousGroup = -1;
}

}  // namespace platform::window
