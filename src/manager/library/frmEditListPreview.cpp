// The preview of the main window: a song of the current album opened into
// MPshow on the guide-vocal channel, play / pause, previous, next, stop, full
// screen, the position slider and display, and the start and stop marks that
// the buttons below it set from the play position.
//
// The play state is kept in one place (SetPlaying): the play button's
// picture, bPlaying and the position timer Timer1 always agree. The marks act
// on the song last selected, found by its id, never on whatever row now has
// its old number; the mark buttons store a position only while that song is
// the one open in the preview, so a position never lands on another song.
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "core/ErrorGuard.h"
#include "library/clsSong.h"
#include "manager/library/ManagerArt.h"
#include "manager/library/frmEditList.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "platform/widgets/ListGrid.h"
#include "platform/widgets/PictureButton.h"
#include "platform/widgets/Slider.h"
#include "platform/window/Window.h"

namespace manager {

namespace {

const QString kObject = QStringLiteral("frmEditList");
constexpr int kSongId = 2, kSongTitle = 3, kSongArtist = 4, kSongPath = 7, kSongStart = 8, kSongStop = 9;

using platform::window::FromVbColor;
using platform::window::TwipsRect;

// The leading number of a display text as a whole number; 0 for none.
qint64 DisplayValue(const QString& text) {
  const double value = platform::basic::Val(text);
  if (!(value > -9.0e15 && value < 9.0e15)) return 0;
  return static_cast<qint64>(value);
}

// The list row holding that song id, -1 when none does.
int RowOfSong(const platform::widgets::ListGrid& list, const QString& songId) {
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.CellText(row, kSongId) == songId) return row;
  return -1;
}

// Builds the stylesheet for the start and stop mark labels, with the text colour converted by
// FromVbColor from the VB colour value given.
QString MarkStyle(qint64 colour) {
  return QStringLiteral("QLabel { color: %1; background: transparent; font-weight: bold; }")
      .arg(FromVbColor(colour).name());
}

}  // namespace

// Builds the preview controls in twips and wires their signals. It finishes with
// SetPlayPicture(false) and RefreshMarkButtons, so the play button shows play and the mark buttons
// start disabled until a song is both selected and open.
void frmEditList::BuildPreview() {
  // Each entry gives the cmdControl slot that cmdControl_Click receives and the button's left edge
  // in twips. The array order is the order on screen, not the index order.
  const struct {
    int index;
    int left;
    const char* glyph;
    const char* tip;
  } buttons[] = {{1, 8235, "▶", "เล่น / หยุดชั่วคราว"},
                 {4, 8715, "■", "หยุด"},
                 {2, 10425, "◀◀", "เพลงก่อนหน้า"},
                 {3, 10905, "▶▶", "เพลงถัดไป"},
                 {5, 11385, "▣", "เต็มจอ"}};
  for (const auto& b : buttons) {
    auto* button = new platform::widgets::PictureButton(this);
    button->setObjectName(QStringLiteral("cmdControl(%1)").arg(b.index));
    button->setGeometry(TwipsRect(b.left, 8070, 450, 345));
    const QString glyph = QString::fromUtf8(b.glyph);
    button->SetPictures(art::Tile(glyph, QColor(0x2e, 0x7d, 0x32), button->size()),
                        art::Tile(glyph, QColor(0x1b, 0x5e, 0x20), button->size()),
                        art::Tile(glyph, QColor(0x2e, 0x7d, 0x32), button->size(), true));
    button->setToolTip(QString::fromUtf8(b.tip));
    const int index = b.index;
    // Copies the index into the lambda so that each button reports its own slot number (1 to 5) to
    // cmdControl_Click.
    connect(button, &QAbstractButton::clicked, this, [this, index] { cmdControl_Click(index); });
    cmdControl[b.index] = button;
  }
  sldTime = new platform::widgets::Slider(Qt::Horizontal, this);
  sldTime->setObjectName(QStringLiteral("sldTime"));
  sldTime->setGeometry(TwipsRect(9195, 8070, 1200, 345));
  // Holds a percentage of the song length: Timer1_Timer writes it and sldTime_MouseUp turns it
  // back into a position.
  sldTime->setRange(0, 100);
  connect(sldTime, &platform::widgets::Slider::MouseDown, this, &frmEditList::sldTime_MouseDown);
  connect(sldTime, &platform::widgets::Slider::MouseUp, this, &frmEditList::sldTime_MouseUp);

  const QString markButton = QStringLiteral(
                                 "QPushButton { color: yellow; font-weight: bold; background: %1; border: 1px solid #0a3a0a; "
                                 "border-radius: 3px; } QPushButton:disabled { color: #9a9a60; background: #5a6e5a; }")
                                 .arg(FromVbColor(0x004000).name());
  cmdStart = new QPushButton(QStringLiteral("เวลาเริ่ม"), this);
  cmdStart->setObjectName(QStringLiteral("cmdStart"));
  cmdStart->setGeometry(TwipsRect(8220, 8400, 960, 300));
  cmdStart->setStyleSheet(markButton);
  cmdStop = new QPushButton(QStringLiteral("เวลาสิ้นสุด"), this);
  cmdStop->setObjectName(QStringLiteral("cmdStop"));
  cmdStop->setGeometry(TwipsRect(10875, 8415, 975, 300));
  cmdStop->setStyleSheet(markButton);
  // Without focus, a mark press leaves keyboard focus where it was, usually on grdList.
  for (QPushButton* button : {cmdStart, cmdStop}) button->setFocusPolicy(Qt::NoFocus);
  connect(cmdStart, &QPushButton::clicked, this, &frmEditList::cmdStart_Click);
  connect(cmdStop, &QPushButton::clicked, this, &frmEditList::cmdStop_Click);

  // Every label starts at "0", the value DisplayValue reads as "no mark" and that Timer1_Timer
  // replaces with the song length for an empty stop mark.
  auto label = [this](const char* name, const QRect& rect, const QString& style) {
    auto* l = new QLabel(QStringLiteral("0"), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(rect);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(style);
    return l;
  };
  lblStart = label("lblStart", TwipsRect(8235, 8685, 945, 300), MarkStyle(0xC00000));
  lblStop = label("lblStop", TwipsRect(10845, 8700, 975, 300), MarkStyle(0x0000FF));
  lblNumber = label("lblNumber", TwipsRect(9195, 8445, 1665, 240),
                    QStringLiteral("QLabel { color: %1; background: white; border: 1px solid #404040; }")
                        .arg(FromVbColor(0x0000FF).name()));
  lblNumber->setCursor(Qt::PointingHandCursor);
  lblNumber->setToolTip(QStringLiteral("คลิกเพื่อล้างเวลาเริ่มและเวลาสิ้นสุด"));
  // A click on the position display clears both marks (lblNumber_Click), so the form watches the
  // label's events.
  lblNumber->installEventFilter(this);
  // Never shown. Its text holds the number of the row last selected, which MarkRow tries first.
  lblindexList = new QLabel(this);
  lblindexList->setObjectName(QStringLiteral("lblindexList"));
  lblindexList->hide();

  // The child of MPshow that covers the video area when an MP3 is open.
  ImgMp3 = new QLabel(MPshow);
  ImgMp3->setObjectName(QStringLiteral("ImgMp3"));
  ImgMp3->setScaledContents(true);
  ImgMp3->hide();
  MPshow->installEventFilter(this);

  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, &frmEditList::Timer1_Timer);
  Timer2.setInterval(1000);
  // Fires once, one second after the build, and then closes whatever preview is open.
  Timer2.setSingleShot(true);
  connect(&Timer2, &QTimer::timeout, this, &frmEditList::Timer2_Timer);
  Timer2.start();

  connect(grdList, &platform::widgets::ListGrid::Click, this, &frmEditList::grdList_Click);
  connect(grdList, &platform::widgets::ListGrid::DblClick, this, &frmEditList::grdList_DblClick);
  connect(grdFind, &platform::widgets::ListGrid::DblClick, this, &frmEditList::grdFind_DblClick);
  SetPlayPicture(false);
  RefreshMarkButtons();
}

// --- state --------------------------------------------------------------------------

void frmEditList::SetPlayPicture(bool pause) {
  // Remembers the picture asked for even before the buttons exist, and only then updates
  // cmdControl[1]. When true, the button shows the pause glyph.
  pausePicture_ = pause;
  if (!cmdControl[1]) return;
  const QString glyph = pause ? QStringLiteral("❚❚") : QStringLiteral("▶");
  const QSize size = cmdControl[1]->size();
  cmdControl[1]->SetPictures(art::Tile(glyph, QColor(0x2e, 0x7d, 0x32), size),
                             art::Tile(glyph, QColor(0x1b, 0x5e, 0x20), size),
                             art::Tile(glyph, QColor(0x2e, 0x7d, 0x32), size, true));
}

// Sets bPlaying to -1 for playing and 0 for stopped, the values that cmdControl_Click tests. It
// starts Timer1 only when it is idle, so the tick rhythm is not reset while playback runs on.
void frmEditList::SetPlaying(bool playing) {
  bPlaying = playing ? -1 : 0;
  SetPlayPicture(playing);
  if (playing) {
    if (!Timer1.isActive()) Timer1.start(1000);
  } else {
    Timer1.stop();
  }
}

// Ignores a row outside the list. Otherwise it loads that row's marks into the labels, records the
// row number and song id used by MarkRow, and names the song under the preview.
void frmEditList::SelectSongRow(int row) {
  if (row < 0 || row >= grdList->ListCount()) return;
  lblStart->setText(grdList->CellText(row, kSongStart));
  lblStop->setText(grdList->CellText(row, kSongStop));
  lblindexList->setText(QString::number(row));
  markSongId_ = grdList->CellText(row, kSongId);
  captionSongId_ = markSongId_;
  lblShowFile->setText(grdList->CellText(row, kSongTitle) + QStringLiteral(" - ") +
                       grdList->CellText(row, kSongArtist));
  RefreshMarkButtons();
}

// Finds the row of the marked song by its id. The remembered row number is used only while that
// row still holds the same id, so a sort or delete that moves the song falls back to a full
// search. It returns -1 when no song is marked or the song is gone.
int frmEditList::MarkRow() const {
  if (markSongId_.isEmpty() || !grdList) return -1;
  // The remembered number first (the common case), else wherever the song is now.
  const int remembered = lblindexList ? static_cast<int>(DisplayValue(lblindexList->text())) : -1;
  if (remembered >= 0 && remembered < grdList->ListCount() && grdList->CellText(remembered, kSongId) == markSongId_)
    return remembered;
  return RowOfSong(*grdList, markSongId_);
}

void frmEditList::RefreshMarkButtons() {
  if (!cmdStart) return;
  // The start and stop buttons need the marked song to be open in the preview. The clear-marks
  // display needs only that the song is still listed.
  const bool listed = MarkRow() >= 0;
  const bool open = listed && previewSongId_ == markSongId_;
  cmdStart->setEnabled(open);
  cmdStop->setEnabled(open);
  lblNumber->setEnabled(listed);
  // A song that has left the list (deleted) is no longer named below the preview.
  if (!captionSongId_.isEmpty() && RowOfSong(*grdList, captionSongId_) < 0) {
    captionSongId_.clear();
    lblShowFile->clear();
  }
}

// Clears previewSongId_, so RefreshMarkButtons disables the mark buttons until showMovie opens a
// song again.
void frmEditList::ClosePreview() {
  modKara::CloseMusic();
  previewSongId_.clear();
  if (lblNumber) lblNumber->setText(QStringLiteral("0"));
  RefreshMarkButtons();
}

// --- opening ------------------------------------------------------------------------

void frmEditList::showMovie(const QString& path, QWidget* box) {
  // Opens the song at nPlayIndex into box; the caller sets nPlayIndex first. Only the picture is
  // set to pause here. bPlaying and the playing state are left to the caller.
  core::Guard(kObject, QStringLiteral("showMovie"), [&] {
    SetPlayPicture(true);                                                           // 1
    grdList->SetSelectedRow(nPlayIndex);                                            // 2
    SelectSongRow(nPlayIndex);                                                      // 3
    const int row = grdList->CurrentRow();
    if (row >= 0)
      lblShowFile->setText(grdList->CellText(row, kSongTitle) + QStringLiteral(" - ") +
                           grdList->CellText(row, kSongArtist));
    modKara::CloseMusic();                                                          // 4
    modKara::OpenMusic(path, box);
    // Records which song is actually open. The mark buttons compare this with markSongId_, which
    // SelectSongRow has just set.
    previewSongId_ = row >= 0 ? grdList->CellText(row, kSongId) : QString();
    RefreshMarkButtons();
    const qint64 start = DisplayValue(lblStart->text());                           // 5
    // A stored start mark above 0 makes the song open at that position; a mark of 0 or one that is
    // not a number leaves it at the beginning.
    if (start > 0) modKara::SetMusicPos(static_cast<long>(start));
    modKara::SetAudioSource(2);                                                     // 6
    modKara::setScreenWindown(box);                                                 // 7
    sldTime->setValue(0);                                                           // 8
    sldTime->setMaximum(100);
    lngMusicLength = 0;
    // The length read here is the divisor for the slider percentage in Timer1_Timer and
    // sldTime_MouseUp.
    lngMusicLength = modKara::GetMusicLength();
    if (!Timer1.isActive()) Timer1.start(1000);                                     // 9
    // Only the exact endings "MP3" and "mp3" count. Any other file gets the cover cleared and
    // hidden so the video stays visible.
    const QString tail = path.right(3);                                             // 10
    if (tail == QStringLiteral("MP3") || tail == QStringLiteral("mp3")) {
      ImgMp3->setGeometry(0, 0, 240, 171);
      ImgMp3->setPixmap(art::Tile(QStringLiteral("♫"), QColor(0x1a, 0x23, 0x7e), QSize(240, 171)));
      ImgMp3->show();
      ImgMp3->raise();
    } else {
      ImgMp3->setGeometry(box->rect());
      ImgMp3->hide();
      ImgMp3->clear();
    }
  });
}

// --- transport ----------------------------------------------------------------------

void frmEditList::cmdControl_Click(int Index) {
  // Timer1 is stopped first, and each case that goes on restarts it through SetPlaying(true). A
  // case that ends stopped, or the default, leaves it stopped.
  core::Guard(kObject, QStringLiteral("cmdControl_Click"), [&] {
    grdList->setFocus();
    Timer1.stop();
    const int rows = grdList->ListCount();
    switch (Index) {
      case 1: {  // play / pause
        // A slider at or below 10 percent counts as near the start, so play reopens the current
        // row from its start mark instead of resuming.
        if (sldTime->value() <= 10) {
          const int row = grdList->CurrentRow();
          const QString path = row >= 0 ? grdList->CellText(row, kSongPath) : QString();
          if (row < 0 || path.isEmpty() || !platform::fso().FileExists(path)) {
            // Nothing to open: nothing plays.
            ClosePreview();
            SetPlaying(false);
            return;
          }
          nPlayIndex = row;
          showMovie(path, MPshow);
        }
        // bPlaying still holds the state from before this click, because showMovie does not change
        // it. The click therefore toggles: a playing song is paused, and anything else is played.
        if (bPlaying == -1) {
          modKara::doPlay(2);
          SetPlaying(false);
        } else {
          modKara::doPlay(1);
          SetPlaying(true);
        }
        break;
      }
      case 2:    // previous
      case 3: {  // next
        if (rows == 0) return;  // nothing to step to
        const bool wasPlaying = bPlaying == -1;
        if (Index == 2) {
          // Wraps around: with 5 rows and nPlayIndex 0, it becomes 5 and then 4, the last row.
          // Next from row 4 becomes -1 and then 0.
          if (nPlayIndex <= 0) nPlayIndex = rows;
          --nPlayIndex;
        } else {
          if (nPlayIndex >= rows - 1) nPlayIndex = -1;
          ++nPlayIndex;
        }
        showMovie(grdList->CellText(nPlayIndex, kSongPath), MPshow);
        // The song opened goes on as the one before it did: playing or not.
        if (wasPlaying) modKara::doPlay(1);
        SetPlaying(wasPlaying);
        break;
      }
      case 4:  // stop
        modKara::doPlay(3);
        sldTime->setValue(0);
        SetPlaying(false);
        break;
      case 5:  // full screen
        // The result of PlayFullScreen decides the state: -1 means playing, anything else stopped.
        if (modKara::PlayFullScreen() == -1) {
          SetPlaying(true);
        } else {
          SetPlaying(false);
        }
        break;
      default:
        break;
    }
  });
}

void frmEditList::MPshow_DblClick() {
  core::Guard(kObject, QStringLiteral("MPshow_DblClick"), [&] { cmdControl_Click(5); });
}

void frmEditList::Timer1_Timer() {
  core::Guard(kObject, QStringLiteral("Timer1_Timer"), [&] {
    const qint64 position = modKara::GetMusicPos();                                 // 1
    // Adding 1 keeps the division defined when the length is 0. For example, position 150 and
    // length 299 give 15000 / 300 = 50 percent.
    sldTime->setValue(static_cast<int>(position * 100 / (lngMusicLength + 1)));
    lblNumber->setText(QString::number(static_cast<qint64>(modKara::GetMusicPos())));  // 2
    qint64 limit = DisplayValue(lblStop->text());                                   // 3
    // An empty or 0 stop mark is filled with the song length, so playback always has an end to
    // stop at.
    if (limit == 0) {
      limit = modKara::GetMusicLength();
      lblStop->setText(QString::number(limit));
    }
    // On reaching the stop mark, the position goes back to 0 and playback stops. The next play
    // then starts near 0 percent, which reopens the song from its start mark.
    if (DisplayValue(lblNumber->text()) >= limit) {                                 // 4
      modKara::SetMusicPos(0);
      sldTime->setValue(0);
      SetPlaying(false);
    }
    for (int i = 1; i <= 4; ++i) cmdControl[i]->setEnabled(true);                   // 5
    sldTime->setEnabled(true);
  });
}

void frmEditList::Timer2_Timer() {
  core::Guard(kObject, QStringLiteral("Timer2_Timer"), [&] {
    ClosePreview();
    Timer2.stop();
  });
}

void frmEditList::sldTime_MouseDown() {
  // Stops the ticks so they do not move the handle while it is being dragged.
  core::Guard(kObject, QStringLiteral("sldTime_MouseDown"), [&] { Timer1.stop(); });
}

void frmEditList::sldTime_MouseUp() {
  core::Guard(kObject, QStringLiteral("sldTime_MouseUp"), [&] {
    // value x length / 100, to the nearest whole number, a tie to the even one.
    const qint64 product = static_cast<qint64>(static_cast<qint16>(sldTime->value())) * lngMusicLength;
    qint64 target = product / 100;
    const qint64 rest = product % 100;
    // For example, slider 50 and length 301 give 15050, that is 150 remainder 50, and 150 is even,
    // so it stays 150. With length 303, 151 remainder 50 is odd, so it goes to 152.
    if (rest > 50 || (rest == 50 && target % 2 != 0)) ++target;
    modKara::SetMusicPos(static_cast<long>(target));
    modKara::doPlay(1);
    SetPlaying(true);
    grdList->setFocus();
  });
}

// --- marks --------------------------------------------------------------------------

bool frmEditList::SaveMarks(int row, const QString& start, const QString& stop) {
  // The list shows only what the library holds: a write refused (another
  // program holding the library, and the user cancelled) leaves it as it was.
  if (!OBJSong().saveDataF(grdList->CellText(row, kSongId), grdList->CellText(row, kSongTitle),
                           grdList->CellText(row, kSongArtist), start, stop))
    return false;
  // The grid cells change only after saveDataF has stored the marks, so the list never shows a
  // mark the library lacks.
  grdList->SetCellText(row, kSongStart, start);
  grdList->SetCellText(row, kSongStop, stop);
  return true;
}

void frmEditList::cmdStart_Click() {
  core::Guard(kObject, QStringLiteral("cmdStart_Click"), [&] {
    const int row = MarkRow();
    // A press that comes in after the preview closed or the selection changed stores nothing. It
    // only brings the buttons up to date.
    if (row < 0 || previewSongId_ != markSongId_) return RefreshMarkButtons();
    // The position ticks on while the write waits for the library.
    const QString mark = lblNumber->text();
    // The stop mark is saved again as its whole-number value, so text such as "0" or a number with
    // a fraction is stored as DisplayValue reads it.
    if (SaveMarks(row, mark, QString::number(DisplayValue(lblStop->text())))) lblStart->setText(mark);
  });
}

void frmEditList::cmdStop_Click() {
  core::Guard(kObject, QStringLiteral("cmdStop_Click"), [&] {
    const int row = MarkRow();
    if (row < 0 || previewSongId_ != markSongId_) return RefreshMarkButtons();
    const QString mark = lblNumber->text();
    // Keeps the start mark as the grid row holds it and replaces only the stop mark.
    if (SaveMarks(row, grdList->CellText(row, kSongStart), mark)) lblStop->setText(mark);
  });
}

// Clearing needs only a listed song, not an open preview. Playback is stopped first, then both
// marks are written as "0"; a refused write leaves the labels as they were.
void frmEditList::lblNumber_Click() {
  core::Guard(kObject, QStringLiteral("lblNumber_Click"), [&] {
    const int row = MarkRow();
    if (row < 0) return RefreshMarkButtons();
    cmdControl_Click(4);
    if (!SaveMarks(row, QStringLiteral("0"), QStringLiteral("0"))) return;
    lblStart->setText(QStringLiteral("0"));
    lblStop->setText(QStringLiteral("0"));
  });
}

}  // namespace manager
