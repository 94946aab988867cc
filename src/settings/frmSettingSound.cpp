/*
 * Builds the FX slot dialog and previews slot sounds through one clsSTMovie. The constructor lays
 * out one row per slot (label, path and browse button), puts the first 12 rows in the cheer box
 * and the rest in the score box, then runs Form_Load to show the stored files. Previews start from
 * a label click, from FXsound on a key press, or from PL directly; all pass through PL and
 * PlayMovie, which share the static RunState with the key-up handler that decides when a label
 * turns grey again. Form_Unload releases the player; done() and the destructor both call it, and
 * the unloaded_ flag makes the second call do nothing.
 */
#include "settings/frmSettingSound.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "media/clsSTMovie.h"
#include "platform/ui/Ui.h"
#include "platform/window/Keys.h"

namespace settings {

namespace {

// One caption per slot, in slot order; index 12 onward are the score-band rows.
const char* const kRowLabels[frmSettingSound::kSlots] = {
    "Ctrl + F1", "Ctrl + F2", "Ctrl + F3", "Ctrl + F4", "Ctrl + F5", "Ctrl + F6",
    "Ctrl + F7", "Ctrl + F8", "Ctrl + F9", "Ctrl + F10", "Ctrl + F11", "Ctrl + F12",
    ">= 95",     ">= 85",     ">= 75",     ">= 65",     "<  65"};

// IsGreen compares a label's style sheet with kGreen, so these strings are also the test for
// whether a label is lit.
const QString kGrey = QStringLiteral("background: rgb(128,128,128); color: yellow; padding: 2px 6px;");
const QString kGreen = QStringLiteral("background: rgb(0,128,0); color: yellow; padding: 2px 6px;");

}  // namespace

frmSettingSound::State& frmSettingSound::RunState() {
  // A function-local static, made on first use and shared by every frmSettingSound, so the current
  // slot and both flags survive closing and reopening the dialog.
  static State state;
  return state;
}

frmSettingSound::frmSettingSound(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmSettingSound"));
  setFont(QFont(QStringLiteral("Loma"), 10));
  auto* layout = new QVBoxLayout(this);
  auto* cheers = new QGroupBox(QStringLiteral("เสียงเชียร์ขณะร้องเพลง"), this);
  auto* scores = new QGroupBox(QStringLiteral("เสียงแสดงคะแนนการร้อง"), this);
  auto* cheerGrid = new QGridLayout(cheers);
  auto* scoreGrid = new QGridLayout(scores);
  for (int slot = 0; slot < kSlots; ++slot) {
    QGroupBox* box = slot < 12 ? cheers : scores;
    QGridLayout* grid = slot < 12 ? cheerGrid : scoreGrid;
    // Score rows restart at row 0 of their own grid, e.g. slot 14 goes to row 2 of the score box.
    const int row = slot < 12 ? slot : slot - 12;
    lblT[slot] = new QLabel(QString::fromLatin1(kRowLabels[slot]), box);
    lblT[slot]->setObjectName(QStringLiteral("lblT%1").arg(slot));
    lblT[slot]->setStyleSheet(kGrey);
    lblT[slot]->setCursor(Qt::PointingHandCursor);
    lblT[slot]->setMinimumWidth(90);
    // A QLabel has no click signal; eventFilter turns a mouse release on it into lblT_Click.
    lblT[slot]->installEventFilter(this);
    lblPath[slot] = new QLabel(box);
    lblPath[slot]->setObjectName(QStringLiteral("lblPath%1").arg(slot));
    lblPath[slot]->setMinimumWidth(360);
    lblPath[slot]->setFrameShape(QFrame::StyledPanel);
    cmdFind[slot] = new QPushButton(QStringLiteral("..."), box);
    cmdFind[slot]->setObjectName(QStringLiteral("cmdFind%1").arg(slot));
    cmdFind[slot]->setFixedWidth(32);
    // slot is captured by value, so each button sends its own index.
    connect(cmdFind[slot], &QPushButton::clicked, this, [this, slot] { cmdFind_Click(slot); });
    grid->addWidget(lblT[slot], row, 0);
    grid->addWidget(lblPath[slot], row, 1);
    grid->addWidget(cmdFind[slot], row, 2);
  }
  layout->addWidget(cheers);
  layout->addWidget(scores);
  cmdCancle = new QPushButton(QStringLiteral("ปิด"), this);
  cmdCancle->setObjectName(QStringLiteral("cmdCancle"));
  connect(cmdCancle, &QPushButton::clicked, this, &frmSettingSound::cmdCancle_Click);
  layout->addWidget(cmdCancle, 0, Qt::AlignRight);
  Form_Load();
}

frmSettingSound::~frmSettingSound() { Form_Unload(); }

void frmSettingSound::Form_Load() {
  core::Guard("frmSettingSound", "Form_Load", [&] {
    setWindowTitle(core::ProgramTitle());
    // Slot n reads key n of section FX, from "0" to "16".
    for (int slot = 0; slot < kSlots; ++slot) lblPath[slot]->setText(mConfig::read_ini("FX", QString::number(slot)));
  });
}

void frmSettingSound::cmdFind_Click(int Index) {
  core::Guard("frmSettingSound", "cmdFind_Click", [&] {
    const QString file =
        platform::ui::GetOpenFileName(QString(), QStringLiteral("Media file|*.wma;*.mp3;*.wmv;*.wav"), QString(), this);
    // An empty name means the open dialog was cancelled; the label and config.ini stay as they
    // were.
    if (file.isEmpty()) return;
    lblPath[Index]->setText(file);
    mConfig::write_ini("FX", QString::number(Index), file);
  });
}

void frmSettingSound::SetGreen(int slot, bool green) {
  // Slots outside 0..16 are ignored, so a bad currentSlot cannot index past the arrays.
  if (slot >= 0 && slot < kSlots) lblT[slot]->setStyleSheet(green ? kGreen : kGrey);
}

bool frmSettingSound::IsGreen(const QLabel* label) { return label && label->styleSheet() == kGreen; }

void frmSettingSound::PL(int Index) {
  core::Guard("frmSettingSound", "PL", [&] {
    // keyPreview is cleared before PlayMovie, so PlayMovie's check for -1 never stops a preview
    // asked for by PL; the label turns green even when the path is empty and nothing plays.
    SetGreen(Index, true);
    RunState().keyPreview = 0;
    PlayMovie(lblPath[Index]->text());
  });
}

void frmSettingSound::PlayMovie(const QString& path) {
  core::Guard("frmSettingSound", "PlayMovie", [&] {
    // An empty path plays nothing and leaves the state untouched.
    if (path.isEmpty() || RunState().keyPreview == -1) return;
    // The player is made on first use and kept for later previews in this dialog.
    if (!player_) player_ = std::make_unique<clsSTMovie>();
    // Clearing the flag lets a later Form_Unload release this player.
    unloaded_ = false;
    // Stops whatever preview is playing before opening the new file.
    player_->ST_Stop();
    player_->ST_OpenFile(path);
    long volume = 100;
    player_->ST_SetVolume(volume);
    player_->ST_Play();
    previewed_ = path;
    // keyPreview -1 lets the next key release grey the slot; lblT_Click sets labelToggle back to 0
    // after a preview it started.
    RunState().keyPreview = -1;
    RunState().labelToggle = -1;
  });
}

bool frmSettingSound::IsPreviewing() const { return player_ && player_->isSounding(); }

bool frmSettingSound::FXsound(int KeyCode, int Shift) {
  bool started = false;
  core::Guard("frmSettingSound", "FXsound", [&] {
    // Key codes 112..123 with bit 2 of Shift set map to slots 0..11, e.g. 115 gives slot 3; key
    // code 18 plays slot 12. Any other key plays nothing and returns false.
    if (KeyCode >= 112 && KeyCode <= 123 && (Shift & 2)) {
      PL(KeyCode - 112);
      RunState().currentSlot = KeyCode - 112;
      started = true;
    } else if (KeyCode == 18) {
      PL(12);
      RunState().currentSlot = 12;
      started = true;
    }
  });
  return started;
}

void frmSettingSound::Form_KeyDown(int KeyCode, int Shift) {
  core::Guard("frmSettingSound", "Form_KeyDown", [&] { FXsound(KeyCode, Shift); });
}

void frmSettingSound::Form_KeyUp(int /*KeyCode*/, int /*Shift*/) {
  core::Guard("frmSettingSound", "Form_KeyUp", [&] {
    State& state = RunState();
    // Only a release after a preview has started does anything: it greys the last previewed slot
    // and clears both flags. The sound itself keeps playing.
    if (state.keyPreview != -1) return;
    state.keyPreview = 0;
    state.labelToggle = 0;
    SetGreen(state.currentSlot, false);
  });
}

void frmSettingSound::lblT_Click(int Index) {
  core::Guard("frmSettingSound", "lblT_Click", [&] {
    State& state = RunState();
    // Clicking another label greys the old one and forces a play; on the same label, labelToggle
    // -1 plays and 0 only greys. Trace: current 0, click 3 plays slot 3 with toggle 0; click 3
    // again greys it with toggle -1; a third click plays it again.
    if (Index != state.currentSlot) {
      SetGreen(state.currentSlot, false);
      state.labelToggle = -1;
    }
    if (state.labelToggle == -1) {
      PL(Index);
      state.currentSlot = Index;
      state.labelToggle = 0;
    } else {
      SetGreen(Index, false);
      state.labelToggle = -1;
    }
  });
}

void frmSettingSound::cmdCancle_Click() {
  core::Guard("frmSettingSound", "cmdCancle_Click", [&] { accept(); });
}

void frmSettingSound::Form_Unload() {
  // done() and the destructor both call this; the flag keeps the second call from doing anything.
  if (unloaded_) return;
  unloaded_ = true;
  core::Guard("frmSettingSound", "Form_Unload", [&] { player_.reset(); });
}

void frmSettingSound::done(int r) {
  // Closing (the close button or the system close command) unloads: a
  // preview that still plays ends here.
  Form_Unload();
  QDialog::done(r);
}

void frmSettingSound::keyPressEvent(QKeyEvent* e) {
  const platform::window::KeyCode key = platform::window::ToKeyCode(e);
  // Keys that map to code 0 are not passed to Form_KeyDown.
  if (key.code != 0) Form_KeyDown(key.code, key.shift);
  // Only key code 27 reaches QDialog's own key handling; every other key stops here.
  if (key.code == 27) QDialog::keyPressEvent(e);
}

void frmSettingSound::keyReleaseEvent(QKeyEvent* e) {
  // Auto-repeat releases are skipped, so a held key does not grey its slot while it is still down.
  if (e->isAutoRepeat()) return;
  const platform::window::KeyCode key = platform::window::ToKeyCode(e);
  Form_KeyUp(key.code, key.shift);
}

bool frmSettingSound::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (watched == lblT[slot]) {
        lblT_Click(slot);
        // Returning true consumes the release, so it goes no further.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace settings
