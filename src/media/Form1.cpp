/*
 * Keeps one hidden monitor window that is created on demand. Load starts capture and runs the
 * timer only if capture opened. Each tick compares one SoundMeter peak with steps read from the
 * shared VocalCut state, and may switch the modKara channel.
 */
#include "media/Form1.h"

#include <QPointer>

#include "core/ErrorGuard.h"
#include "media/SoundMeter.h"
#include "media/VocalCut.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"

namespace media {

namespace {
const QString kObject = QStringLiteral("Form1");
QPointer<Form1>& instance() {
  static QPointer<Form1> form;
  return form;
}
}  // namespace

Form1::Form1(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form1"));
  setAttribute(Qt::WA_DontShowOnScreen);
  connect(&Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

Form1* Form1::Load() {
  if (!instance()) {
    instance() = new Form1();
    instance()->Form_Load();
  }
  return instance();
}

Form1* Form1::IfLoaded() { return instance(); }

void Form1::Unload() {
  Form1* form = instance();
  if (!form) return;
  form->Form_Unload();
  instance() = nullptr;
  delete form;
}

void Form1::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    Timer1.setInterval(200);
    SoundMeter::BufferSize = 800;
    // StartInput returns -1 on success, so after a failed open the timer stays stopped and no tick
    // ever runs.
    if (SoundMeter::StartInput() == -1) Timer1.start();
  });
}

void Form1::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] {
    Timer1.stop();
    SoundMeter::StopInput();
  });
}

void Form1::Timer1_Timer() {
  // A tick never runs inside another (a modal loop opened by a channel
  // switch could otherwise deliver the next timeout).
  if (inTick_) return;
  inTick_ = true;
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] {
    using platform::basic::CInt;
    using platform::basic::Val;
    VocalCutState& state = VocalCut();
    // The threshold is 15 per step: a caption of "3" gives 45.
    const int threshold = CInt(Val(state.lblCutKara) * 15);
    // The hold is the step plus 2 ticks: a caption of "1" gives 3 quiet ticks, or 600 ms.
    const int hold = CInt(Val(state.lblOpenKara) + 2);
    const int peak = SoundMeter::GetPeakLevel();
    if (peak > threshold && state.g_cutka != 2) state.Sound1 += 1;
    // Switching happens only in automatic mode (0) and once the song position is above 0.
    if (state.sldTime <= 0 || state.g_cutka != 0) return;
    if (peak >= threshold) {
      modKara::SetAudioSource(1);
      QuietTicks_ = 0;
    } else {
      QuietTicks_ = CInt(QuietTicks_ + 1);
      // The counter is clamped at hold so a long pause cannot grow it, and every later quiet tick
      // asks for channel 2 again.
      if (QuietTicks_ >= hold) {
        QuietTicks_ = hold;
        modKara::SetAudioSource(2);
      }
    }
  });
  inTick_ = false;
}

}  // namespace media
