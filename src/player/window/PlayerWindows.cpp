#include "player/window/PlayerWindows.h"

#include "media/Form1.h"
#include "platform/window/Window.h"
#include "player/queue/frmBarMusicControl.h"
#include "core/Forms.h"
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

}  // namespace player
