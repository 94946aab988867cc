#include "manager/transfer/frmFileCopy.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "core/Conn.h"
#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/Forms.h"
#include "core/WindowHelpers.h"
#include "core/WriteRefusalText.h"
#include "core/modMain.h"
#include "library/Identifiers.h"
#include "library/clsSong.h"
#include "manager/library/frmEditList.h"
#include "manager/transfer/ImportSongs.h"
#include "platform/basic/BasicError.h"
#include "platform/db/Connection.h"
#include "platform/fso/Fso.h"
#include "platform/fso/PathCase.h"
#include "platform/mci/Mci.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager::transfer {

namespace {

const QString kObject = QStringLiteral("frmFileCopy");
using platform::window::TwipsRect;
namespace ui = platform::ui;

QString CopyErrorText() { return QStringLiteral("เกิดข้อผิดพลาด! , กรุณาตรวจสอบปลายทางของตำแหน่งไฟล์.."); }

// The names a summary lists before it says how many more there are.
constexpr int kNamesShown = 10;

}  // namespace

QString CopyRowCounter(int row, int rows) { return QStringLiteral("[%1/%2]").arg(row).arg(rows); }

QString CopySongLine(const QString& title, const QString& artist) {
  return QStringLiteral("กำลังคัดลอกเพลง : ") + title + QStringLiteral(" [ ") + artist + QStringLiteral(" ]");
}

QString CopyPercentText(int percent) { return QStringLiteral("กำลังคัดลอกไฟล์  : %1 %").arg(percent); }

QString CopySummaryText(int copied, const QStringList& notCopied) {
  QString text = QStringLiteral("การคัดลอกเสร็จสมบุรณ์  ") + QString::number(copied) + QStringLiteral(" ไฟล์ ");
  if (!notCopied.isEmpty()) {
    QStringList shown = notCopied.mid(0, kNamesShown);
    QString names = shown.join(QStringLiteral(", "));
    if (notCopied.size() > kNamesShown) names += QStringLiteral(" และอีก %1 ไฟล์").arg(notCopied.size() - kNamesShown);
    text += QLatin1Char('\r') + QStringLiteral("ไม่ได้คัดลอก %1 ไฟล์ : ").arg(notCopied.size()) + names;
  }
  return text + QLatin1Char('\r') + QStringLiteral("คุณต้องการ Eject แผ่นซีดี หรือไม่ ? ");
}

frmFileCopy::frmFileCopy(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool) {
  setObjectName(kObject);
  setFixedSize(TwipsRect(0, 0, 6180, 1680).size());
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, platform::window::FromVbColor(0xC0FFC0));
  setPalette(palette);

  Label1 = new QLabel(QStringLiteral("คัดลอกไฟล์"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(TwipsRect(300, 90, 5880, 405));
  QFont big(QStringLiteral("Loma"), 12);
  big.setBold(true);
  Label1->setFont(big);
  Label1->installEventFilter(this);

  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(TwipsRect(270, 510, 5670, 420));
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);

  QFont small(QStringLiteral("Loma"), 9);
  small.setBold(true);
  lblPersent = new QLabel(this);
  lblPersent->setObjectName(QStringLiteral("lblPersent"));
  lblPersent->setGeometry(TwipsRect(300, 1185, 2340, 375));
  lblPersent->setFont(small);
  lblPersent->setStyleSheet(QStringLiteral("color: #008000;"));

  Label5 = new QLabel(QStringLiteral("คัดลอกไฟล์"), this);
  Label5->setObjectName(QStringLiteral("Label5"));
  Label5->setGeometry(TwipsRect(1875, 1185, 1425, 405));
  Label5->setFont(small);
  Label5->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Cancel = new QPushButton(QStringLiteral("ยกเลิก"), this);
  Cancel->setObjectName(QStringLiteral("Cancel"));
  Cancel->setGeometry(TwipsRect(3435, 1095, 2460, 525));
  Cancel->setFont(small);
  connect(Cancel, &QPushButton::clicked, this, &frmFileCopy::Cancel_Click);

  grdMusic = new platform::widgets::ListGrid(this);
  grdMusic->setObjectName(QStringLiteral("grdMusic"));
  grdMusic->hide();
  busy_ = new core::BusyLoop(this);
  Form_Load();
}

frmFileCopy::~frmFileCopy() = default;

library::clsSong& frmFileCopy::OBJSong() {
  if (!objSong_) objSong_ = std::make_unique<library::clsSong>();
  return *objSong_;
}

void frmFileCopy::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    CancleFile = false;
    CancelRun = false;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    setWindowTitle(core::ProgramTitle());
  });
}

void frmFileCopy::Form_Unload() {
  core::Guard(kObject, QStringLiteral("Form_Unload"), [&] { objSong_.reset(); });
}

void frmFileCopy::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The run starts once, after the first showing; later activations (after
  // a question box) start nothing.
  if (started_) return;
  started_ = true;
  QTimer::singleShot(0, this, &frmFileCopy::CopyFileSong);
}

void frmFileCopy::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  QPen frame(Qt::black, 2);
  painter.setPen(frame);
  painter.drawRect(TwipsRect(30, 30, 6135, 1635).adjusted(0, 0, -1, -1));
}

bool frmFileCopy::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label1 && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
    core::MoveForm(this);
  return QWidget::eventFilter(watched, event);
}

void frmFileCopy::Cancel_Click() {
  core::Guard(kObject, QStringLiteral("Cancel_Click"), [&] {
    CancleFile = true;
    CancelRun = true;
  });
}

void frmFileCopy::CommitRows() {
  if (batch_) batch_->Commit();
}

void frmFileCopy::CopyError() {
  CommitRows();
  ui::MsgBox(CopyErrorText(), ui::vbOKOnly, core::ProgramTitle(), this);
}

bool frmFileCopy::RefuseUnwritableFolder() {
  const QString folder = modMain::GetDataPathAlbum(IdAlbum);
  if (folder.isEmpty()) return false;  // each row is refused as before
  // The first file the run would make there: its folder must take new files.
  QString target;
  for (int row = 0; row < grdMusic->ListCount() && target.isEmpty(); ++row) {
    const QString source = grdMusic->CellText(row, 7);
    if (!source.isEmpty())
      target = folder + CopyTargetName(grdMusic->CellText(row, 4), grdMusic->CellText(row, 3), source);
  }
  if (target.isEmpty()) return false;
  const platform::WriteRefusal refusal = platform::fso().WhyCannotWrite(target);
  if (refusal != platform::WriteRefusal::ReadOnlyDisk && refusal != platform::WriteRefusal::FolderNotWritable)
    return false;  // a file in the way is asked about row by row
  CommitRows();
  ui::MsgBox(CopyErrorText() + QLatin1Char('\r') + QStringLiteral("คัดลอกไฟล์ไม่ได้ เพราะ") +
                 core::CannotWriteReason(refusal, target) + QLatin1Char('\r') + QStringLiteral("ไม่มีไฟล์ใดถูกคัดลอก"),
             ui::vbOKOnly + ui::vbExclamation, core::ProgramTitle(), this);
  return true;
}

qint64 frmFileCopy::CopyFile(const QString& source, const QString& target) {
  qint64 copied = -1;
  core::Guard(kObject, QStringLiteral("CopyFile"), [&] {
    auto& fs = platform::fso();
    bool overwrite = false;
    // Only a file under the target's very name is overwritten: where the disk
    // tells letter case apart, a file named in other letters is another song's.
    if (fs.FileExistsAsNamed(target)) {
      const QString answerText = target + QStringLiteral("\n\n") +
                                 QStringLiteral("ไฟล์ข้อมูลเดิมมีอยู่แล้ว. คุณต้องการเขียนทับไฟล์เดิมใช่หรือไม่?");
      // No caption of its own: the application's title.
      CommitRows();
      if (ui::MsgBox(answerText, ui::vbYesNo + ui::vbQuestion, QStringLiteral("Tunora"), this) != ui::vbYes) return;
      overwrite = true;
    }
    platform::FileSystem::CopyHooks hooks;
    // An unload of the window cancels the file being copied, as the cancel button does.
    hooks.cancelled = [this] { return !busy_->Yield() || CancleFile; };
    hooks.progress = [this](qint64 done, qint64 total) {
      const int percent = total <= 0 ? 100 : static_cast<int>(100 - ((total - done) * 100) / total);
      ProgressBar->setValue(percent);
      lblPersent->setText(CopyPercentText(percent));
    };
    try {
      if (fs.CopyFileChunked(source, target, overwrite, hooks) == platform::FileSystem::CopyOutcome::Complete)
        copied = fs.FileSize(target);
    } catch (const platform::BasicError&) {
      CopyError();
    }
    ProgressBar->setValue(0);
  });
  return copied;
}

bool frmFileCopy::CopyRow(int row) {
  const QString title = grdMusic->CellText(row, 3);
  const QString artist = grdMusic->CellText(row, 4);
  const QString source = grdMusic->CellText(row, 7);
  const QString shownName = platform::FileSystem::GetFileName(source);
  bool done = false;
  core::Guard(kObject, QStringLiteral("CopyFileSong"), [&] {
    auto& fs = platform::fso();
    // A row without an album folder or a run number is refused: its file
    // would land beside the program, or its song would get no identifier.
    const QString folder = modMain::GetDataPathAlbum(IdAlbum);
    if (folder.isEmpty() || !fs.FileExists(source)) return CopyError();
    const QString name = CopyTargetName(artist, title, source);
    FilePathTo = folder + name;
    // The source itself, named as the target, is never copied onto itself.
    if (fs.FileExistsAsNamed(FilePathTo) &&
        QFileInfo(platform::pathcase::ResolveParent(FilePathTo)).canonicalFilePath() ==
            QFileInfo(fs.Resolve(source)).canonicalFilePath())
      return CopyError();
    // The album must be able to number the song before its file is copied;
    // the number is taken for good only with the song row.
    if (batch_->ProbeRun(IdAlbum).isEmpty()) return CopyError();
    const qint64 bytes = CopyFile(source, FilePathTo);
    if (bytes < 0) return;
    // The file is complete: its run number and song row go in together.
    done = batch_->Write(kObject, QStringLiteral("CopyFileSong"), shownName, [&] {
      const QString run = OBJSong().GetRunSong(IdAlbum);
      if (run.isEmpty()) return false;
      OBJSong().SaveRunsong(IdAlbum, run);
      return OBJSong().saveDataAll(library::ComposeSongId(IdAlbum, run), IdAlbum, title, artist,
                                   ShortMegabytes(bytes), QStringLiteral("-"), name, grdMusic->CellText(row, 8),
                                   grdMusic->CellText(row, 9));
    });
    if (done) batch_->CommitWhenDue();
  });
  return done;
}

void frmFileCopy::CopyFileSong() {
  core::Guard(kObject, QStringLiteral("CopyFileSong"), [&] {
    if (running_) return;
    running_ = true;
    copied_ = 0;
    notCopied_.clear();
    QStringList notReached;
    core::BusyLoop::Scope copying(*busy_);
    const bool refused = RefuseUnwritableFolder();
    // Song rows are committed every second, not after every file: each
    // commit flushes the files copied so far to the disk, which one flush
    // at the end does for the whole run.
    batch_ = std::make_unique<ImportBatch>(OBJSong(), 1000);
    // Partial copies that runs killed earlier left in the album folder.
    if (!refused) platform::FileSystem::RemovePartialCopies(modMain::GetDataPathAlbum(IdAlbum));
    const int rows = grdMusic->ListCount();
    for (int i = refused ? rows : 0; i < rows; ++i) {
      if (!busy_->Yield()) break;
      if (CancelRun) {
        CommitRows();
        if (ui::MsgBox(QStringLiteral("คุณต้องการยกเลิกการคัดลองไฟล์ใช่หรือไม่ !"), ui::vbYesNo + ui::vbCritical,
                       core::ProgramTitle(), this) == ui::vbYes)
          break;
        CancelRun = false;
        CancleFile = false;
      }
      if (!busy_->Yield()) break;
      if (grdMusic->CellText(i, 7).isEmpty()) continue;
      Label5->setText(CopyRowCounter(i + 1, rows));
      Label1->setText(CopySongLine(grdMusic->CellText(i, 3), grdMusic->CellText(i, 4)));
      if (!CopyRow(i)) notReached << platform::FileSystem::GetFileName(grdMusic->CellText(i, 7));
      if (auto* main = manager::frmEditList::IfLoaded()) main->txtFind_Change();
    }
    CommitRows();
    copied_ = batch_->Written();
    // Rows written but lost with their transaction are named with the others.
    notCopied_ = notReached;
    for (const QString& name : batch_->Failed())
      if (!notCopied_.contains(name)) notCopied_ << name;
    batch_.reset();
    // One flush of the album's file system for the whole run, before the
    // summary says the files are there.
    if (copied_ > 0) {
      const QString folder = modMain::GetDataPathAlbum(IdAlbum);
      try {
        if (!folder.isEmpty()) platform::fso().SyncFileSystem(folder);
      } catch (const platform::BasicError&) {
        CopyError();
      }
    }
    running_ = false;
    if (!refused && ui::MsgBox(CopySummaryText(copied_, notCopied_), ui::vbYesNo + ui::vbInformation,
                               core::ProgramTitle(), this) == ui::vbYes)
      platform::mci::mciSendString(QStringLiteral("set CDAudio door open"));
    if (auto* main = manager::frmEditList::IfLoaded()) main->show();
    emit Finished();
    if (core::Forms::IfLoaded<frmFileCopy>() == this) {
      core::Forms::Unload(QStringLiteral("frmFileCopy"));  // Form_Unload, hide, delete
    } else {
      Form_Unload();
      hide();
      deleteLater();
    }
  });
  running_ = false;
}

}  // namespace manager::transfer
