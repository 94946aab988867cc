#pragma once
// The manager's appearance dialog for its list grids (section settingGrid of
// config.ini): font face, size and styles, row and heading text colours, and
// a background that is either a colour or a picture. Each choice is stored at
// once and restyles the main window's song list live; "รูปแบบเดิม" copies the
// shipped settingGrid_Default after a question. "ปิด" restyles the album list
// too before it closes; the window's close box only closes. Other lists take
// the look the next time their window opens.
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace settings {
class ColourSwatch;
class FontControls;
}  // namespace settings

namespace manager {

class frmEditList;

class frmSettingGrd : public QDialog {
  Q_OBJECT

 public:
  // mainWindow: the window whose song list (grdList) and album list (grdFind)
  // the dialog styles; the dialog itself has no owner.
  explicit frmSettingGrd(frmEditList* mainWindow);
  ~frmSettingGrd() override;

  void Form_Load();
  void settingGrid_Default();
  void LoadData();

  void cboFontsScreen_Click(const QString& face);
  // style: settings::FontControls::Bold .. Strike (chkBold_Click .. chkStrike_Click).
  void chkStyle_Click(int style, bool on);
  void hsbFontSize_Change(int size);
  void cmdForeColor_Click();
  void cmdHcolor_Click();
  void cmdBgcolor_Click();
  void chksetBGImg_Click(bool on);
  void cmdAddPic_Click();
  void cmdDelPic_Click();
  void cmdSetDefault_Click();
  void cmdCancle_Click();

  settings::FontControls* font = nullptr;  // cboFontsScreen, chkBold.., Label1, hsbFontSize
  settings::ColourSwatch* cmdHcolor = nullptr;
  settings::ColourSwatch* cmdForeColor = nullptr;
  QCheckBox* chksetBGImg = nullptr;
  QLabel* Image2 = nullptr;  // the picture's thumbnail
  QPushButton* cmdAddPic = nullptr;
  QPushButton* cmdDelPic = nullptr;
  settings::ColourSwatch* cmdBgcolor = nullptr;
  QPushButton* cmdSetDefault = nullptr;
  QPushButton* cmdCancle = nullptr;

 private:
  void Load(const QString& from, const QString& to);
  void ShowPicture(const QString& path);
  // The background picture of the stored pic: none for an empty pic.
  void ShowStoredPicture();
  void RemovePicture();
  frmEditList* main_;
};

}  // namespace manager
