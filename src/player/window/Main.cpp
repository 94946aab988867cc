#include "player/window/Main.h"

#include <QString>

#include "core/Conn.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/ScreenOptions.h"
#include "core/frmPathDbMaster.h"
#include "core/mConfig.h"
#include "core/modMainConnect.h"
#include "platform/app/EndSignals.h"
#include "platform/fso/Fso.h"
#include "platform/ui/Ui.h"
#include "player/search/TvSongIndexLoad.h"
#include "player/window/MenuActive.h"
#include "player/window/PlayerWindows.h"

namespace modMain {

void Main() {
  core::Guard("modMain", "Main", [&] {
    const QString path = mConfig::read_ini("DataBase", "DataBasePath");            // 1
    if (platform::fso().FileExists(path)) {                                        // 2
      ConnectAtStart();
      // Ended (a logout) while a box of the opening waited: nothing more of
      // the start runs; the end runs at the top of the main loop.
      if (platform::EndSignals::Received() != 0) return;
      // The overlay's song list is read beside the windows' making.
      if (core::Conn().IsOpen()) player::TvSongIndexLoad::Start(core::Conn().FilePath());
      chkFoder("song");
      chkFoder("Picture");
      chkFoder("soundFX");
      core::ApplyMenuScreenOptions();
      player::MenuActive = 0;
      player::ShowPlayerWindows();
      return;
    }
    platform::ui::MsgBox(QStringLiteral("ไม่พบตำแหน่งฐานข้อมูลรายการเพลง กรุณาตรวจสอบ !!! \r\nอ้างอิง : ") + path,  // 3
                         platform::ui::vbExclamation | platform::ui::vbOKOnly, core::ProgramTitle());
    core::frmPathDbMaster::ShowForStartUp([] { Main(); });
  });
}

}  // namespace modMain
