#pragma once
// The Thai keyboard layout the player switches to while it runs: when the X
// keyboard map holds a Thai group, the keyboard is locked to it and the
// previous group comes back at Restore (or at the end of the program).
// Without X, or without a Thai group in the map, both do nothing.
#include <QString>
#include <QStringList>

namespace platform::window {

// The names of the groups of the current X keyboard map ("English (US)",
// "Thai"...), empty without X.
QStringList KeyboardGroups();
// True when a Thai group was found and locked.
bool ActivateThaiKeyboard();
// Puts back the group that was active before ActivateThaiKeyboard.
void RestoreKeyboard();
// The index of the first group whose name starts with "Thai", or -1.
int ThaiGroupIndex(const QStringList& groupNames);

}  // namespace platform::window
