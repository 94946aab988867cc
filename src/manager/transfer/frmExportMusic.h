#pragma once
// The export window: finds songs of the library (title, album, artist or
// code contains the text; only songs whose file is there), collects them in
// the export list (add one, add all, drag, sort, remove), saves and loads that
// list as an export list file, previews a found song, lets the user correct a
// listed title and artist, and copies every listed song's file into a job
// folder under the export folder as "NN.title_artist.dat".
//
// frmExportMusic.cpp builds the window and runs the search and the list;
// frmExportMusicRun.cpp the export run, the list files, the preview and the
// row edit. The data work goes through ExportSongSearch, ExportFileChecks
// (the search's looks at the songs' files, off the window's thread),
// ExportCopyRun (the run's copies, off the window's thread),
// ExportListRows, ExportListFile, ExportTargets and the file-system service.
#include <QDateTime>
#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace core {
class BusyLoop;
}

namespace platform::widgets {
class ListGrid;
class PictureButton;
class Slider;
}  // namespace platform::widgets

namespace manager {

class ExportCopyRun;
class ExportSongSearch;

class frmExportMusic : public QDialog {
  Q_OBJECT

 public:
  explicit frmExportMusic(QWidget* owner = nullptr);
  ~frmExportMusic() override;

  // --- window and search -------------------------------------------------
  void Form_Load();
  void cmdFind_Click();
  void txtFind_KeyPress(int KeyAscii);
  void txtFind_Click();
  void optFind2_Click(int Index);
  void isButton2_Click();
  void isButton9_Click();
  bool GetGrdList(const QString& text, platform::widgets::ListGrid& grid, int findType);
  QString GetPath(const QString& songId);
  bool Searching() const { return searching_; }
  // True while a search, an add-all fill, a list load or a run goes on.
  bool Busy() const;

  // --- export list --------------------------------------------------------
  void cmdOk_Click();
  void cmdAddAll_Click();
  void cmdDel_Click();
  void cmdDelall_Click();
  void cmdShowFilecancle_Click();
  void grdMusic_KeyUp(int KeyCode);
  void grdMusic_ColumnSorted();
  void grdMusic_DropList(platform::widgets::ListGrid* source, int sourceRow, int index);
  void AddList();
  void AddListLoop();
  void SortNum();
  QString SumSizeFile() const;
  void VSizeFile();
  void VCountFile();

  // --- export run ---------------------------------------------------------
  void cmdJob_Click();
  void cmdpathFile_Click();
  void cmdStart_Click();
  void StartCopy();

  // --- list files ---------------------------------------------------------
  void cmdSave_Click();
  void cmdLoad_Click();
  void saveList(const QString& fileName);
  int saveData(platform::widgets::ListGrid& grid, const QString& fileName);
  void LoadFile(const QString& fileName);

  // --- preview and row edit -----------------------------------------------
  void showMovie(const QString& path, QWidget* box);
  void grdList_DblClick();
  void cmdControl_Click(int Index);
  void sldTime_MouseUp();
  void ShowEdit(int row);
  bool Playing() const { return playing_ != 0; }
  int LoadedRow() const { return loadedRow_; }
  int PreviewRow() const { return previewRow_; }
  long Length() const { return length_; }

  // The clock of the job name (tests set it).
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

  int g_V = 0;
  int g_FindType = 1;
  int g_CancelAdd = 0;

  QLabel* lblFind = nullptr;
  std::array<QPushButton*, 4> optFind2{};
  QLineEdit* txtFind = nullptr;
  QPushButton* cmdFind = nullptr;
  QPushButton* isButton2 = nullptr;
  platform::widgets::ListGrid* grdList = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* cmdAddAll = nullptr;
  QPushButton* cmdDel = nullptr;
  QPushButton* cmdDelall = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdLoad = nullptr;
  QWidget* picShowFile = nullptr;
  QProgressBar* pgShowFile = nullptr;
  QPushButton* cmdShowFilecancle = nullptr;
  platform::widgets::ListGrid* grdMusic = nullptr;
  QWidget* MPshow = nullptr;
  std::array<platform::widgets::PictureButton*, 6> cmdControl{};  // 1..5
  platform::widgets::Slider* sldTime = nullptr;
  QLineEdit* txtJob = nullptr;
  QPushButton* cmdJob = nullptr;
  QLineEdit* txtPathFile = nullptr;
  QPushButton* cmdPathFile = nullptr;
  QLabel* lblFileCount = nullptr;
  QLabel* lblSizeFile = nullptr;
  QLabel* lblFileCopy = nullptr;
  QProgressBar* pgCopy = nullptr;
  QPushButton* cmdStart = nullptr;
  QPushButton* isButton9 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildSearchPanel();
  void BuildSidePanels();
  void SetSearchEnabled(bool on);
  bool ListFoundSongs(ExportSongSearch& rs, platform::widgets::ListGrid& grid);
  void RunExport();
  void SongNotCopied(const QString& target, const QString& why);
  void SaveListAs();
  void LoadListFrom();
  void SetPlayPicture(int picture);
  bool AlreadyListed(const QString& songId) const;

  // Holds a close and the list commands while a loop yields (see BusyLoop).
  core::BusyLoop* busy_ = nullptr;
  bool searching_ = false;
  // The copies of the run going on, made aside.
  std::unique_ptr<ExportCopyRun> copyRun_;
  bool startWaiting_ = false;  // a run asked for waits for the list to be whole
  int playing_ = 0;
  int previewRow_ = 0;
  int loadedRow_ = -1;
  long length_ = 0;
  QString dialogTitle_;
};

}  // namespace manager
