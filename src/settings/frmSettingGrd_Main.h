#pragma once
// The appearance dialog of the player's song lists and type-ahead overlay.
// The left frame "คิวเพลง / เพลงยอดนิยม" sets the look of the queue and hit
// lists (section settingGrid_Main of config.ini), the right frame "ค้นหาเพลง"
// that of the overlay's text (section settingGrid_Main2). Every choice is
// stored the moment it is made and shown on the frame's samples; "รูปแบบเดิม"
// copies a frame's shipped default section. There is no Cancel: closing keeps
// what was stored, and the opener re-applies the sections to its windows.
// Both programs open it; each edits the config.ini of its own folder.
#include <QDialog>

class QLabel;
class QPushButton;

namespace settings {

class ColourSwatch;
class FontControls;

class frmSettingGrd_Main : public QDialog {
  Q_OBJECT

 public:
  explicit frmSettingGrd_Main(QWidget* owner = nullptr);
  ~frmSettingGrd_Main() override;

  void Form_Load();
  void LoadData();
  void settingGrid_Main_Default();
  void LoadData2();
  void settingGrid_Main2_Default();

  void cboFontsScreen_Click(const QString& face);
  void cboFontsScreen2_Click(const QString& face);
  // style: FontControls::Bold .. Strike (chkBold_Click .. chkStrike2_Click).
  void chkStyle_Click(int style, bool on);
  void chkStyle2_Click(int style, bool on);
  void hsbFontSize_Change(int size);
  void hsbFontSize2_Change(int size);
  void cmdForeColor_Click();
  void cmdForeColor2_Click();
  void cmdHcolor2_Click();
  void cmdSetDefault_Click();
  void cmdSetDefault2_Click();
  void cmdCancle_Click();

  // Left frame.
  QLabel* lblShow = nullptr;
  FontControls* left = nullptr;  // cboFontsScreen, chkBold.., Label1, hsbFontSize
  ColourSwatch* cmdForeColor = nullptr;
  QPushButton* cmdSetDefault = nullptr;
  // Right frame.
  QLabel* lblShow2 = nullptr;  // the search line
  QLabel* lblShow4 = nullptr;  // the song line
  FontControls* right = nullptr;  // cboFontsScreen2, chkBold2.., Label7, hsbFontSize2
  ColourSwatch* cmdForeColor2 = nullptr;
  ColourSwatch* cmdHcolor2 = nullptr;
  QPushButton* cmdSetDefault2 = nullptr;

  QPushButton* cmdCancle = nullptr;

 private:
  void LoadLeft(const QString& from, const QString& to);
  void LoadRight(const QString& from, const QString& to);
};

}  // namespace settings
