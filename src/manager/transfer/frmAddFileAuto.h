#pragma once
// The manager's import window: the media files of one source folder are
// listed in the song grid with a title and an artist taken from each file
// name; the user fixes them, previews files and sets start and stop marks,
// ticks rows and starts a run that registers the files where they lie or
// hands them to the file copier. The main window waits hidden meanwhile.
//
// frmAddFileAuto.cpp builds the window, loads and closes it and handles the
// grid (row edit, reorder, Refresh, the folder button);
// frmAddFileAutoListing.cpp fills the grid; frmAddFileAutoAlbum.cpp is the
// source, destination and album panel; frmAddFileAutoRuns.cpp the runs;
// frmAddFileAutoPreview.cpp the preview and its cue marks. The data work is in
// ImportListing, ImportSongs, clsAlbum and clsSong.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTimer;

namespace library {
class clsAlbum;
class clsSong;
}  // namespace library
namespace platform::widgets {
class ListGrid;
}

namespace core {
class BusyLoop;
}

namespace manager::transfer {

class frmAddFileAuto : public QWidget {
  Q_OBJECT
 public:
  frmAddFileAuto();
  ~frmAddFileAuto() override;

  // The window, created and loaded on first use; IfLoaded never creates it.
  static frmAddFileAuto* Load();
  static frmAddFileAuto* IfLoaded();
  // Form_Unload, then the window goes (through the forms registry).
  void Unload();

  // --- window and grid ---------------------------------------------------
  void Form_Load();
  void Form_Unload();
  void cmdCancle_Click();
  void cmdEdit_Click();
  void grdMusic_DblClick();
  void grdMusic_KeyUp();
  void grdMusic_DropList(int target);
  void isButton1_Click();
  void isButton2_Click();
  void isButton3_Click();
  void cmdSPName_Click();
  void cmdSPSName_Click();

  // --- listing -------------------------------------------------------------
  // The hidden file list: setting its folder reads the folder and lists it.
  void SetFile1Path(const QString& folder);
  QString File1Path() const { return file1Path_; }
  void File1_Refresh();
  void File1_PathChange();
  void ShowListFile();
  void TextChangAll();
  void TextChangReplace();
  void WriteKey();
  void LoadData();
  void chkCutWord_Click();
  void OptShowFile_Click(int Index);
  void Check2_Click();

  // --- album panel ---------------------------------------------------------
  void Load_Album();
  void cmdpathFile_Click();
  void cmdPath_Click();
  void cmdPathFileDis_Click();
  void cdmRef_Click();
  void txtNameAlbum_Change();
  void txtNameAlbum_Click();
  void SetSourceFolder(const QString& folder);  // txtPathFile with its change handling
  bool SaveAlbum();
  bool chkPathRedata();
  QString chkPathToAlbum(const QString& prmPath);
  bool getDatarefolder();
  void getDataOption();
  bool formOption(int prmOption);
  // The next album id that no album holds.
  QString NextAlbumId();

  // --- runs ------------------------------------------------------------------
  void cmdOK_Click();
  void Copy_No_FileData();
  void CopyFileData();
  bool Running() const { return running_; }

  // --- preview and marks -------------------------------------------------------
  void grdMusic_ItemClick(int row, int column);
  void clearLable(int row);
  void showMovie(const QString& file);
  void cmdControl_Click(int Index);
  void sldTime_MouseDown();
  void sldTime_MouseUp();
  void ctSlide1_SlideChange();
  void Timer1_Timer();
  void cmdStart_Click();
  void cmdStop_Click();
  // The previewed row, -1 when nothing is previewed.
  int PreviewedRow() const;

  int g_PlayRow = 0;
  qint64 g_MusicLength = 0;

  // Source, destination and album.
  QGroupBox* GradientFrame5 = nullptr;
  QPushButton* isButton3 = nullptr;
  QLabel* txtPathFile = nullptr;
  QPushButton* cmdPathFile = nullptr;
  QGroupBox* FramDis = nullptr;
  QPushButton* cmdPath = nullptr;
  QLabel* txtPathFileDis = nullptr;
  QPushButton* cmdPathFileDis = nullptr;
  QGroupBox* GradientFrame3 = nullptr;
  QLabel* txtidAlbum = nullptr;
  QDateTimeEdit* DtcurDate = nullptr;
  QComboBox* txtNameAlbum = nullptr;
  QPushButton* cdmRef = nullptr;
  QComboBox* cboTypeSong = nullptr;
  QComboBox* cboGroupSong = nullptr;
  // Name splitting and listing filter.
  QGroupBox* GradientFrame1 = nullptr;
  QCheckBox* chkCutWord = nullptr;
  QComboBox* cboCutWord = nullptr;
  QComboBox* cboChar = nullptr;
  QPushButton* isButton1 = nullptr;
  QPushButton* cmdOk = nullptr;
  QGroupBox* GradientFrame55 = nullptr;
  std::array<QRadioButton*, 2> OptShowFile{};
  // Preview.
  QGroupBox* GradientFrame4 = nullptr;
  QWidget* MPshow = nullptr;
  QSlider* ctSlide1 = nullptr;
  std::array<QPushButton*, 6> cmdControl{};
  QSlider* sldTime = nullptr;
  QLabel* lblNumber = nullptr;
  QPushButton* cmdStart = nullptr;
  QLabel* lblStart = nullptr;
  QPushButton* cmdStop = nullptr;
  QLabel* lblStop = nullptr;
  QLabel* lblindexList = nullptr;
  QTimer* Timer1 = nullptr;
  // Grid and foot.
  platform::widgets::ListGrid* grdMusic = nullptr;
  QCheckBox* Check2 = nullptr;
  QPushButton* cmdSPName = nullptr;
  QPushButton* cmdSPSName = nullptr;
  QPushButton* isButton2 = nullptr;
  QLabel* Label16 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildPanels();
  void BuildPreview();
  void BuildGrid();
  // The small controls on the heading row: the select-all box with the "#"
  // beside it, the "..." buttons at the ends of their headings, "Refresh"
  // at the row's right end, in room no heading runs under.
  void FitHeadingControls();
  void PlaceHeadingControls();
  void GetDataToCbo(const QString& prmS, QComboBox* prmCbo);
  // Adds a listed file's row (state picture 2).
  void AddListedRow(const QStringList& cells);
  // The files of the folder read whose names are not valid UTF-8: said once.
  void ReportSkippedNames();
  QString SplitSeparator();
  void SetRunning(bool running);
  void SetPlayButton(int image);
  // Unloads the song edit dialog, so that its next showing rebuilds its lists.
  void UnloadEditDialog();
  library::clsAlbum& ObjAlbum();
  library::clsSong& OBJSong();

  std::unique_ptr<library::clsAlbum> objAlbum_;
  std::unique_ptr<library::clsSong> objSong_;
  QString file1Path_;
  QStringList file1Names_;
  QStringList file1Skipped_;
  bool skippedReported_ = false;  // the unreadable names of a folder read are said once
  // Holds a close and the import command while a listing or run yields.
  core::BusyLoop* busy_ = nullptr;
  int listingGeneration_ = 0;  // a new listing stops one that yields
  bool running_ = false;
  bool unloading_ = false;
  bool timerBusy_ = false;
  bool nameLookup_ = false;     // guards the name box's change handling
};

// The run caption of the destination frame.
QString RunCaption(bool copy);

}  // namespace manager::transfer
