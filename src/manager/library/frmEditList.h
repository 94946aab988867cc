#pragma once
// The manager's main window: a borderless window with six group buttons along
// the top (each shows its command panel, the last one shown on top), the song
// list of the current album on the left, and on the right the album search
// with the album list, the preview surface and the library totals below.
//
// frmEditList.cpp builds the window, loads and unloads it and runs the group
// buttons, panels and panel commands; frmEditListAlbums.cpp is the album side
// (search, opening an album, totals, album delete, renaming every file). The
// data work goes through clsAlbum, clsSong, modFSo and AlbumDeletion.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace library {
class clsAlbum;
class clsSong;
}  // namespace library

namespace core {
class BusyLoop;
}
namespace platform {
class FolderFileIndex;
}
namespace platform::widgets {
class ListGrid;
class PictureButton;
class Slider;
}  // namespace platform::widgets

namespace manager {

class frmExportMusic;

class frmEditList : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGroups = 6;

  frmEditList();
  ~frmEditList() override;

  // The main window, created and loaded on first use; IfLoaded never creates it.
  static frmEditList* Load();
  static frmEditList* IfLoaded();

  // --- window ------------------------------------------------------------
  void Form_Load();
  // Releases the data objects and ends the manager.
  void Form_Unload();
  // Ends the manager: stops the media channel, unloads the window and
  // reports Ended (the program quits on it).
  void unloadFrom();
  void MExit_Click();
  void ctButton1_Click();

  // --- group buttons and panels -------------------------------------------
  void Mmenu_Click(int Index);
  void Mmenu_MouseMove(int Index);
  // The pointer over the background (or a panel): the remembered caption.
  void Form_MouseMove();
  void showTool(QWidget* panel);
  // Panel commands; each first stops any preview.
  // M1: the import window, modeless, while this window waits hidden.
  void M1_Click();
  void M13_Click(int Index);
  void M2_Click(int Index);
  void M3_Click(int Index);
  void M4_Click(int Index);
  void M5_Click(int Index);
  void M6_Click(int Index);
  // The command button of a panel, by name ("M2(3)"); nullptr for a command
  // this window does not offer.
  QAbstractButton* PanelCommand(const QString& name) const;
  QString RememberedCaption() const { return rememberedCaption_; }
  static QString GroupCaption(int group);

  // --- album side ----------------------------------------------------------
  void txtFind_Change();
  void grdFind_Click();
  void SumFileSize();
  void DelAllAlbum();
  void ReplaceFile();
  // `folderFiles`: the album folder's listing, shared with the size total.
  bool GetGrd(const QString& albumId, platform::FolderFileIndex* folderFiles = nullptr);
  void cmdFindName_Click();
  void cmdFindID_Click();
  void cmdFindArtis_Click();
  void optFind_Click(int Index);
  // The search mode: 0 id, 1 name, 2 genre.
  int SearchMode() const;
  // After a window that may have added, edited or deleted songs: the album
  // list reloaded from the search box (the selected album stays selected and
  // open, its songs read again) and the totals recomputed.
  void RefreshLibraryView();

  // --- album edit (frmEditListSongs.cpp) ---------------------------------------
  void grdFind_DblClick();
  // Selects the album list row of that album id and opens it (false when no
  // row of the list has it); the import's register run shows its album so.
  bool openAlbum(const QString& albumId);

  // --- song list: selection, edit, delete (frmEditListSongs.cpp) ---------------
  void M12_Click();
  void M14_Click();
  void grdList_Click();
  void grdList_DblClick();
  void ShowEdit(int row);
  void DelData(platform::widgets::ListGrid& list);

  // --- preview (frmEditListPreview.cpp) -----------------------------------------
  void showMovie(const QString& path, QWidget* box);
  void cmdControl_Click(int Index);
  void Timer1_Timer();
  void Timer2_Timer();
  void sldTime_MouseDown();
  void sldTime_MouseUp();
  void cmdStart_Click();
  void cmdStop_Click();
  void lblNumber_Click();
  void MPshow_DblClick();
  // The id of the song the marks act on ("" when none): the song of the row
  // last selected, as long as it is still in the list.
  QString MarkSongId() const { return markSongId_; }
  // The id of the song opened into the preview ("" while none is). The mark
  // buttons store a position only while it is the song the marks act on.
  QString PreviewSongId() const { return previewSongId_; }
  // True while the play button shows its pause picture.
  bool ShowsPausePicture() const { return pausePicture_; }

  int nPlayIndex = 0;
  qint64 lngMusicLength = 0;
  int bPlaying = 0;  // -1 playing, 0 not
  QLabel* lblindexList = nullptr;
  QLabel* lblStart = nullptr;
  QLabel* lblStop = nullptr;
  QLabel* lblNumber = nullptr;
  platform::widgets::Slider* sldTime = nullptr;
  // cmdControl[1] play/pause, [2] previous, [3] next, [4] stop, [5] full screen.
  std::array<platform::widgets::PictureButton*, 6> cmdControl{};
  QPushButton* cmdStart = nullptr;
  QPushButton* cmdStop = nullptr;
  QLabel* ImgMp3 = nullptr;
  QTimer Timer1;
  QTimer Timer2;

  QString g_IDAlbum;
  // The import file copier's cancel flag; this window never reads it.
  bool CancleFile = false;

  std::array<platform::widgets::PictureButton*, kGroups> Mmenu{};
  // PicM1, PicM2, PicM3, picM4, PicM5, PicM6.
  std::array<QWidget*, kGroups> PicM{};
  QLabel* lblMmenu = nullptr;
  platform::widgets::PictureButton* ctButton1 = nullptr;
  platform::widgets::PictureButton* MExit = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* jcTitleAlbum = nullptr;
  platform::widgets::ListGrid* grdList = nullptr;
  QLabel* lblnumCount = nullptr;
  QLabel* lblSize = nullptr;
  QLabel* lblSizeAll = nullptr;
  QPushButton* cmdFindName = nullptr;
  QPushButton* cmdFindID = nullptr;
  QPushButton* cmdFindArtis = nullptr;
  QLabel* lblFind = nullptr;
  QLineEdit* txtFind = nullptr;
  platform::widgets::ListGrid* grdFind = nullptr;
  QWidget* MPshow = nullptr;
  QLabel* lblShowFile = nullptr;
  std::array<QRadioButton*, 3> optFind{};
  // The album holder: the current album's id and name.
  QLabel* txtidAlbum = nullptr;
  QLineEdit* txtNameAlbum = nullptr;

 signals:
  void Ended();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTop();
  void BuildPanels();
  void BuildSongSide();
  void BuildAlbumSide();
  void BuildPreview();
  void AddPanelCommand(int group, int slot, const QString& name, const QString& caption, const QString& glyph,
                       void (frmEditList::*handler)(int), int index);
  void AddPanelCommand(int group, int slot, const QString& name, const QString& caption, const QString& glyph,
                       void (frmEditList::*handler)());
  // Shows a settings dialog modally without an owner; it deletes itself on close.
  void ShowDialog(QWidget* dialog, std::function<void()> afterClose = {});
  template <class Dialog>
  void ShowForm(std::function<void()> afterClose = {});
  // A continuation that refreshes the library view once a window has closed.
  std::function<void()> RefreshWhenClosed();
  // Holder reset (setInterface) and holder fill (formOption).
  void setInterface();
  void formOption();
  // Makes a row of the album list the opened album (the list's click).
  void OpenAlbumRow(int row);
  // Preview helpers (frmEditListPreview.cpp).
  void SelectSongRow(int row);
  void SetPlayPicture(bool pause);
  void SetPlaying(bool playing);
  // The list row of the remembered song, -1 when it has left the list.
  int MarkRow() const;
  void RefreshMarkButtons();
  // Closes the media channel and forgets the song that was open in it.
  void ClosePreview();
  // Stores the song of the row with these marks, and shows them in the row
  // once stored. False (the row as it was) when the write did not land.
  bool SaveMarks(int row, const QString& start, const QString& stop);
  library::clsAlbum& ObjAlbum();
  library::clsSong& OBJSong();

  std::unique_ptr<library::clsAlbum> objAlbum_;
  std::unique_ptr<library::clsSong> objSong_;
  QString rememberedCaption_;
  QHash<QString, QAbstractButton*> commands_;
  bool unloading_ = false;
  bool shownOnce_ = false;
  // Holds a close while the renaming of every file yields (see BusyLoop).
  core::BusyLoop* busy_ = nullptr;
  QPointer<frmExportMusic> exportWindow_;  // unloaded with this window
  QString markSongId_;
  QString previewSongId_;
  QString captionSongId_;  // the song lblShowFile names
  bool pausePicture_ = false;
};

}  // namespace manager
