#pragma once
// The upgrade program's start: shows its one window, without an owner and not
// modal, and returns; the program lives while the window is open.
namespace upgrade {

class Form1;

Form1* Main();

}  // namespace upgrade
