#include "player/window/modDeclare.h"

#include <QWidget>

#include "core/ErrorGuard.h"
#include "platform/basic/BasicError.h"

namespace modDeclare {

void FormOnTop(QWidget* window, int flag) {
  core::Guard("modDeclare", "FormOnTop", [&] {
    if (!window) platform::Raise(platform::err::ObjectVariableNotSet);
    if (flag == -1 || flag == 0) {
      const bool wasVisible = window->isVisible();
      window->setAttribute(Qt::WA_ShowWithoutActivating, true);
      window->setWindowFlag(Qt::WindowStaysOnTopHint, flag == -1);
      // Changing the flags hides a shown window: show it again, unactivated.
      if (wasVisible) window->show();
    } else if (window->isVisible()) {
      window->raise();
    }
  });
}

}  // namespace modDeclare
