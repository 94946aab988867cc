#pragma once
// The queue panel: a small borderless panel at the top left of the screen that
// floats over the video and shows the song queue. Its list grdplaylist IS the
// queue: every writer appends to it and the player's one-second loop takes row
// 0 and removes it, whether or not the panel is shown. On the panel the user
// moves rows, deletes a row or starts the selected row at once, saves the
// queue to a playlist file or appends one (clsList); it hides after seven
// idle seconds. Unloading the panel discards the queue.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "player/queue/QueueEntry.h"

class QLabel;
class QTimer;
class QToolButton;
namespace platform::widgets {
class ListGrid;
}

namespace player {

class frmPlayList : public QDialog {
  Q_OBJECT

 public:
  frmPlayList();
  ~frmPlayList() override;

  void Form_Load();    // setData, on top, list style
  void Form_Unload();  // stops the idle timer; the queue goes with the panel

  // ---- the queue ----
  platform::widgets::ListGrid* grdplaylist = nullptr;
  int ListCount() const;                   // number of rows
  int ListIndex() const;                   // selected row, -1 when none
  QString cell(int row, int column) const; // "" for a missing row or cell
  QueueEntry entry(int row) const;
  void appendEntry(const QueueEntry& entry);
  void removeEntry(int row);               // nothing for a missing row
  void clearQueue();

  // ---- panel state ----
  qint16 Tc = 0;            // idle seconds
  QTimer* Timer2 = nullptr; // idle timer, 1000 ms
  QLabel* lblQ = nullptr;   // queue-length text
  QToolButton* cmdPlay = nullptr;
  QToolButton* cmdDel = nullptr;
  QToolButton* cmdSavePlaylist = nullptr;
  QToolButton* cmdOpenPlaylist = nullptr;
  QToolButton* cmdUP = nullptr;
  QToolButton* cmdDown = nullptr;
  QToolButton* cmdClose = nullptr;

  // Colour-key transparency of the panel and its list (called by the player
  // window's load).
  void setBGFrom();
  // Renumbers cell 1 as "1".."N", then getCountMusicList.
  void CountList();
  // Writes the queue-length text to the count labels of the loaded windows:
  // the hit panel, this panel, the overlay (two labels) and the control bar.
  void getCountMusicList();
  // Top left, idle timer on, Tc 0.
  void setData();
  // The panel's commands: 189/109 move down, 187/107 move up, 13 play now,
  // 46 delete; always ends by focusing the list.
  void ActiveKey(int KeyCode);
  // Idle tick: at 7 seconds the panel hides.
  void Timer2_Timer();
  // Double-click on a row: play it now and hide at once.
  void grdplaylist_ItemDblClick(int row);
  // Hides the panel as Escape does: Tc 0, idle timer off, focus to the player.
  void closePanel();

  // ---- playlist files ----
  // The open dialog ("Tunora File|*.m3u"); a name that is not blank is loaded.
  // The control bar calls it without showing the panel and owns the dialog
  // (owner nullptr: the panel).
  void cmdOpenPlaylist_Click(QWidget* owner = nullptr);
  // The save dialog "บันทึกรายการเพลง"; a name that is not blank is saved as
  // typed (no extension is added).
  void cmdSavePlaylist_Click(QWidget* owner = nullptr);
  // Writes the queue to path. A failure shows a box naming the file and the
  // old file stays as it was; true when saved.
  bool saveList(const QString& path, QWidget* owner = nullptr);
  // Appends one row per line of a playlist file: the queue length before the
  // append, then the line's fields as they stand. Nothing is renumbered or
  // refreshed. A file that cannot be read, or is not text, adds nothing and
  // a box names it.
  void LoadFile(const QString& path, QWidget* owner = nullptr);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void changeEvent(QEvent* e) override;
  void reject() override;

 private:
  void Form_Activate();
  // Starts a row at once when its file exists (counts the play unless it is
  // a picture), the file looked at aside while the panel goes on; `started`
  // runs once it has started.
  void playRowNow(int row, std::function<void()> started = {});
  void moveRow(int from, int to);
  // Runs one of the panel's file dialogs: the idle timer does not close the
  // panel under it, and counts again from 0 afterwards.
  void withIdlePaused(const std::function<void()>& body);
  QString PlaylistFolder() const;  // where the file dialogs open: the last one used, else home
  QString lastPlaylistFolder_;
};

}  // namespace player
