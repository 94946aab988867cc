#pragma once
// A small five-fader panel mirroring the master, wave, CD, line-in and
// microphone strips of the mixer window: moving one of its faders or balance
// sliders moves the mixer window's and runs its handler. No menu, key or
// button of the programs opens it.
#include <QPointer>
#include <QWidget>
#include <array>

class QGroupBox;
class QPushButton;
class QRadioButton;
class QSlider;

namespace media {

class VexoMixer;

class frmVolumeMaster : public QWidget {
  Q_OBJECT
 public:
  // mixer: the loaded mixer window to mirror; nullptr loads one of its own.
  explicit frmVolumeMaster(VexoMixer* mixer = nullptr, QWidget* owner = nullptr);
  ~frmVolumeMaster() override;

  void Form_Load();
  void VolumeControl_Scroll(int Index);
  void BalanceControl_Scroll(int Index);
  void cmdCancle_Click();

  static constexpr std::array<int, 5> kIndexes = {0, 5, 1, 2, 3};
  QSlider* VolumeControl(int Index) const;
  QSlider* BalanceControl(int Index) const;
  VexoMixer* mixer() const { return mixer_; }

  QGroupBox* GradientFrame3 = nullptr;
  QPushButton* cmdCancle = nullptr;

 private:
  QPointer<VexoMixer> mixer_;
  bool ownsMixer_ = false;
  std::array<QSlider*, 12> faders_{};
  std::array<QSlider*, 12> balances_{};
};

}  // namespace media
