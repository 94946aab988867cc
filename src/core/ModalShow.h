#pragma once
// Shows a window "modally" without a nested event loop: the window is made
// application-modal and shown, and the caller's continuation runs once when
// the window hides or goes away. The program's timers keep running while such
// a window is up (the player may start the next song under an open panel, the
// manager's preview keeps ticking), and no test ever blocks on it.
#include <QWidget>
#include <functional>

namespace core {

// owner may be nullptr (no owner). afterClose may be empty.
void ShowModal(QWidget* window, QWidget* owner, std::function<void()> afterClose = {});

}  // namespace core
