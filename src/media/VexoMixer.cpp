/*
 * Builds a fixed mixer window of twelve strips, a link group and a meter frame, and drives the
 * system mixer through Vostral1. Command2_Click opens mixer 0, fills lines_ with one control
 * record per kLines key, and places each present strip's fader without running handlers; absent
 * lines go through NoDevice. A fader move sets currentVolume_ and the strip's number box.
 * BalanceControl_Scroll then reads that box back, splits it by the balance slider and writes the
 * line. hmixer_ is shared by every handler and released by closeMixer.
 */
#include "media/VexoMixer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "platform/audio/Mixer.h"
#include "platform/basic/Basic.h"
#include "platform/ui/Ui.h"

namespace media {

namespace {

const QString kObject = QStringLiteral("VexoMixer");
namespace mx = platform::audio::mixer;

// One mixer line: its key in lines_, the component and control types looked up for it, and the
// index of the strip that shows it.
struct LineRow {
  const char* key;
  quint32 component;
  quint32 control;
  int strip;
};
// Start-up order of the lines.
constexpr LineRow kLines[] = {
    {"VolCtrl", mx::DstSpeakers, mx::Volume, 0},       {"WavCtrl", mx::SrcWaveOut, mx::Volume, 5},
    {"MICROPHONE", mx::SrcMicrophone, mx::Volume, 3},  {"CDVol", mx::SrcCompactDisc, mx::Volume, 1},
    {"AUXVol", mx::SrcUndefined, mx::Volume, 4},       {"TELEPHONE", mx::SrcTelephone, mx::Volume, 6},
    {"MIDIVol", mx::SrcSynthesizer, mx::Volume, 7},    {"PCSPEAKER", mx::SrcPcSpeaker, mx::Volume, 9},
    {"I25InVol", mx::SrcDigital, mx::Volume, 8},       {"LineVol", mx::SrcLine, mx::Volume, 2},
    {"Bass", mx::DstSpeakers, mx::Bass, 11},           {"Treble", mx::DstSpeakers, mx::Treble, 10},
};
// Indexed by strip number, not by kLines order: strip 10 is Treble and strip 11 is Bass.
constexpr const char* kCaptions[] = {"Master", "Cd vol", "Line In", "Mic",   "AUX",    "Wave",
                                     "TAD",    "MIDI",   "I25in",   "Pc spk", "Treble", " Bass"};
// Component type of strips 0..9 in strip order, used only to find each strip's mute control;
// treble and bass have no entry.
constexpr quint32 kStripComponent[] = {mx::DstSpeakers,   mx::SrcCompactDisc, mx::SrcLine,      mx::SrcMicrophone,
                                       mx::SrcUndefined,  mx::SrcWaveOut,     mx::SrcTelephone, mx::SrcSynthesizer,
                                       mx::SrcDigital,    mx::SrcPcSpeaker};
// Left to right.
constexpr int kStripOrder[] = {11, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Moves a slider with its signals blocked, so no scroll handler runs and nothing is written to the
// mixer.
void SetQuietly(QSlider* slider, int value) {
  const QSignalBlocker block(slider);
  slider->setValue(value);
}

}  // namespace

// Strips whose lines take a left/right pair. Strips 3, 6, 9, 10 and 11 take a single value
// instead.
bool VexoMixer::IsTwoChannel(int strip) {
  return strip == 0 || strip == 1 || strip == 2 || strip == 4 || strip == 5 || strip == 7 || strip == 8;
}

// Linear search of kLines. An unknown strip gives an empty key, for which lines_.value returns a
// default record.
QString VexoMixer::LineKeyOfStrip(int strip) {
  for (const LineRow& row : kLines)
    if (row.strip == strip) return QString::fromLatin1(row.key);
  return {};
}

// Shows the volume on a 0..10 scale: 32768 shows as just over 5 and 65535 as just over 10, with up
// to 15 significant digits.
QString VexoMixer::VolumeText(double volume) { return QString::number(volume / 6553.0, 'g', 15); }

VexoMixer::VexoMixer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("VexoMixer"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
  // Integer division by 15 gives a fixed 725 by 172 pixels.
  setFixedSize(10875 / 15, 2580 / 15);
  setStyleSheet(QStringLiteral("QLineEdit { background: black; color: yellow; } "
                               "QRadioButton#MuteOff { color: red; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);
  // All strips are built first. They are then added in kStripOrder, so the layout order differs
  // from the strip indices.
  for (int k : kStripOrder) buildStrip(k, this);
  for (int k : kStripOrder) row->addWidget(strips_[k].VolFrame);

  auto* link = new QGroupBox(QStringLiteral("SBM"), this);
  auto* linkLayout = new QVBoxLayout(link);
  linkLayout->setContentsMargins(1, 1, 1, 1);
  // Same range and inversion as the strip faders, so Slider6_scroll can copy its value straight
  // into them.
  Slider6 = new QSlider(Qt::Vertical, link);
  Slider6->setRange(0, 65535);
  Slider6->setInvertedAppearance(true);
  Check11 = new QCheckBox(link);
  Check11->setToolTip(QStringLiteral("Links all selected faders to SBM fader"));
  Command1 = new QPushButton(QStringLiteral("----I----"), link);
  Command1->setToolTip(QStringLiteral("Balance = 0"));
  Label11 = new QLabel(QStringLiteral("SBM"), link);
  for (QWidget* w : std::initializer_list<QWidget*>{Slider6, Check11, Command1, Label11}) linkLayout->addWidget(w);
  row->addWidget(link);

  auto* meter = new QGroupBox(QStringLiteral("VU Meter"), this);
  auto* meterLayout = new QVBoxLayout(meter);
  meterLayout->setContentsMargins(1, 1, 1, 1);
  VuLeftLevel = new QLineEdit(QStringLiteral("32768"), meter);
  VuRightLevel = new QLineEdit(QStringLiteral("32768"), meter);
  ProgressBar1 = new QProgressBar(meter);
  ProgressBar2 = new QProgressBar(meter);
  // Timer1_Timer sets 200 plus a lookup result of -1 or 0, so these bars only ever show 199 or
  // 200.
  ProgressBar1->setRange(0, 200);
  ProgressBar2->setRange(0, 200);
  for (QWidget* w : std::initializer_list<QWidget*>{VuLeftLevel, VuRightLevel, ProgressBar1, ProgressBar2})
    meterLayout->addWidget(w);
  row->addWidget(meter);

  connect(Slider6, &QSlider::valueChanged, this, [this] { Slider6_scroll(); });
  connect(Check11, &QCheckBox::clicked, this, [this] { Check11_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(&Timer1, &QTimer::timeout, this, &VexoMixer::Timer1_Timer);
}

// Creates one strip's widgets under parent. Strips 10 and 11 get no link box or mute buttons, so
// those pointers stay null, and every loop over them stops at 9.
void VexoMixer::buildStrip(int k, QWidget* parent) {
  Strip& s = strips_[k];
  s.VolFrame = new QGroupBox(QString::fromLatin1(kCaptions[k]), parent);
  auto* column = new QVBoxLayout(s.VolFrame);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(1);
  s.valueBox = new QLineEdit(QStringLiteral("32768"), s.VolFrame);
  s.valueBox->setAlignment(Qt::AlignCenter);
  s.TXTVolumeControl = new QLineEdit(QStringLiteral("32768"), s.VolFrame);
  s.TXTVolumeControl->setAlignment(Qt::AlignCenter);
  // The box is only hidden. It still holds the whole-number volume that BalanceControl_Scroll
  // reads back for strips 8 and 9.
  if (k == 8 || k == 9) s.TXTVolumeControl->setVisible(false);
  s.VolumeControl = new QSlider(Qt::Vertical, s.VolFrame);
  s.VolumeControl->setRange(0, 65535);
  s.VolumeControl->setInvertedAppearance(true);  // 0 at the top: the top is loudest
  s.BalanceControl = new QSlider(Qt::Horizontal, s.VolFrame);
  // Negative values lower the right channel and positive values lower the left.
  s.BalanceControl->setRange(-100, 100);
  column->addWidget(s.valueBox);
  column->addWidget(s.TXTVolumeControl);
  column->addWidget(s.VolumeControl, 1);
  column->addWidget(s.BalanceControl);
  if (k <= 9) {
    s.SBMLink = new QCheckBox(s.VolFrame);
    s.Picture11 = new QWidget(s.VolFrame);
    s.Picture11->setToolTip(QStringLiteral("Mute"));
    auto* mute = new QHBoxLayout(s.Picture11);
    mute->setContentsMargins(0, 0, 0, 0);
    s.MuteOn = new QRadioButton(s.Picture11);
    s.MuteOn->setToolTip(QStringLiteral("Unmute"));
    // Only the display starts unmuted; the mixer's own mute state is never read.
    s.MuteOn->setChecked(true);
    s.MuteOff = new QRadioButton(s.Picture11);
    s.MuteOff->setObjectName(QStringLiteral("MuteOff"));
    s.MuteOff->setToolTip(QStringLiteral("Mute"));
    mute->addWidget(s.MuteOn);
    mute->addWidget(s.MuteOff);
    column->addWidget(s.SBMLink);
    column->addWidget(s.Picture11);
    // Each lambda captures its strip index, so every strip's buttons reach the mute handlers with
    // their own index.
    connect(s.MuteOn, &QRadioButton::clicked, this, [this, k] { MuteOn_Click(k); });
    connect(s.MuteOff, &QRadioButton::clicked, this, [this, k] { MuteOff_Click(k); });
  }
  // A fader move also runs BalanceControl_Scroll through VolumeControl_Scroll, so both sliders end
  // in the same write.
  connect(s.VolumeControl, &QSlider::valueChanged, this, [this, k] { VolumeControl_Scroll(k); });
  connect(s.BalanceControl, &QSlider::valueChanged, this, [this, k] { BalanceControl_Scroll(k); });
}

VexoMixer::~VexoMixer() { closeMixer(); }

// The handle is zeroed after closing, so an unload followed by destruction closes it only once.
void VexoMixer::closeMixer() {
  if (hmixer_ != 0) platform::audio::CloseMixer(hmixer_);
  hmixer_ = 0;
}

void VexoMixer::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(QStringLiteral("Sorvane Tunora Player 1.011"));
    Command2_Click();
  });
}

void VexoMixer::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] { closeMixer(); });
}

void VexoMixer::Command2_Click() {
  core::Guard(kObject, QStringLiteral("Command2_Click"), [&] {
    closeMixer();  // a second start-up reuses no handle and leaks none
    // A nonzero result means failure. The handle is then zeroed so closeMixer skips it, and the
    // lines keep the state of the previous load.
    openResult_ = platform::audio::OpenMixer(0, &hmixer_);
    if (openResult_ != 0) {
      hmixer_ = 0;
      platform::ui::MsgBox(QString::fromLatin1(kNoMixerText), platform::ui::vbOKOnly);
      return;
    }
    // Runs in kLines order, and lines_[key] inserts a record for every key, whether or not its
    // lookup succeeds.
    for (const LineRow& row : kLines) {
      Strip& s = strips_[row.strip];
      Vostral1::MIXERCONTROL& record = lines_[QString::fromLatin1(row.key)];
      // lastLookup_ is a member, so after the loop it holds the outcome for the last row (Treble).
      lastLookup_ = Vostral1::GetMixerControl(hmixer_, long(row.component), long(row.control), record) != 0;
      if (lastLookup_) {
        s.present = true;
        GetTheDevice(s.valueBox, QString::fromLatin1(row.key));
        // -1 marks a failed read, and the fader is then left where it was. Example: a read of
        // 40000 puts the fader at 25535.
        if (currentVolume_ != -1) {
          s.TXTVolumeControl->setText(QString::number(currentVolume_));
          SetQuietly(s.VolumeControl, int(65535 - currentVolume_));
        }
      } else {
        s.present = false;
        NoDevice(s.valueBox, s.VolFrame, s.VolumeControl);
      }
    }
  });
}

void VexoMixer::GetTheDevice(QLineEdit* TheTextBox, const QString& TheControl) {
  core::Guard(kObject, QStringLiteral("GetTheDevice"), [&] {
    // Every kLines key is listed, so each call from Command2_Click rereads the volume; an unlisted
    // key would show the previous currentVolume_.
    static const QStringList keys = {"VolCtrl", "WavCtrl", "MICROPHONE", "CDVol",    "AUXVol", "TELEPHONE",
                                     "MIDIVol", "PCSPEAKER", "I25InVol",  "LineVol", "Bass",   "Treble"};
    if (keys.contains(TheControl)) currentVolume_ = Vostral1::GetVolumeControlValue(hmixer_, lines_.value(TheControl));
    // A failed read leaves -1 and shows as -1/6553.
    TheTextBox->setText(VolumeText(double(currentVolume_)));
    TheTextBox->setCursorPosition(0);
  });
}

// Disables a strip whose line has no volume control. The loop finds the strip by its fader to hide
// the per-strip extras, and checks only strips 0..9, where those extras exist.
void VexoMixer::NoDevice(QLineEdit* TheTextBox, QGroupBox* VolFrameControl, QSlider* VControl) {
  core::Guard(kObject, QStringLiteral("NoDevice"), [&] {
    TheTextBox->setText(QStringLiteral("N/A"));
    VolFrameControl->setEnabled(false);
    // The fader is reset quietly before hiding, so no write is sent for a missing line.
    SetQuietly(VControl, 0);
    VControl->setVisible(false);
    for (int k = 0; k <= 9; ++k) {
      Strip& s = strips_[k];
      if (s.VolumeControl != VControl) continue;
      s.Picture11->setVisible(false);
      s.SBMLink->setVisible(false);
      s.BalanceControl->setVisible(false);
    }
  });
}

// The fader is inverted: the top position 0 gives 65535. The new volume travels through the
// whole-number box, which BalanceControl_Scroll reads back, and balance runs only when this body
// reaches its end.
void VexoMixer::VolumeControl_Scroll(int Index) {
  bool ok = false;
  core::Guard(kObject, QStringLiteral("VolumeControl_Scroll"), [&] {
    Strip& s = strips_.at(size_t(Index));
    currentVolume_ = 65535 - s.VolumeControl->value();
    s.TXTVolumeControl->setText(QString::number(currentVolume_));
    ok = true;
  });
  if (ok) BalanceControl_Scroll(Index);
}

void VexoMixer::BalanceControl_Scroll(int Index) {
  core::Guard(kObject, QStringLiteral("BalanceControl_Scroll"), [&] {
    Strip& s = strips_.at(size_t(Index));
    // Absent lines are never written, though the volume text above still changes.
    if (!s.present) return;
    const double b = s.BalanceControl->value();
    const double v = platform::basic::Val(s.TXTVolumeControl->text());
    // Example: volume 40000 with balance -50 gives right 20000 and left 40000; balance +50 gives
    // right 40000 and left 20000; balance 0 gives 40000 to both.
    rightValue_ = platform::basic::CLng(b >= 0 ? v : v * (b + 100) / 100);
    leftValue_ = platform::basic::CLng(b <= 0 ? v : v * (100 - b) / 100);
    // The record comes from lines_ by this strip's key, so strips that share a component still
    // write through their own line's control.
    const Vostral1::MIXERCONTROL record = lines_.value(LineKeyOfStrip(Index));
    // A one-channel line takes this strip's own volume, whichever strip was
    // moved before.
    if (IsTwoChannel(Index)) Vostral1::SetPANControl(hmixer_, record, leftValue_, rightValue_);
    else Vostral1::SetVolumeControl(hmixer_, record, platform::basic::CLng(v));
    // The shown value is the unsplit volume, whatever the balance.
    s.valueBox->setText(VolumeText(v));
    s.valueBox->setCursorPosition(0);
  });
}

// Each click looks up the strip's mute control again into its own record, then writes 0.
void VexoMixer::MuteOn_Click(int Index) {
  core::Guard(kObject, QStringLiteral("MuteOn_Click"), [&] {
    lastLookup_ = Vostral1::GetMixerControl(hmixer_, long(kStripComponent[Index]), long(mx::Mute), unmuteRecord_) != 0;
    // "Unmute" clears the mute.
    if (lastLookup_) Vostral1::unSetMuteControl(hmixer_, unmuteRecord_, 0);
  });
}

void VexoMixer::MuteOff_Click(int Index) {
  core::Guard(kObject, QStringLiteral("MuteOff_Click"), [&] {
    // Same lookup as MuteOn_Click, but writes 1.
    lastLookup_ = Vostral1::GetMixerControl(hmixer_, long(kStripComponent[Index]), long(mx::Mute), muteRecord_) != 0;
    if (lastLookup_) Vostral1::unSetMuteControl(hmixer_, muteRecord_, 1);
  });
}

// A partial state changes nothing. Only present strips' link boxes follow the master box.
void VexoMixer::Check11_Click() {
  core::Guard(kObject, QStringLiteral("Check11_Click"), [&] {
    const Qt::CheckState state = Check11->checkState();
    if (state == Qt::PartiallyChecked) return;
    for (int k = 0; k <= 9; ++k)
      if (strips_[k].present) strips_[k].SBMLink->setChecked(state == Qt::Checked);
  });
}

void VexoMixer::Command1_Click() {
  core::Guard(kObject, QStringLiteral("Command1_Click"), [&] {
    // The sliders move quietly, so the mixer keeps the old balance until a strip's fader or
    // balance slider moves.
    for (int k = 0; k <= 9; ++k) SetQuietly(strips_[k].BalanceControl, 0);
  });
}

void VexoMixer::Slider6_scroll() {
  core::Guard(kObject, QStringLiteral("Slider6_scroll"), [&] {
    // The linked strips follow the link fader; the master line is written only
    // when its own strip is linked, with its own balance.
    for (int k = 0; k <= 9; ++k) {
      Strip& s = strips_[k];
      if (!s.present || !s.SBMLink->isChecked()) continue;
      // The value is placed quietly, then the handler runs once, so each linked strip writes to
      // the mixer exactly once per link move.
      SetQuietly(s.VolumeControl, Slider6->value());
      VolumeControl_Scroll(k);
    }
  });
}

void VexoMixer::Timer1_Timer() {
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] {
    // found is the lookup's result, -1 or 0, not a meter reading.
    const int found = Vostral1::GetMixerControl(hmixer_, long(mx::DstSpeakers), long(mx::SignedMeter), meterRecord_);
    ProgressBar1->setValue(200 + found);
    ProgressBar2->setValue(200 + found);
  });
}

}  // namespace media
