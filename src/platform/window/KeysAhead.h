#pragma once
// Keys typed right behind the key that opens a modal window (F9 then Enter,
// the first letters of a title) reach the program before the window manager
// has handed the focus to the new window, many at once on a busy machine:
// they are on their way to the window below, which the modal window blocks
// and which would lose them. The window below holds them instead, from
// Begin() on, and they are given to the new window once it is up, in the
// order typed. A key given closes the new window (Esc, Enter): those behind
// it go back to the window below, as typed once that window is gone.
// When one window takes the place of another (the player window and the exit
// menu), the keys are held from every window of the program: the window typed
// into goes away once the new one holds the focus.
#include <QPointer>
#include <QVector>
#include <functional>
#include <memory>

class QKeyEvent;
class QWidget;

namespace platform::window {

class KeysAhead {
 public:
  // Where the held keys come from: the window that hands its keys to Hold(),
  // or every window of the program (held before any window sees them).
  enum class From { ThisWindow, EveryWindow };

  KeysAhead();
  ~KeysAhead();
  // From now on Hold() keeps the keys; those already come are delivered
  // (to the window below, which hands them to Hold()) before it returns.
  // Keys still kept from an earlier hold (a key given back to the window
  // below opened the next window) stay first, as do those another hold has
  // still to give when a key it gave opened this window. Called again while
  // holding, it holds the keys come since.
  void Begin(From from = From::ThisWindow);
  // True when the key was kept (between Begin() and GiveTo()).
  bool Hold(const QKeyEvent& key);
  // Ends the hold: the kept keys go to the window's focus widget, as its
  // own keys go, while the window is up; once it has gone, the keys left go
  // to `below` in order (a release whose press was not kept is left out).
  void GiveTo(QWidget* window, const std::function<void(const QKeyEvent&)>& below);

 private:
  class EveryWindowKeys;
  void HoldFromEveryWindow(bool on);

  bool holding_ = false;
  QVector<std::shared_ptr<QKeyEvent>> kept_;
  std::unique_ptr<EveryWindowKeys> everyWindow_;
};

}  // namespace platform::window
