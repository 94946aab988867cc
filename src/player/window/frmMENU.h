#pragma once
// The exit menu: the small shaped window that comes up when the user quits
// the full-screen player. From it the user goes back into the player (key 1)
// or ends the program (key 2); on its first showing in a run it goes back into
// the player by itself after 15 seconds. It also carries the check boxes of
// the start options (section "menuscreen" of config.ini) and re-applies them
// when the player is re-entered. Loaded once per run, then only hidden.
#include <QWidget>
#include <array>
#include <functional>

#include "platform/window/KeysAhead.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace player {

class frmMENU : public QWidget {
  Q_OBJECT

 public:
  frmMENU();
  ~frmMENU() override;

  // The one menu of the run (loaded on first use).
  static frmMENU* Load();

  void Form_Load();
  void Form_Activate();
  void Form_KeyUp(int KeyCode, int Shift);
  void Timer1_Timer();
  // 0 enters the player, 2 ends the program. The suspend item (1) is not
  // built: nothing may leave the program running with no window.
  void cmdItem_Click(int Index);
  void OPtControlAPI_Click(int Index);
  void LoadAPi();

  // Shows the menu modeless, without owner, above the window typed into
  // (the player window). That window stays until the menu holds the focus,
  // then unloadBelow takes it away; the keys typed meanwhile reach the menu
  // as typed.
  void ShowMenu(const std::function<void()>& unloadBelow);

  int Countdown() const { return countdown_; }
  // True once the end item ran (the program is ending).
  bool Ended() const { return ended_; }

  QLabel* Label1 = nullptr;
  std::array<QPushButton*, 3> cmdItem{};  // item 1 stays nullptr
  QLabel* lblTime = nullptr;
  std::array<QCheckBox*, 4> OPtControlAPI{};
  std::array<QLabel*, 5> lblmemo{};
  QLabel* lblShow = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  bool event(QEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  // Enters the player: the menu stays until the player window holds the
  // focus, the keys typed meanwhile then reach the player as typed.
  void EnterPlayer();
  // Begins reading the overlay's song list on its own thread.
  void ReadSongListAside();
  // Runs change (one window shown, the other gone) with the keys of every
  // window held; they then reach receiver() as typed.
  void ChangePlaces(const std::function<void()>& change, const std::function<QWidget*()>& receiver);
  // A key held while the windows changed places, given as the X server
  // gives the menu's keys (passed on to the player while the menu is hidden).
  void PassOn(const QKeyEvent& key);

  platform::window::KeysAhead keysAhead_;
  int countdown_ = 0;
  bool ended_ = false;
  bool loading_ = false;
  // Set once the enter item runs, until the menu is shown again: an
  // activation of the menu meanwhile no longer means it is up.
  bool enteringPlayer_ = false;
};

}  // namespace player
