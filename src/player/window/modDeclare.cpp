/*
 * Sets or clears a window's always-on-top state without activating it, or raises it within its
 * layer. A hidden window is never shown here.
 */
#include "player/window/modDeclare.h"

#include <QWidget>

#include "core/ErrorGuard.h"
#include "platform/basic/BasicError.h"
#include "platform/window/Window.h"

namespace modDeclare {

void FormOnTop(QWidget* window, int flag) {
  core::Guard("modDeclare", "FormOnTop", [&] {
    if (!window) platform::Raise(platform::err::ObjectVariableNotSet);
    if (flag == -1 || flag == 0) {
      // Set before the layer changes, so the window is not activated when the change re-shows it.
      window->setAttribute(Qt::WA_ShowWithoutActivating, true);
      platform::window::SetKeepOnTop(window, flag == -1);
    } else if (window->isVisible()) {
      window->raise();
    }
  });
}

}  // namespace modDeclare
