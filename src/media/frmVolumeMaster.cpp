/*
 * Builds a fixed-size panel of five strips, each with a vertical fader, a balance slider and a
 * mute pair. The strips are laid out in kIndexes order and stored by mixer strip index. Form_Load
 * must run first: it finds or creates the VexoMixer and copies its strip values in. From then on
 * each slider's valueChanged pushes the value into the matching mixer slider and runs the mixer's
 * own handler. The panel deletes a mixer only when it created that mixer itself.
 */
#include "media/frmVolumeMaster.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/ErrorGuard.h"
#include "media/VexoMixer.h"

namespace media {

namespace {
const QString kObject = QStringLiteral("frmVolumeMaster");
// Maps a mixer strip index to its caption; any index other than 0, 5, 1 or 2, index 3 included,
// falls to "Mic".
const char* CaptionOf(int index) {
  switch (index) {
    case 0: return "Master";
    case 5: return "Wave";
    case 1: return "Cd vol";
    case 2: return "Line In";
    default: return "Mic";
  }
}
}  // namespace

frmVolumeMaster::frmVolumeMaster(VexoMixer* mixer, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), mixer_(mixer) {
  setObjectName(QStringLiteral("frmVolumeMaster"));
  setFixedSize(4080 / 15, 3495 / 15);
  auto* layout = new QVBoxLayout(this);
  GradientFrame3 = new QGroupBox(QStringLiteral("ควบคุมระบบเสียง"), this);
  auto* strips = new QHBoxLayout(GradientFrame3);
  // Slots are filled by strip index, not by position: with kIndexes {0, 5, 1, 2, 3}, faders_[5]
  // holds the second strip shown and slots 4 and 6..11 stay null.
  for (int index : kIndexes) {
    auto* frame = new QGroupBox(QString::fromLatin1(CaptionOf(index)), GradientFrame3);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(1, 1, 1, 1);
    auto* fader = new QSlider(Qt::Vertical, frame);
    fader->setRange(0, 65535);
    fader->setInvertedAppearance(true);
    auto* balance = new QSlider(Qt::Horizontal, frame);
    balance->setRange(-100, 100);
    auto* mute = new QWidget(frame);
    auto* muteRow = new QHBoxLayout(mute);
    muteRow->setContentsMargins(0, 0, 0, 0);
    auto* on = new QRadioButton(mute);
    on->setToolTip(QStringLiteral("Unmute"));
    on->setChecked(true);
    auto* off = new QRadioButton(mute);
    off->setToolTip(QStringLiteral("Mute"));
    muteRow->addWidget(on);
    muteRow->addWidget(off);
    column->addWidget(fader, 1);
    column->addWidget(balance);
    column->addWidget(mute);
    strips->addWidget(frame);
    faders_[index] = fader;
    balances_[index] = balance;
    connect(fader, &QSlider::valueChanged, this, [this, index] { VolumeControl_Scroll(index); });
    connect(balance, &QSlider::valueChanged, this, [this, index] { BalanceControl_Scroll(index); });
  }
  layout->addWidget(GradientFrame3);
  cmdCancle = new QPushButton(QStringLiteral("ปิด"), this);
  layout->addWidget(cmdCancle, 0, Qt::AlignRight);
  connect(cmdCancle, &QPushButton::clicked, this, &frmVolumeMaster::cmdCancle_Click);
}

// Only a mixer this panel created in Form_Load is unloaded and deleted; a borrowed one is left to
// its owner, and the QPointer reads null if it was already destroyed.
frmVolumeMaster::~frmVolumeMaster() {
  if (ownsMixer_ && mixer_) {
    mixer_->Form_Unload();
    delete mixer_.data();
  }
}

// at() throws for an index of 12 or more, while indexes below 12 that are not in kIndexes return
// nullptr.
QSlider* frmVolumeMaster::VolumeControl(int Index) const { return faders_.at(size_t(Index)); }
QSlider* frmVolumeMaster::BalanceControl(int Index) const { return balances_.at(size_t(Index)); }

void frmVolumeMaster::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(QStringLiteral("Sorvane Tunora Player 1.011"));
    if (!mixer_) {
      mixer_ = new VexoMixer();
      ownsMixer_ = true;
      mixer_->Form_Load();
    }
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    // The blockers keep setValue from firing VolumeControl_Scroll and BalanceControl_Scroll, which
    // would write the same values straight back into the mixer.
    for (int index : kIndexes) {
      const QSignalBlocker block(faders_[index]);
      faders_[index]->setValue(mixer_->strip(index).VolumeControl->value());
    }
    for (int index : kIndexes) {
      const QSignalBlocker block(balances_[index]);
      balances_[index]->setValue(mixer_->strip(index).BalanceControl->value());
    }
  });
}

void frmVolumeMaster::VolumeControl_Scroll(int Index) {
  core::Guard(kObject, QStringLiteral("VolumeControl_Scroll"), [&] {
    // mixer_ is null before Form_Load or after the mixer window is destroyed, and then the move is
    // not mirrored.
    if (!mixer_) return;
    QSlider* theirs = mixer_->strip(Index).VolumeControl;
    // Blocking the mixer's slider keeps its own valueChanged from firing; its handler is instead
    // run once below, after the value is set.
    const QSignalBlocker block(theirs);
    theirs->setValue(faders_.at(size_t(Index))->value());
    mixer_->VolumeControl_Scroll(Index);
  });
}

void frmVolumeMaster::BalanceControl_Scroll(int Index) {
  core::Guard(kObject, QStringLiteral("BalanceControl_Scroll"), [&] {
    if (!mixer_) return;
    QSlider* theirs = mixer_->strip(Index).BalanceControl;
    const QSignalBlocker block(theirs);
    theirs->setValue(balances_.at(size_t(Index))->value());
    mixer_->BalanceControl_Scroll(Index);
  });
}

void frmVolumeMaster::cmdCancle_Click() {
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] {
    hide();
    // The panel is destroyed on the next event-loop turn, and its destructor also unloads and
    // deletes any mixer it created.
    deleteLater();
  });
}

}  // namespace media
