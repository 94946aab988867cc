#pragma once
// The import file copier: a small borderless window that copies the rows an
// import hands it into the album folder, one file after the other, under the
// name artist-title with the extension in capitals, showing per-file progress
// and offering a cancel. A song row (with its run number) is written only
// once its file is complete, in a savepoint of the run's batch (committed
// every second and before any box); a copy that is declined,
// cancelled or fails leaves no temporary file, no row and any old file as it
// was. The run starts once, after the window is first shown; at its end the
// file system is flushed once, the summary counts the files copied and names
// the others, offers to open the CD tray, and the main window comes back.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace core {
class BusyLoop;
}
namespace library {
class clsSong;
}
namespace platform::widgets {
class ListGrid;
}

namespace manager::transfer {

class ImportBatch;

class frmFileCopy : public QWidget {
  Q_OBJECT
 public:
  explicit frmFileCopy(QWidget* parent = nullptr);
  ~frmFileCopy() override;

  void Form_Load();
  void Form_Unload();
  // The run over every row of grdMusic.
  void CopyFileSong();
  // Copies one file: its length when complete, -1 when declined, cancelled or failed.
  qint64 CopyFile(const QString& source, const QString& target);
  void Cancel_Click();

  // The hand-over: rows (ImportGridRow cells) and the album they go into.
  platform::widgets::ListGrid* grdMusic = nullptr;
  QString IdAlbum;
  QString FilePathTo;
  bool CancelRun = false;
  bool CancleFile = false;

  QLabel* Label1 = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QLabel* lblPersent = nullptr;
  QLabel* Label5 = nullptr;
  QPushButton* Cancel = nullptr;

  // What the last run did (tests and the summary).
  int CopiedCount() const { return copied_; }
  const QStringList& NotCopied() const { return notCopied_; }
  bool Running() const { return running_; }

 signals:
  void Finished();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // One row: target, run number, copy, then the song row.
  bool CopyRow(int row);
  void CopyError();
  // The album folder refuses new files (a read-only disk, a folder this user
  // may not write): said once, naming the cause, before any row is tried;
  // true when it was.
  bool RefuseUnwritableFolder();
  // Commits the song rows written so far (before any box, at the end).
  void CommitRows();
  library::clsSong& OBJSong();

  std::unique_ptr<library::clsSong> objSong_;
  std::unique_ptr<ImportBatch> batch_;
  bool started_ = false;
  // Holds an unload of the window while the run yields.
  core::BusyLoop* busy_ = nullptr;
  bool running_ = false;
  int copied_ = 0;
  QStringList notCopied_;
};

// Texts of the copier's boxes and labels.
QString CopyRowCounter(int row, int rows);               // "[3/12]"
QString CopySongLine(const QString& title, const QString& artist);
QString CopyPercentText(int percent);
QString CopySummaryText(int copied, const QStringList& notCopied);

}  // namespace manager::transfer
