#pragma once
// The system mixer window: twelve strips, one per mixer line (master, wave,
// CD, line in, microphone, AUX, telephone, MIDI, digital in, PC speaker,
// treble, bass), each with a fader and a balance slider, ten with mute options
// and a link box; a link fader that moves the linked strips together; a
// button that centres the balance sliders; a level-meter frame.
//
// The control bar loads it hidden at every load: the load opens mixer 0 and
// reads the twelve lines, or says that no mixer can be opened. Handlers run
// only on the user's actions; placing a control in code runs none. Its mixer
// handle is closed when the window unloads.
#include <QHash>
#include <QTimer>
#include <QWidget>
#include <array>

#include "media/Vostral1.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace media {

class VexoMixer : public QWidget {
  Q_OBJECT
 public:
  struct Strip {
    QGroupBox* VolFrame = nullptr;
    QLineEdit* valueBox = nullptr;          // TXTVol / Text1..Text11: volume / 6553
    QLineEdit* TXTVolumeControl = nullptr;  // the volume as a whole number
    QSlider* VolumeControl = nullptr;       // 0 at the top .. 65535 at the bottom
    QSlider* BalanceControl = nullptr;      // -100 left .. 100 right
    QCheckBox* SBMLink = nullptr;           // strips 0..9
    QWidget* Picture11 = nullptr;           // the mute box, strips 0..9
    QRadioButton* MuteOn = nullptr;         // "Unmute"
    QRadioButton* MuteOff = nullptr;        // "Mute"
    bool present = false;
  };
  static constexpr int kStrips = 12;
  static constexpr const char* kNoMixerText =
      "Couldn't open the mixer please check if a audio mixer is installed then retry.";

  explicit VexoMixer(QWidget* parent = nullptr);
  ~VexoMixer() override;

  void Form_Load();
  void Form_Unload();
  void Command2_Click();
  void GetTheDevice(QLineEdit* TheTextBox, const QString& TheControl);
  void NoDevice(QLineEdit* TheTextBox, QGroupBox* VolFrameControl, QSlider* VControl);
  void VolumeControl_Scroll(int Index);
  void BalanceControl_Scroll(int Index);
  void MuteOn_Click(int Index);
  void MuteOff_Click(int Index);
  void Check11_Click();
  void Command1_Click();
  void Slider6_scroll();
  void Timer1_Timer();

  Strip& strip(int index) { return strips_[index]; }
  long mixerHandle() const { return hmixer_; }
  long currentVolume() const { return currentVolume_; }
  long leftValue() const { return leftValue_; }
  long rightValue() const { return rightValue_; }
  static bool IsTwoChannel(int strip);
  static QString LineKeyOfStrip(int strip);

  QSlider* Slider6 = nullptr;
  QCheckBox* Check11 = nullptr;
  QPushButton* Command1 = nullptr;
  QLabel* Label11 = nullptr;
  QLineEdit* VuLeftLevel = nullptr;
  QLineEdit* VuRightLevel = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QProgressBar* ProgressBar2 = nullptr;
  QTimer Timer1;  // has no interval and is never started

 private:
  void buildStrip(int k, QWidget* row);
  void closeMixer();
  static QString VolumeText(double volume);

  std::array<Strip, kStrips> strips_;
  long hmixer_ = 0;
  long openResult_ = 0;
  long currentVolume_ = 0;
  long leftValue_ = 0;
  long rightValue_ = 0;
  bool lastLookup_ = false;
  QHash<QString, Vostral1::MIXERCONTROL> lines_;
  Vostral1::MIXERCONTROL unmuteRecord_;
  Vostral1::MIXERCONTROL muteRecord_;
  Vostral1::MIXERCONTROL meterRecord_;
};

}  // namespace media
