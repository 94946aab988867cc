/*
 * Applies and undoes the exit menu's screen options from the "menuscreen" section, running the
 * sound, taskbar and screen-saver steps in that order; the screen-saver step goes through
 * StopStartScreenSaver, whose guard logs its failure instead of raising it.
 */
#include "core/ScreenOptions.h"

#include "core/ErrorGuard.h"
#include "core/mConfig.h"
#include "core/modCRegister.h"
#include "platform/basic/Basic.h"
#include "platform/tweaks/ScreenSaver.h"
#include "platform/tweaks/SystemSounds.h"
#include "platform/tweaks/Taskbar.h"

namespace core {

namespace {
// An option is on when its value reads as a nonzero number.
bool OptionOn(const char* key) {
  return platform::basic::Val(mConfig::read_ini(QStringLiteral("menuscreen"), QString::fromLatin1(key))) != 0;
}
}  // namespace

void ApplyMenuScreenOptionsOrRaise() {
  if (OptionOn("sound")) platform::tweaks::SilenceSystemSounds(modCRegister::GetHomeDrive());
  if (OptionOn("taskbar")) platform::tweaks::HideTaskbar();
  // A failure here is logged under "StopStartScreenSaver" and is not raised to the caller.
  if (OptionOn("screensaver")) StopStartScreenSaver(0);
}

void ApplyMenuScreenOptions() {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("ApplyMenuScreenOptions"),
              [] { ApplyMenuScreenOptionsOrRaise(); });
}

// Runs every step whatever the options say.
void UndoMenuScreenOptionsOrRaise() {
  platform::tweaks::RestoreSystemSounds(modCRegister::GetHomeDrive());
  platform::tweaks::ShowTaskbar();
  StopStartScreenSaver(-1);
}

void StopStartScreenSaver(int flag) {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("StopStartScreenSaver"), [&] {
    if (flag == -1) {
      platform::tweaks::ReleaseScreenSaver();
    } else if (flag == 0) {
      // Without a session bus or a screen-saver service there is nothing to hold off.
      platform::tweaks::InhibitScreenSaver();
    }
  });
}

}  // namespace core
