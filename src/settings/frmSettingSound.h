#pragma once
// The sound-effect slot dialog: chooses and previews the files of the 17
// slots of section "FX" of config.ini: slots 0..11 are the cheer sounds of
// Ctrl+F1..Ctrl+F12, slots 12..16 the score-band sounds. Both programs open
// it modally; each edits the config.ini of its own program folder.
#include <QDialog>
#include <array>
#include <memory>

class QLabel;
class QPushButton;
class clsSTMovie;

namespace settings {

class frmSettingSound : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSlots = 17;

  explicit frmSettingSound(QWidget* owner = nullptr);
  ~frmSettingSound() override;

  void Form_Load();
  void cmdFind_Click(int Index);
  void lblT_Click(int Index);
  void Form_KeyDown(int KeyCode, int Shift);
  bool FXsound(int KeyCode, int Shift);
  void Form_KeyUp(int KeyCode, int Shift);
  void PL(int Index);
  void PlayMovie(const QString& path);
  void cmdCancle_Click();
  void Form_Unload();

  std::array<QLabel*, kSlots> lblT{};
  std::array<QLabel*, kSlots> lblPath{};
  std::array<QPushButton*, kSlots> cmdFind{};
  QPushButton* cmdCancle = nullptr;

  // The dialog's state lives for the whole run, across showings.
  struct State {
    int currentSlot = 0;
    int keyPreview = 0;   // -1 after a preview started, until a key is released
    int labelToggle = 0;  // -1: the next click on the current label plays it
  };
  static State& RunState();
  // The file the dialog's player last opened ("" none), for tests.
  QString PreviewedFile() const { return previewed_; }
  bool IsPreviewing() const;
  static bool IsGreen(const QLabel* label);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  void SetGreen(int slot, bool green);
  std::unique_ptr<clsSTMovie> player_;
  QString previewed_;
  bool unloaded_ = false;
};

}  // namespace settings
