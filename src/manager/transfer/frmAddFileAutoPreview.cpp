// The import window's preview: the media of a grid row plays in the picture
// box, a slider follows its position, and two buttons set the row's start and
// stop marks. The previewed row is the one whose marks the buttons write: it
// follows previous, next and reorders, and nothing is written while nothing
// is previewed.
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/modMain.h"
#include "manager/transfer/frmAddFileAuto.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ListGrid.h"
#include "platform/window/Window.h"

namespace manager::transfer {

namespace {

const QString kObject = QStringLiteral("frmAddFileAuto");
using platform::window::TwipsRect;

// Glyphs of the transport buttons; the play/pause button shows image 1
// (play) or image 2 (pause).
const char* const kGlyphs[6] = {"", "▶", "◀◀", "▶▶", "■", ""};

// Only image 2 gives the pause glyph; any other value shows play.
QString PlayGlyph(int image) { return image == 2 ? QStringLiteral("❚❚") : QStringLiteral("▶"); }

}  // namespace

// Builds the preview group box with positions given in twips through TwipsRect. Buttons 1 to 5
// each pass their own index to cmdControl_Click, and kGlyphs[0] is not used.
void frmAddFileAuto::BuildPreview() {
  GradientFrame4 = new QGroupBox(QStringLiteral("หน้าต่างแสดงผล"), this);
  GradientFrame4->setObjectName(QStringLiteral("GradientFrame4"));
  GradientFrame4->setGeometry(TwipsRect(5430, 45, 4935, 4560));
  MPshow = new QWidget(GradientFrame4);
  MPshow->setObjectName(QStringLiteral("MPshow"));
  MPshow->setGeometry(TwipsRect(105, 345, 4230, 3210));
  MPshow->setAutoFillBackground(true);
  QPalette black = MPshow->palette();
  black.setColor(QPalette::Window, Qt::black);
  MPshow->setPalette(black);

  auto* volume = new QGroupBox(QStringLiteral("Vol."), GradientFrame4);
  volume->setObjectName(QStringLiteral("GradientFrame2"));
  volume->setGeometry(TwipsRect(4425, 345, 390, 3210));
  ctSlide1 = new QSlider(Qt::Vertical, volume);
  ctSlide1->setObjectName(QStringLiteral("ctSlide1"));
  // The 0..6 range is also the range LoadData checks a stored volume against.
  ctSlide1->setRange(0, 6);
  ctSlide1->setPageStep(1);
  // Uses pixel geometry inside the volume box, which follows that box's size.
  ctSlide1->setGeometry(2, 18, volume->width() - 4, volume->height() - 22);
  connect(ctSlide1, &QSlider::valueChanged, this, &frmAddFileAuto::ctSlide1_SlideChange);

  const int lefts[6] = {0, 105, 3405, 3885, 585, 4365};
  for (int i = 1; i <= 5; ++i) {
    cmdControl[i] = new QPushButton(QString::fromUtf8(kGlyphs[i]), GradientFrame4);
    cmdControl[i]->setObjectName(QStringLiteral("cmdControl(%1)").arg(i));
    cmdControl[i]->setGeometry(TwipsRect(lefts[i], 3600, 450, 345));
    cmdControl[i]->setAutoDefault(false);
    connect(cmdControl[i], &QPushButton::clicked, this, [this, i] { cmdControl_Click(i); });
  }
  cmdControl[5]->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  cmdControl[5]->setToolTip(QStringLiteral("เต็มจอ"));
  sldTime = new QSlider(Qt::Horizontal, GradientFrame4);
  sldTime->setObjectName(QStringLiteral("sldTime"));
  // The slider's position is a percent of the media length. Timer1_Timer and sldTime_MouseUp
  // convert between it and the media position.
  sldTime->setRange(0, 100);
  sldTime->setGeometry(TwipsRect(1080, 3600, 2265, 345));
  connect(sldTime, &QSlider::sliderPressed, this, &frmAddFileAuto::sldTime_MouseDown);
  connect(sldTime, &QSlider::sliderReleased, this, &frmAddFileAuto::sldTime_MouseUp);

  lblNumber = new QLabel(QStringLiteral("0"), GradientFrame4);
  lblNumber->setObjectName(QStringLiteral("lblNumber"));
  lblNumber->setGeometry(TwipsRect(1080, 4020, 2265, 240));
  lblNumber->setAlignment(Qt::AlignCenter);
  lblNumber->setFrameShape(QFrame::Box);
  lblNumber->setStyleSheet(QStringLiteral("color: #ff0000;"));
  const QString markButton = QStringLiteral("background: #004000; color: #ffff00;");
  cmdStart = new QPushButton(QStringLiteral("เวลาเริ่ม"), GradientFrame4);
  cmdStart->setObjectName(QStringLiteral("cmdStart"));
  cmdStart->setGeometry(TwipsRect(90, 3975, 960, 300));
  cmdStart->setStyleSheet(markButton);
  lblStart = new QLabel(GradientFrame4);
  lblStart->setObjectName(QStringLiteral("lblStart"));
  lblStart->setGeometry(TwipsRect(105, 4290, 945, 240));
  lblStart->setAlignment(Qt::AlignCenter);
  lblStart->setStyleSheet(QStringLiteral("color: #0000c0;"));
  cmdStop = new QPushButton(QStringLiteral("เวลาสิ้นสุด"), GradientFrame4);
  cmdStop->setObjectName(QStringLiteral("cmdStop"));
  cmdStop->setGeometry(TwipsRect(3405, 3990, 975, 300));
  cmdStop->setStyleSheet(markButton);
  lblStop = new QLabel(GradientFrame4);
  lblStop->setObjectName(QStringLiteral("lblStop"));
  lblStop->setGeometry(TwipsRect(3375, 4290, 975, 240));
  lblStop->setAlignment(Qt::AlignCenter);
  lblStop->setStyleSheet(QStringLiteral("color: #ff0000;"));
  // This hidden label holds the previewed row number as text. PreviewedRow reads it, and an empty
  // label means nothing is previewed.
  lblindexList = new QLabel(GradientFrame4);
  lblindexList->setObjectName(QStringLiteral("lblindexList"));
  lblindexList->hide();
  connect(cmdStart, &QPushButton::clicked, this, &frmAddFileAuto::cmdStart_Click);
  connect(cmdStop, &QPushButton::clicked, this, &frmAddFileAuto::cmdStop_Click);

  // Timer1 is started at 1000 ms by showMovie, resume and seek, and it is stopped by clearLable
  // and the transport buttons.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &frmAddFileAuto::Timer1_Timer);
}

void frmAddFileAuto::SetPlayButton(int image) { cmdControl[1]->setText(PlayGlyph(image)); }

// Returns -1 for an empty label or a row that no longer exists. For example, "7" with five rows
// gives -1, so the mark buttons then write nothing.
int frmAddFileAuto::PreviewedRow() const {
  if (lblindexList->text().trimmed().isEmpty()) return -1;
  const int row = static_cast<int>(platform::basic::Val(lblindexList->text()));
  return row >= 0 && row < grdMusic->ListCount() ? row : -1;
}

// The labels are reset first, then the row's stored marks are shown. Only a click on the picture
// column (2) starts, pauses or resumes playback.
void frmAddFileAuto::grdMusic_ItemClick(int row, int column) {
  core::Guard(kObject, QStringLiteral("grdMusic_ItemClick"), [&] {
    clearLable(row);                                                              // 1
    if (row < 0 || row >= grdMusic->ListCount()) return;
    lblStart->setText(grdMusic->CellText(row, 8));                                // 2
    lblStop->setText(grdMusic->CellText(row, 9));
    if (column != 2) return;                                                      // 3
    for (int i = 0; i < grdMusic->ListCount(); ++i) {                             // 4
      if (i != row) {
        grdMusic->SetCellPicture(i, 2, 2);
        continue;
      }
      // Picture 1 goes with the pause glyph (playing), 3 with the play glyph (paused), and any
      // other value means the row has not been opened.
      switch (grdMusic->CellPicture(i, 2)) {
        case 3:
          grdMusic->SetCellPicture(i, 2, 1);
          SetPlayButton(2);
          modKara::doPlay(1);
          Timer1->start(1000);  // the position and the end of the media are followed again
          break;
        case 1:
          modKara::doPlay(2);
          grdMusic->SetCellPicture(i, 2, 3);
          SetPlayButton(1);
          break;
        // Opens the row's media from column 5 and records the row as previewed, so the mark
        // buttons write to it.
        default:
          showMovie(grdMusic->CellText(row, 5));
          lblindexList->setText(QString::number(row));
          GradientFrame4->setTitle(grdMusic->CellText(row, 3));
          grdMusic->SetCellPicture(i, 2, 1);
          SetPlayButton(2);
          break;
      }
    }
    // g_PlayRow is where the transport buttons continue from.
    grdMusic->SetSelectedRow(row);                                                // 5
    g_PlayRow = row;
  });
}

// The previewed row is read before the label is cleared. When row is the grid's current row,
// nothing is reset, and playback goes on.
void frmAddFileAuto::clearLable(int row) {
  const int previewed = PreviewedRow();
  if (row == grdMusic->CurrentRow()) return;
  lblindexList->clear();
  GradientFrame4->setTitle(QString());
  lblStart->clear();
  lblStop->clear();
  lblNumber->clear();
  sldTime->setValue(0);
  Timer1->stop();
  modKara::CloseMusic();
  // Returns the row that was previewed to the idle picture. The previewed number is read first
  // because the label is cleared above.
  if (previewed >= 0) grdMusic->SetCellPicture(previewed, 2, 2);
}

void frmAddFileAuto::showMovie(const QString& file) {
  core::Guard(kObject, QStringLiteral("showMovie"), [&] {
    const QString folder = modMain::chkPath(txtPathFile->text());
    // The previous media is closed even when the folder turns out to be empty.
    modKara::CloseMusic();
    // A missing folder plays nothing: no bare name is looked up beside the program.
    if (folder.isEmpty()) return;
    modKara::OpenMusic(folder + file, MPshow);
    // Playback starts 2000 into the media. The length is read after PlayMusic and becomes the stop
    // mark.
    modKara::SetMusicPos(2000);
    modKara::SetAudioSource(2);
    modKara::setScreenWindown(MPshow);
    modKara::SetVolume(ctSlide1->value());
    modKara::PlayMusic();
    sldTime->setValue(0);
    g_MusicLength = 0;
    sldTime->setMaximum(100);
    g_MusicLength = modKara::GetMusicLength();
    lblStart->setText(QStringLiteral("0"));
    lblStop->setText(QString::number(g_MusicLength));
    Timer1->start(1000);
  });
}

void frmAddFileAuto::Timer1_Timer() {
  // Yield in the loop below can deliver another timeout, and this flag keeps that call from
  // re-entering.
  if (timerBusy_) return;
  timerBusy_ = true;
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] {
    const qint64 position = modKara::GetMusicPos();
    if (position <= 0) return;
    // Adding 1 to the length keeps a zero length from dividing by zero. For example, length 199 at
    // position 100 gives 10000/200 = 50.
    sldTime->setValue(static_cast<int>(position * 100 / (g_MusicLength + 1)));
    lblNumber->setText(QString::number(position));
    // At the end of the media, the media rewinds, a playing row (1) becomes paused (3), and every
    // other row becomes idle (2).
    if (position < g_MusicLength) return;
    Timer1->stop();
    modKara::SetMusicPos(0);
    core::BusyLoop::Scope marking(*busy_);
    for (int row = 0; row < grdMusic->ListCount(); ++row) {
      if (!busy_->Yield()) break;
      // The count is checked again because rows may be cleared while Yield runs.
      if (row >= grdMusic->ListCount()) break;
      grdMusic->SetCellPicture(row, 2, grdMusic->CellPicture(row, 2) == 1 ? 3 : 2);
    }
    SetPlayButton(1);
  });
  // Cleared after the guarded block so that the next tick can run.
  timerBusy_ = false;
}

void frmAddFileAuto::sldTime_MouseDown() {
  core::Guard(kObject, QStringLiteral("sldTime_MouseDown"), [&] { Timer1->stop(); });
}

void frmAddFileAuto::sldTime_MouseUp() {
  core::Guard(kObject, QStringLiteral("sldTime_MouseUp"), [&] {
    // Converts the percent back to a position, with +50 rounding to the nearest. For example, 50%
    // of 199 gives (9950+50)/100 = 100.
    const qint64 target = (qint64{sldTime->value()} * g_MusicLength + 50) / 100;
    modKara::SetMusicPos(static_cast<long>(target));
    Timer1->start(1000);
    modKara::doPlay(1);
  });
}

void frmAddFileAuto::ctSlide1_SlideChange() {
  core::Guard(kObject, QStringLiteral("ctSlide1_SlideChange"), [&] { modKara::SetVolume(ctSlide1->value()); });
}

// Every connected index (1 to 5) stops the timer. g_PlayRow may be stale, so it is clamped: 9 with
// four rows becomes row 3.
void frmAddFileAuto::cmdControl_Click(int Index) {
  core::Guard(kObject, QStringLiteral("cmdControl_Click"), [&] {
    const int count = grdMusic->ListCount();
    if (count == 0) {                                                              // 1
      platform::ui::MsgBox(QStringLiteral("โปรดเลือกรายการเพลง"), platform::ui::vbOKOnly, core::ProgramTitle(), this);
      return;
    }
    if (Index != 0) Timer1->stop();                                                // 2
    int p = qBound(0, g_PlayRow, count - 1);
    const auto startRow = [&] {
      showMovie(grdMusic->CellText(p, 5));
      // The previewed row follows: the marks and the caption name the song heard.
      lblindexList->setText(QString::number(p));
      GradientFrame4->setTitle(grdMusic->CellText(p, 3));
      SetPlayButton(2);
    };
    switch (Index) {
      case 1:
        // Toggles only a playing or paused row; an idle row makes play do nothing.
        switch (grdMusic->CellPicture(p, 2)) {
          case 1:
            SetPlayButton(1);
            modKara::doPlay(2);
            grdMusic->SetCellPicture(p, 2, 3);
            break;
          case 3:
            SetPlayButton(2);
            modKara::doPlay(1);
            grdMusic->SetCellPicture(p, 2, 1);
            Timer1->start(1000);
            break;
          default:
            break;
        }
        return;
      case 2:
        // Previous wraps from the first row to the last, and Next below wraps from the last to the
        // first.
        p = p <= 0 ? count - 1 : p - 1;
        startRow();
        break;
      case 3:
        p = p >= count - 1 ? 0 : p + 1;
        startRow();
        break;
      case 4:
        // Marks the row paused and returns before the re-marking below, so the selection and
        // g_PlayRow stay as they were.
        modKara::doPlay(3);
        grdMusic->SetCellPicture(p, 2, 3);
        return;
      case 5:
        modKara::PlayFullScreen();
        SetPlayButton(1);
        break;
      default:
        return;
    }
    // Every row goes idle except p, which is marked as playing and becomes the new selection and
    // g_PlayRow.
    for (int i = 0; i < count; ++i) grdMusic->SetCellPicture(i, 2, 2);            // 4
    grdMusic->SetCellPicture(p, 2, 1);
    grdMusic->SetSelectedRow(p);
    g_PlayRow = p;
  });
}

// Writes the current position as the start mark, and rewrites column 9 as a whole number taken
// from lblStop.
void frmAddFileAuto::cmdStart_Click() {
  core::Guard(kObject, QStringLiteral("cmdStart_Click"), [&] {
    const int q = PreviewedRow();
    if (q < 0) return;  // nothing previewed: no row gets marks it never had
    lblStart->setText(lblNumber->text());
    grdMusic->SetCellText(q, 8, lblNumber->text());
    grdMusic->SetCellText(q, 9, QString::number(static_cast<qint64>(platform::basic::Val(lblStop->text()))));
  });
}

// Only the stop mark, column 9, is written; the start mark is left as it is.
void frmAddFileAuto::cmdStop_Click() {
  core::Guard(kObject, QStringLiteral("cmdStop_Click"), [&] {
    const int q = PreviewedRow();
    if (q < 0) return;
    lblStop->setText(lblNumber->text());
    grdMusic->SetCellText(q, 9, lblNumber->text());
  });
}

}  // namespace manager::transfer
