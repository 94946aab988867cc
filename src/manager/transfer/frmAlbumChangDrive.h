#pragma once
// The album relocation dialog: lists albums (narrowed by label and genre),
// lets the user tick them and choose the folder they now lie under, and
// rewrites each ticked album's folder in the database by AlbumRelocation's
// rule. No file or folder is moved or tested. A relocated row is unticked, so
// a second Start never applies the rule twice; a row whose write failed shows
// its stored folder and is named in the closing message.
#include <QDialog>

namespace core {
class BusyLoop;
}

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace platform::widgets {
class ListGrid;
}

namespace manager {

class frmAlbumChangDrive : public QDialog {
  Q_OBJECT

 public:
  explicit frmAlbumChangDrive(QWidget* owner = nullptr);

  void Form_Load();
  void cboGroupSong_Click();
  void cmdFind_Click();
  void Check2_Click();
  void cmdpathFile_Click();
  void cmdSart_Click();
  void cmdCancle_Click();

  QComboBox* cboGroupSong = nullptr;
  QComboBox* cboTypeSong = nullptr;
  QPushButton* cmdFind = nullptr;
  QLineEdit* txtPathFile = nullptr;
  QPushButton* cmdpathFile = nullptr;
  QPushButton* cmdSart = nullptr;
  QCheckBox* Check2 = nullptr;
  platform::widgets::ListGrid* grdFind = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceCheck2();

  // Holds a close while the label or genre list fills.
  core::BusyLoop* busy_ = nullptr;
};

}  // namespace manager
