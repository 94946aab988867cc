// Mixer access and the system mixer window against the in-memory mixer.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

#include "core/Flavour.h"
#include "media/VexoMixer.h"
#include "media/Vostral1.h"
#include "media/frmVolumeMaster.h"
#include "platform/audio/MemoryMixer.h"
#include "platform/ui/Ui.h"
#include "support/TempHome.h"

namespace mx = platform::audio::mixer;
namespace mem = platform::audio::memory;
using media::VexoMixer;
using Vostral1::MIXERCONTROL;

namespace {

// Builds an in-memory mixer line from its component type, channel count and controls, in the order
// given.
mem::MixerLineSpec Line(quint32 component, quint32 channels, QList<mem::MixerControlSpec> controls) {
  mem::MixerLineSpec line;
  line.componentType = component;
  line.channels = channels;
  line.controls = std::move(controls);
  return line;
}
// A control of the given type with its raw values: one per channel for volume, and a single value
// for mute, bass and treble here.
mem::MixerControlSpec Control(quint32 type, std::vector<quint32> values) {
  mem::MixerControlSpec c;
  c.type = type;
  c.values = std::move(values);
  return c;
}

// A sound card with every line of the window, each with volume and mute.
QList<mem::MixerLineSpec> FullCard() {
  // The speakers destination is at full scale 65535 on both channels, unmuted, with bass 32768 and
  // treble 16384. Each of the nine sources below gets volume 6553 per channel and mute 0.
  QList<mem::MixerLineSpec> lines = {
      Line(mx::DstSpeakers, 2,
           {Control(mx::Volume, {65535, 65535}), Control(mx::Mute, {0}), Control(mx::Bass, {32768}),
            Control(mx::Treble, {16384})})};
  const std::pair<quint32, quint32> sources[] = {
      {mx::SrcWaveOut, 2},  {mx::SrcMicrophone, 1}, {mx::SrcCompactDisc, 2}, {mx::SrcUndefined, 2},
      {mx::SrcTelephone, 1}, {mx::SrcSynthesizer, 2}, {mx::SrcPcSpeaker, 1},  {mx::SrcDigital, 2},
      {mx::SrcLine, 2}};
  for (auto [component, channels] : sources)
    lines << Line(component, channels, {Control(mx::Volume, std::vector<quint32>(channels, 6553)), Control(mx::Mute, {0})});
  return lines;
}

class MixerTest : public ::testing::Test {
 protected:
  // Every test starts from FullCard with scripted message boxes enabled and emptied, no injected
  // open failure and an empty write log.
  void SetUp() override {
    core::SetFlavour(core::Flavour::Player);
    platform::ui::Script::Enable();
    platform::ui::Script::Reset();
    mem::FailMixerOpen(false);
    mem::ConfigureMixer(FullCard());
    mem::ClearMixerWrites();
  }
  // The open failure is cleared again so it cannot carry into the next test.
  void TearDown() override { mem::FailMixerOpen(false); }
  // The write log is cleared after Form_Load, so assertions see only writes caused after start-up.
  std::unique_ptr<VexoMixer> Loaded() {
    auto window = std::make_unique<VexoMixer>();
    window->Form_Load();
    mem::ClearMixerWrites();
    return window;
  }
  tunora::test::TempHome home;
};

// A missing line leaves the record untouched (cbStruct 0, ID 77). A missing control on an existing
// line fills cbStruct but keeps the ID. A found control returns -1, and its value reads as the
// first channel, 100.
TEST_F(MixerTest, LookupsLeaveTheRecordAsTheMixerAnswered) {
  long handle = 0;
  ASSERT_EQ(platform::audio::OpenMixer(0, &handle), 0);
  mem::ConfigureMixer({Line(mx::DstSpeakers, 2, {Control(mx::Volume, {100, 200})})});
  MIXERCONTROL record;
  record.dwControlID = 77;
  EXPECT_EQ(Vostral1::GetMixerControl(handle, mx::SrcLine, mx::Volume, record), 0) << "no such line";
  EXPECT_EQ(record.cbStruct, 0u);
  EXPECT_EQ(record.dwControlID, 77u);
  EXPECT_EQ(Vostral1::GetMixerControl(handle, mx::DstSpeakers, mx::Bass, record), 0) << "no such control";
  EXPECT_EQ(record.cbStruct, 148u);
  EXPECT_EQ(record.dwControlID, 77u);
  ASSERT_EQ(Vostral1::GetMixerControl(handle, mx::DstSpeakers, mx::Volume, record), -1);
  EXPECT_EQ(Vostral1::GetVolumeControlValue(handle, record), 100);

  // SetPANControl writes both channels, while SetVolumeControl and SetMuteControl each write a
  // single value into the control the record names.
  EXPECT_EQ(Vostral1::SetPANControl(handle, record, 300, 700), -1);
  EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{300, 700}));
  EXPECT_EQ(Vostral1::SetVolumeControl(handle, record, 5000), -1);
  EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{5000}));
  bool flag = false;
  EXPECT_EQ(Vostral1::SetMuteControl(handle, record, flag), -1);
  EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{8}));

  // A default record cannot be read (-1) or written (0), and handle 0 also refuses the read.
  MIXERCONTROL never;
  EXPECT_EQ(Vostral1::GetVolumeControlValue(handle, never), -1) << "refused read";
  EXPECT_EQ(Vostral1::SetVolumeControl(handle, never, 1), 0);
  EXPECT_EQ(Vostral1::GetVolumeControlValue(0, record), -1) << "no mixer";
  platform::audio::CloseMixer(handle);
}

// Faders are inverted, so a fader value is 65535 minus the volume: full volume 65535 puts the
// master fader at 0. Strips 10 and 11 show the treble and bass raw values. Start-up writes nothing
// and asks nothing.
TEST_F(MixerTest, StartUpReadsEveryLine) {
  auto window = Loaded();
  EXPECT_EQ(window->windowTitle(), "Sorvane Tunora Player 1.011");
  EXPECT_NE(window->mixerHandle(), 0);
  auto& master = window->strip(0);
  EXPECT_EQ(master.valueBox->text(), "10.0007630093087");
  EXPECT_EQ(master.TXTVolumeControl->text(), "65535");
  EXPECT_EQ(master.VolumeControl->value(), 0) << "the loudest fader stands at the top";
  EXPECT_EQ(window->strip(5).valueBox->text(), "1");
  EXPECT_EQ(window->strip(11).TXTVolumeControl->text(), "32768");
  EXPECT_EQ(window->strip(10).TXTVolumeControl->text(), "16384");
  for (int k = 0; k < VexoMixer::kStrips; ++k) EXPECT_TRUE(window->strip(k).present) << k;
  EXPECT_TRUE(mem::MixerWrites().isEmpty()) << "the start-up only reads";
  EXPECT_TRUE(platform::ui::Script::Asked().isEmpty());
}

// On a speakers-only card, strips 1 to 9 also hide their balance slider, while bass and treble (10
// and 11) keep theirs.
TEST_F(MixerTest, ASpeakersOnlyCardMarksTheOtherStripsMissing) {
  mem::ConfigureMixer({Line(mx::DstSpeakers, 2, {Control(mx::Volume, {40000, 40000})})});
  auto window = Loaded();
  EXPECT_TRUE(window->strip(0).present);
  for (int k = 1; k < VexoMixer::kStrips; ++k) {
    SCOPED_TRACE(k);
    auto& s = window->strip(k);
    EXPECT_FALSE(s.present);
    EXPECT_EQ(s.valueBox->text(), "N/A");
    EXPECT_FALSE(s.VolFrame->isEnabled());
    EXPECT_TRUE(s.VolumeControl->isHidden());
    EXPECT_EQ(s.BalanceControl->isHidden(), k <= 9) << "bass and treble keep their balance slider";
  }
  // Moving the visible balance of a missing bass strip writes nothing.
  window->strip(11).BalanceControl->setValue(30);
  EXPECT_TRUE(mem::MixerWrites().isEmpty());
}

// Exactly one OK-only message is shown, titled differently from the window. The handle stays 0, so
// controls write nothing and the value box keeps its design text.
TEST_F(MixerTest, WithoutAMixerTheLoadSaysSoAndEveryStripIsMissing) {
  mem::FailMixerOpen(true);
  auto window = Loaded();
  ASSERT_EQ(platform::ui::Script::Asked().size(), 1);
  const auto asked = platform::ui::Script::Asked().first();
  EXPECT_EQ(asked.prompt, VexoMixer::kNoMixerText);
  EXPECT_EQ(asked.buttons, platform::ui::vbOKOnly);
  EXPECT_NE(asked.title, "Sorvane Tunora Player 1.011") << "no caption of its own: " << asked.title.toStdString();
  EXPECT_EQ(window->mixerHandle(), 0);
  window->strip(0).VolumeControl->setValue(100);
  window->strip(3).MuteOff->click();
  EXPECT_TRUE(mem::MixerWrites().isEmpty());
  EXPECT_EQ(window->strip(0).valueBox->text(), "32768") << "design state";
}

// The fader at 16384 gives volume 65535-16384 = 49151. Balance -50 halves the right channel and
// leaves the left at 49151. In the cases, +100 zeroes the left, -100 zeroes the right, and 0
// restores both.
TEST_F(MixerTest, FaderAndBalanceWriteTheLine) {
  auto window = Loaded();
  auto& master = window->strip(0);
  master.BalanceControl->setValue(-50);
  mem::ClearMixerWrites();
  master.VolumeControl->setValue(16384);
  EXPECT_EQ(master.TXTVolumeControl->text(), "49151");
  EXPECT_EQ(window->rightValue(), 24576) << "24575.5 rounds to the even neighbour";
  EXPECT_EQ(window->leftValue(), 49151);
  EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{49151, 24576}));

  const struct {
    int balance;
    quint32 left, right;
  } cases[] = {{100, 0, 49151}, {-100, 49151, 0}, {0, 49151, 49151}};
  for (const auto& c : cases) {
    master.BalanceControl->setValue(c.balance);
    EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{c.left, c.right})) << c.balance;
  }
}

// The master fader at 60000 gives 5535 on both channels. Moving the one-channel microphone's
// balance rewrites only its own 6553 and leaves the master alone.
TEST_F(MixerTest, AOneChannelStripsBalanceWritesItsOwnVolume) {
  auto window = Loaded();
  window->strip(0).VolumeControl->setValue(60000);  // master moved last: volume 5535
  mem::ClearMixerWrites();
  auto& mic = window->strip(3);
  mic.BalanceControl->setValue(40);
  EXPECT_EQ(mem::MixerValues(mx::SrcMicrophone, mx::Volume), (std::vector<quint32>{6553}));
  EXPECT_EQ(mic.valueBox->text(), "1");
  EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{5535, 5535}));
}

// Strip 5 is wave-out: MuteOff writes mute value 1 and MuteOn writes 0. After reconfiguring to a
// card whose speakers have no mute control, MuteOff writes nothing.
TEST_F(MixerTest, MuteAndUnmute) {
  auto window = Loaded();
  window->strip(5).MuteOff->click();
  EXPECT_EQ(mem::MixerValues(mx::SrcWaveOut, mx::Mute), (std::vector<quint32>{1}));
  window->strip(5).MuteOn->click();
  EXPECT_EQ(mem::MixerValues(mx::SrcWaveOut, mx::Mute), (std::vector<quint32>{0})) << "Unmute unmutes";
  // A line without a mute control is not written.
  mem::ConfigureMixer({Line(mx::DstSpeakers, 2, {Control(mx::Volume, {1, 1})})});
  mem::ClearMixerWrites();
  window->strip(0).MuteOff->click();
  EXPECT_TRUE(mem::MixerWrites().isEmpty());
}

// With nothing linked the link fader writes nothing. Check11 links exactly the present strips
// among 0 to 9. After unlinking the master, 15535 gives 65535-15535 = 50000 on wave-out (both
// channels) and on the microphone.
TEST_F(MixerTest, TheLinkFaderMovesOnlyLinkedPresentStrips) {
  mem::ConfigureMixer({Line(mx::DstSpeakers, 2, {Control(mx::Volume, {65535, 65535})}),
                       Line(mx::SrcWaveOut, 2, {Control(mx::Volume, {100, 100})}),
                       Line(mx::SrcMicrophone, 1, {Control(mx::Volume, {100})})});
  auto window = Loaded();
  window->Slider6->setValue(1000);
  EXPECT_TRUE(mem::MixerWrites().isEmpty()) << "nothing linked";

  window->Check11->click();
  for (int k = 0; k <= 9; ++k) EXPECT_EQ(window->strip(k).SBMLink->isChecked(), window->strip(k).present) << k;
  window->strip(0).SBMLink->setChecked(false);
  window->Slider6->setValue(15535);
  EXPECT_EQ(mem::MixerValues(mx::SrcWaveOut, mx::Volume), (std::vector<quint32>{50000, 50000}));
  EXPECT_EQ(mem::MixerValues(mx::SrcMicrophone, mx::Volume), (std::vector<quint32>{50000}));
  EXPECT_EQ(mem::MixerValues(mx::DstSpeakers, mx::Volume), (std::vector<quint32>{65535, 65535}))
      << "an unlinked master is left alone";

  // Balance 60 lowers wave-out's left channel to 50000*(1-0.6) = 20000. Command1 recentres the
  // slider but writes nothing, so 20000 stays.
  window->strip(5).BalanceControl->setValue(60);
  window->Command1->click();
  EXPECT_EQ(window->strip(5).BalanceControl->value(), 0);
  EXPECT_EQ(mem::MixerValues(mx::SrcWaveOut, mx::Volume), (std::vector<quint32>{20000, 50000}))
      << "centring writes nothing";
}

// A second Form_Load on the same window reuses its handle, and Form_Unload closes it. The second
// window closes its own handle when it is destroyed at the end of the block.
TEST_F(MixerTest, EachLoadClosesItsHandleWhenTheWindowGoes) {
  const int before = platform::audio::OpenMixerHandles();
  {
    auto first = Loaded();
    first->Form_Load();  // loaded again: still one handle
    EXPECT_EQ(platform::audio::OpenMixerHandles(), before + 1);
    first->Form_Unload();
    EXPECT_EQ(platform::audio::OpenMixerHandles(), before);
    auto second = Loaded();
    EXPECT_EQ(platform::audio::OpenMixerHandles(), before + 1);
  }
  EXPECT_EQ(platform::audio::OpenMixerHandles(), before);
}

// The panel copies the window's state: master at 0, wave-out at 65535-6553, and wave-out's balance
// of -20. Moving panel fader 1 to 35535 moves the window's strip 1 and writes 30000 to both
// compact disc channels, and balance 100 then zeroes the left channel.
TEST_F(MixerTest, TheFiveFaderPanelMirrorsTheMixerWindow) {
  auto window = Loaded();
  window->strip(5).BalanceControl->setValue(-20);
  media::frmVolumeMaster panel(window.get());
  panel.Form_Load();
  EXPECT_EQ(panel.VolumeControl(0)->value(), 0);
  EXPECT_EQ(panel.VolumeControl(5)->value(), 65535 - 6553);
  EXPECT_EQ(panel.BalanceControl(5)->value(), -20);
  mem::ClearMixerWrites();
  panel.VolumeControl(1)->setValue(35535);
  EXPECT_EQ(window->strip(1).VolumeControl->value(), 35535);
  EXPECT_EQ(mem::MixerValues(mx::SrcCompactDisc, mx::Volume), (std::vector<quint32>{30000, 30000}));
  panel.BalanceControl(1)->setValue(100);
  EXPECT_EQ(mem::MixerValues(mx::SrcCompactDisc, mx::Volume), (std::vector<quint32>{0, 30000}));
}

}  // namespace
