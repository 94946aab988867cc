/*
 * Brings the player's windows up and takes them down through the forms registry, and ends the
 * player by driving the exit menu's end item, so every way of quitting runs the same unload steps.
 */
#include "player/window/PlayerWindows.h"

#include <QCoreApplication>

#include "media/Form1.h"
#include "platform/window/Window.h"
#include "player/queue/frmBarMusicControl.h"
#include "core/Forms.h"
#include "player/window/frmMENU.h"
#include "player/window/frmMain.h"

namespace player {

void ShowPlayerWindows() {
  frmMain* main = core::Forms::Load<frmMain>();
  main->showFullScreen();
  media::Form1::Load()->hide();
  frmBarMusicControl* bar = core::Forms::Load<frmBarMusicControl>();
  platform::window::SetTransientFor(bar, main);
  bar->show();
}

void UnloadPlayerWindows() {
  if (media::Form1::IfLoaded()) media::Form1::Unload();
  for (const char* name : {"frmBarMusicControl", "frmFindMusicTV", "frmPlayList", "frmPlayListHit", "VexoMixer",
                           "frmMain"}) {
    core::Forms::Unload(QString::fromLatin1(name));
  }
}

void EndPlayer() {
  if (frmMain* main = core::Forms::IfLoaded<frmMain>()) main->StopForQuit();
  // The menu is loaded even when it is not on screen, because its end item carries the unload of
  // the windows and the program's exit.
  frmMENU* menu = frmMENU::Load();
  menu->cmdItem_Click(2);
  // A step of the end item that failed (logged) never keeps the program up.
  if (!menu->Ended()) QCoreApplication::exit(0);
}

}  // namespace player
