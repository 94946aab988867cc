/*
 * Builds the player's frameless bar, which stays on top and sits at the bottom centre of the
 * primary screen, and forwards its controls to the player window and to stored settings. The
 * top-row buttons turn into key codes for frmMain::Form_KeyDown through sendKey, so each acts like
 * the matching key on the player. The lower settings panel shows only when ctButton1 grows the bar
 * to 1300 twips; its values go to the "display" section of the ini file, and the vocal-cut levels
 * also go to media::VocalCut(). Form_Load must run before the controls show stored values. Every
 * handler runs inside core::Guard under this form's name, and most of them hand the keyboard back
 * to the player afterwards.
 */
#include "player/queue/frmBarMusicControl.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <algorithm>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cmath>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/mConfig.h"
#include "media/VexoMixer.h"
#include "media/VocalCut.h"
#include "media/modKara.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Ui.h"
#include "platform/widgets/ScrollingBanner.h"
#include "platform/widgets/Slider.h"
#include "platform/window/Window.h"
#include "player/queue/PanelParts.h"
#include "player/queue/QueueEntry.h"
#include "platform/window/Keys.h"
#include "player/queue/frmPlayList.h"
#include "core/Forms.h"
#include "player/window/MenuActive.h"
#include "core/ModalShow.h"
#include "player/window/TimerEnable.h"
#include "player/window/frmMain.h"
#include "settings/frmSetPicVote.h"
#include "settings/frmSettingPic.h"
#include "core/GridStyle.h"
#include "platform/widgets/ListGrid.h"
#include "player/queue/frmPlayListHit.h"
#include "player/search/frmFindMusicTV.h"
#include "settings/frmSettingGrd_Main.h"
#include "settings/frmSettingSound.h"

namespace player {

namespace {
// Serves as the dialog's object name, which the "#frmBarMusicControl" style selector needs, and as
// the form name every core::Guard call reports.
const QString kObject = QStringLiteral("frmBarMusicControl");
// The ini section that every setting of this bar is read from and written to.
const QString kDisplay = QStringLiteral("display");
// Every resize keeps this width and changes only the height, so re-centring works out the same
// left edge each time.
constexpr int kWidthTwips = 12015;

// A read-only number box that starts at "0". Like every helper here, it takes its geometry in
// twips and converts each value with Twips.
QLabel* ValueLabel(QWidget* parent, int left, int top, int width, int height) {
  auto* label = new QLabel(QStringLiteral("0"), parent);
  label->setGeometry(Twips(left), Twips(top), Twips(width), Twips(height));
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("QLabel { color: white; background: #404040; border: 1px solid #808080; }"));
  return label;
}

// Captions all have the same 210-twip height as the value boxes beside them.
QLabel* Caption(QWidget* parent, const QString& text, int left, int top, int width) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(Twips(left), Twips(top), Twips(width), Twips(210));
  label->setStyleSheet(QStringLiteral("QLabel { color: #202020; background: transparent; }"));
  return label;
}

// Every settings frame has the same top (495 twips) and height (780 twips). Only its left edge and
// width differ.
QFrame* SettingsFrame(QWidget* parent, const QString& caption, int left, int width) {
  auto* frame = new QFrame(parent);
  // The gradient below uses an ID selector on this name. This keeps it on the frame and stops
  // child widgets from inheriting it.
  frame->setObjectName(QStringLiteral("settingsFrame"));
  frame->setGeometry(Twips(left), Twips(495), Twips(width), Twips(780));
  frame->setStyleSheet(QStringLiteral(
      "#settingsFrame { border: 1px solid #808080; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
      "stop:0 #ffffff, stop:1 #404040); }"));
  // The header strip covers the frame's top 210 twips, so the contents start lower than that (at
  // 240 or more).
  auto* header = new QLabel(caption, frame);
  header->setGeometry(0, 0, Twips(width), Twips(210));
  header->setStyleSheet(QStringLiteral("QLabel { color: #008000; font-weight: bold; background: "
                                       "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #c0c0ff, stop:1 #c0c0c0); }"));
  return frame;
}

// A text button of the lower panel, its caption in a face small enough to fit.
QPushButton* TextButton(QWidget* parent, const QString& caption, int left, int width) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(Twips(left), Twips(285), Twips(width), Twips(420));
  // Starts at 10 px and drops one pixel at a time while the caption is wider than the button less
  // 4 px. At 8 px the loop stops whether the text fits or not.
  QFont font = button->font();
  font.setPixelSize(10);
  while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(caption) > button->width() - 4)
    font.setPixelSize(font.pixelSize() - 1);
  button->setFont(font);
  button->setStyleSheet(QStringLiteral(
      "QPushButton { padding: 0px; color: #202020; border: 1px solid #707070; border-radius: 3px; "
      "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafafa, stop:1 #d0d0d0); }"
      "QPushButton:hover { border-color: #3070c0; }"
      "QPushButton:pressed { background: #c0c8d8; }"));
  return button;
}

// The 0..10 range means no value is wider than "10", the width PlaceBesideValue reserves.
QSlider* LevelSlider(QWidget* parent, int left, int top) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(0, 10);
  slider->setGeometry(Twips(left), Twips(top), Twips(1590), Twips(105) + 6);
  slider->setFocusPolicy(Qt::NoFocus);
  return slider;
}

// A level's value shows at the left of its box, the slider lying in the box
// past the widest value ("10") and no further right than designed.
void PlaceBesideValue(QLabel* value, QSlider* slider) {
  // Polishing first applies the style sheet's border, so contentsRect and fontMetrics give the
  // widths the label will really draw with.
  value->ensurePolished();
  value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  const QRect box = value->geometry();
  // Example: box left 100, contents inset 1, "10" 12 px wide gives valueEnd 113. The slider then
  // starts at 116 or at its designed left, whichever is further right.
  const int valueEnd = box.left() + value->contentsRect().left() +
                       value->fontMetrics().horizontalAdvance(QStringLiteral("10"));
  const QRect design = slider->geometry();
  const int left = std::max(design.left(), valueEnd + 3);
  // Keeps the slider's right edge inside the box's border, even when the design placed it further
  // right.
  const int right = std::min(design.right(), box.right() - 1);
  slider->setGeometry(left, design.top(), right - left + 1, design.height());
}
}  // namespace

// Qt::Tool with WindowStaysOnTopHint keeps the bar floating above the player and out of the task
// list. FramelessWindowHint is why mousePressEvent provides the dragging.
frmBarMusicControl::frmBarMusicControl()
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint) {
  setObjectName(kObject);
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#frmBarMusicControl { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                               "stop:0 #303848, stop:1 #080c14); border-top: 1px solid #8090a0; }"));
  // Form_Load resets this height to 470 twips and places the bar. This first size only applies
  // before that.
  resize(Twips(kWidthTwips), Twips(470));
  QFont small(QStringLiteral("Loma"));
  small.setPixelSize(11);
  setFont(small);

  // All buttons of the top row share this top edge.
  const int row = Twips(75);
  cmdOpenfile = PanelButton(this, QStringLiteral("cmdOpenfile"), QStringLiteral("⏏"), Twips(75), row);
  cmdOpenfile->setToolTip(QStringLiteral("เปิดไฟล์"));
  cmdOpenPlaylist = PanelButton(this, QStringLiteral("cmdOpenPlaylist"), QStringLiteral("⇧"), Twips(570), row);
  cmdOpenPlaylist->setToolTip(QStringLiteral("เปิดรายการเพลง"));
  cmdSavePlaylist = PanelButton(this, QStringLiteral("cmdSavePlaylist"), QStringLiteral("⇩"), Twips(915), row);
  cmdSavePlaylist->setToolTip(QStringLiteral("บันทึกรายการเพลง"));
  // The queue count is a label, not a button. The event filter installed below turns a mouse
  // release on it into lblQ_Click.
  lblQ = new QLabel(QueueCountText(0), this);
  lblQ->setObjectName(QStringLiteral("lblQ"));
  lblQ->setGeometry(Twips(1380), Twips(90), Twips(720), Twips(300));
  lblQ->setAlignment(Qt::AlignCenter);
  lblQ->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; background: #404040; "
                                     "border: 1px solid #a0a0a0; }"));
  QFont countFont(QStringLiteral("Loma"));
  countFont.setPixelSize(10);
  countFont.setBold(true);
  lblQ->setFont(countFont);
  lblQ->installEventFilter(this);
  // WA_Hover makes the label send the HoverEnter events that the filter uses to turn its text
  // green.
  lblQ->setAttribute(Qt::WA_Hover);
  cmdHot = PanelButton(this, QStringLiteral("cmdHot"), QStringLiteral("★"), Twips(2265), row);
  ctButton2 = PanelButton(this, QStringLiteral("ctButton2"), QStringLiteral("|◀"), Twips(2730), row);
  const QStringList actions{QStringLiteral("▶"), QStringLiteral("❚❚"), QStringLiteral("■")};
  // Lefts are 3075, 3405 and 3735 twips, one every 330 twips.
  for (int i = 0; i < 3; ++i)
    cmdPlayAction[i] = PanelButton(this, QStringLiteral("cmdPlayAction%1").arg(i), actions[i], Twips(3075 + 330 * i), row);
  ctButton3 = PanelButton(this, QStringLiteral("ctButton3"), QStringLiteral("▶|"), Twips(4065), row);

  // A frame drawn around the title, time and position slider, so they read as one block.
  auto* Shape1 = new QFrame(this);
  Shape1->setGeometry(Twips(4530), Twips(60), Twips(5085), Twips(345));
  Shape1->setStyleSheet(QStringLiteral("QFrame { border: 2px solid #808080; background: transparent; }"));
  lblTitle2 = new QLabel(core::ProgramTitle(), this);
  lblTitle2->setGeometry(Twips(4545), Twips(60), Twips(4020), Twips(210));
  lblTitle2->setAlignment(Qt::AlignCenter);
  lblTitle2->setStyleSheet(QStringLiteral("QLabel { color: #c0c0c0; background: #404040; }"));
  // The banner has exactly the title label's geometry and starts hidden, so the program title
  // shows until some code shows the banner.
  lblTitle = new platform::widgets::ScrollingBanner(this);
  lblTitle->setGeometry(lblTitle2->geometry());
  // The banner covers the program title while it shows.
  lblTitle->setAutoFillBackground(true);
  QPalette bannerColours = lblTitle->palette();
  bannerColours.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
  bannerColours.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0x00));
  lblTitle->setPalette(bannerColours);
  lblTitle->hide();
  lblTime = new QLabel(QStringLiteral("00:00 "), this);
  lblTime->setGeometry(Twips(8565), Twips(60), Twips(1035), Twips(225));
  lblTime->setAlignment(Qt::AlignCenter);
  lblTime->setStyleSheet(QStringLiteral("QLabel { color: #c0c0c0; background: transparent; border: 1px solid #808080; }"));
  sldTime = new platform::widgets::Slider(Qt::Horizontal, this);
  // Positions are percentages of the song length. SetPosition and sldTime_MouseUp both use them
  // that way.
  sldTime->setRange(0, 100);
  sldTime->setGeometry(Twips(4560), Twips(270), Twips(5025), Twips(105) + 2);
  sldTime->setFocusPolicy(Qt::NoFocus);

  const QStringList modes{QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("V"), QStringLiteral("S")};
  // One left edge per mode button, in the same order as modes.
  const int cutLefts[4] = {9720, 10050, 10380, 10725};
  for (int i = 0; i < 4; ++i) {
    cmdCutKa[i] = PanelButton(this, QStringLiteral("cmdCutKa%1").arg(i), modes[i], Twips(cutLefts[i]), row);
    // Checkable so that a mode can show as pressed. SetCutKaPressed, not the click itself, decides
    // which button ends up checked.
    cmdCutKa[i]->setCheckable(true);
  }
  cmdCutKa[0]->setToolTip(QStringLiteral("เสียงอัตโนมัติ (F1)"));
  cmdCutKa[1]->setToolTip(QStringLiteral("เสียงคาราโอเกะ (F2)"));
  cmdCutKa[2]->setToolTip(QStringLiteral("เสียงนักร้องต้นฉบับ (F3)"));
  cmdCutKa[3]->setToolTip(QStringLiteral("เสียงสเตอริโอ (F4)"));
  ctButton4 = PanelButton(this, QStringLiteral("ctButton4"), QStringLiteral("_"), Twips(11235), Twips(105));
  ctButton1 = PanelButton(this, QStringLiteral("ctButton1"), QStringLiteral("⇕"), Twips(11490), Twips(105));
  MExit = PanelButton(this, QStringLiteral("MExit"), QStringLiteral("✕"), Twips(11745), Twips(105));
  // The three window buttons are smaller than the standard panel button.
  for (QToolButton* b : {ctButton4, ctButton1, MExit}) b->resize(Twips(225), Twips(225));

  // Lower panel: play-time settings and the automatic vocal cut.
  QFrame* GradientFrame2 = SettingsFrame(this, QStringLiteral("ตั้งค่าขณะเล่น"), 15, 3000);
  chkCutTitle = new QCheckBox(QStringLiteral("ตัดไตเติลเพลง(F11)"), GradientFrame2);
  chkCutTitle->setGeometry(Twips(45), Twips(240), Twips(1900), Twips(210));
  Caption(GradientFrame2, QStringLiteral(" วินาที :"), 1900, 240, 500);
  lblCuttitle = ValueLabel(GradientFrame2, 2400, 240, 255, 210);
  UpDown1Up = PanelButton(GradientFrame2, QStringLiteral("UpDown1Up"), QStringLiteral("▲"), Twips(2670), Twips(240));
  UpDown1Down = PanelButton(GradientFrame2, QStringLiteral("UpDown1Down"), QStringLiteral("▼"), Twips(2820), Twips(240));
  cmdVoteSond = new QCheckBox(QStringLiteral("แสดงคะแนนร้อง"), GradientFrame2);
  cmdVoteSond->setGeometry(Twips(45), Twips(495), Twips(1900), Twips(210));
  Caption(GradientFrame2, QStringLiteral(" วินาที :"), 1900, 495, 500);
  lblVoteNum = ValueLabel(GradientFrame2, 2400, 495, 255, 210);
  UpDown4Up = PanelButton(GradientFrame2, QStringLiteral("UpDown4Up"), QStringLiteral("▲"), Twips(2670), Twips(495));
  UpDown4Down = PanelButton(GradientFrame2, QStringLiteral("UpDown4Down"), QStringLiteral("▼"), Twips(2820), Twips(495));
  for (QToolButton* b : {UpDown1Up, UpDown1Down, UpDown4Up, UpDown4Down}) b->resize(Twips(150), Twips(210));

  QFrame* GradientFrame4 = SettingsFrame(this, QStringLiteral("ตั้งค่าเวลาตัดเสียงร้องอัตโนมัติ [A]"), 3030, 3105);
  Caption(GradientFrame4, QStringLiteral("ตัดเสียงร้อง :"), 45, 255, 1100);
  lblCutKara = ValueLabel(GradientFrame4, 1155, 255, 1845, 210);
  SldCutKara = LevelSlider(GradientFrame4, 1215, 315);
  Caption(GradientFrame4, QStringLiteral("เปิดเสียงร้อง :"), 45, 510, 1100);
  lblOpenKara = ValueLabel(GradientFrame4, 1155, 510, 1845, 195);
  SldOpenKara = LevelSlider(GradientFrame4, 1215, 555);
  // Must run after both labels and sliders exist, with the frame parents set, so polishing picks
  // up the style sheet.
  PlaceBesideValue(lblCutKara, SldCutKara);
  PlaceBesideValue(lblOpenKara, SldOpenKara);

  QFrame* GradientFrame6 = SettingsFrame(this, QStringLiteral("ตั้งค่าระบบ"), 6150, 3780);
  cdmSettingPic = TextButton(GradientFrame6, QStringLiteral("ภาพสไลด์"), 105, 870);
  isButton2 = TextButton(GradientFrame6, QStringLiteral("พื้นหลังคะแนน"), 1905, 870);
  cmdSetSound = new QPushButton(QStringLiteral("เสียงเชียร์"), GradientFrame6);
  cmdSetSound->setGeometry(Twips(1005), Twips(285), Twips(870), Twips(420));
  cmdSetFormat = new QPushButton(QStringLiteral("รูปแบบ"), GradientFrame6);
  cmdSetFormat->setObjectName(QStringLiteral("cmdSetFormat"));
  cmdSetFormat->setGeometry(Twips(2775), Twips(285), Twips(870), Twips(420));

  QFrame* GradientFrame5 = SettingsFrame(this, QStringLiteral("ตั้งค่าการควบคุมเสียง"), 9975, 2055);
  cmdSetValume = TextButton(GradientFrame5, QStringLiteral("ค่าเสียง..."), 75, 915);
  isButton1 = TextButton(GradientFrame5, QStringLiteral("ขั้นสูง..."), 1065, 915);

  // No child widget can take keyboard focus, so typed keys reach this dialog's own keyPressEvent.
  for (QWidget* w : findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);

  connect(cmdOpenfile, &QToolButton::clicked, this, &frmBarMusicControl::cmdOpenfile_Click);
  connect(cmdOpenPlaylist, &QToolButton::clicked, this, &frmBarMusicControl::cmdOpenPlaylist_Click);
  connect(cmdSavePlaylist, &QToolButton::clicked, this, &frmBarMusicControl::cmdSavePlaylist_Click);
  connect(cmdHot, &QToolButton::clicked, this, &frmBarMusicControl::cmdHot_Click);
  connect(ctButton2, &QToolButton::clicked, this, &frmBarMusicControl::ctButton2_Click);
  connect(ctButton3, &QToolButton::clicked, this, &frmBarMusicControl::ctButton3_Click);
  for (int i = 0; i < 3; ++i)
    connect(cmdPlayAction[i], &QToolButton::clicked, this, [this, i] { cmdPlayAction_Click(i); });
  for (int i = 0; i < 4; ++i) connect(cmdCutKa[i], &QToolButton::clicked, this, [this, i] { cmdCutKa_Click(i); });
  connect(ctButton4, &QToolButton::clicked, this, &frmBarMusicControl::ctButton4_Click);
  connect(ctButton1, &QToolButton::clicked, this, &frmBarMusicControl::ctButton1_Click);
  connect(MExit, &QToolButton::clicked, this, &frmBarMusicControl::MExit_Click);
  connect(chkCutTitle, &QCheckBox::clicked, this, &frmBarMusicControl::chkCutTitle_Click);
  connect(cmdVoteSond, &QCheckBox::clicked, this, &frmBarMusicControl::cmdVoteSond_Click);
  connect(UpDown1Up, &QToolButton::clicked, this, &frmBarMusicControl::UpDown1_UpClick);
  connect(UpDown1Down, &QToolButton::clicked, this, &frmBarMusicControl::UpDown1_DownClick);
  connect(UpDown4Up, &QToolButton::clicked, this, &frmBarMusicControl::UpDown4_UpClick);
  connect(UpDown4Down, &QToolButton::clicked, this, &frmBarMusicControl::UpDown4_DownClick);
  // The cut level has a live update on every value change and a store on release. The open level
  // only updates on release.
  connect(SldCutKara, &QSlider::valueChanged, this, &frmBarMusicControl::SldCutKara_SlideChange);
  connect(SldCutKara, &QSlider::sliderReleased, this, &frmBarMusicControl::SldCutKara_MouseUp);
  connect(SldOpenKara, &QSlider::sliderReleased, this, &frmBarMusicControl::SldOpenKara_MouseUp);
  // The slider's own MouseDown and MouseUp signals bracket a drag. Together they pause the
  // player's timer and then seek.
  connect(sldTime, &platform::widgets::Slider::MouseDown, this, &frmBarMusicControl::sldTime_MouseDown);
  connect(sldTime, &platform::widgets::Slider::MouseUp, this, &frmBarMusicControl::sldTime_MouseUp);
  connect(cmdSetSound, &QPushButton::clicked, this, &frmBarMusicControl::cmdSetSound_Click);
  connect(cdmSettingPic, &QPushButton::clicked, this, &frmBarMusicControl::cdmSettingPic_Click);
  connect(isButton2, &QPushButton::clicked, this, &frmBarMusicControl::isButton2_Click);
  connect(cmdSetValume, &QPushButton::clicked, this, &frmBarMusicControl::cmdSetValume_Click);
  connect(isButton1, &QPushButton::clicked, this, &frmBarMusicControl::isButton1_Click);
  connect(cmdSetFormat, &QPushButton::clicked, this, &frmBarMusicControl::cmdSetFormat_Click);
  // Each end of a scroll pass flips the banner's alternating setting.
  connect(lblTitle, &platform::widgets::ScrollingBanner::EndSequence, this, [this] {
    bannerFlip_ = !bannerFlip_;
    lblTitle->SetAlternate(bannerFlip_ ? 0 : 1);
  });
}

frmBarMusicControl::~frmBarMusicControl() = default;

// Loads the stored settings into the controls and hands the two vocal-cut levels to
// media::VocalCut(). It also writes votesoundnum straight back to the ini file with the value it
// just read.
void frmBarMusicControl::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    platform::window::SetColorKey(this, platform::window::kColorKeyBlue);  // 1
    // Ties the bar to the player window when that window is already loaded. Otherwise the bar
    // stays untied.
    if (auto* main = core::Forms::IfLoaded<frmMain>()) platform::window::SetTransientFor(this, main);
    ShowBarChang = 0;                                                          // 2
    // Also moves the bar to the bottom centre at this height.
    setHeightTwips(470);
    // Val of the stored text must be exactly 1 for the box to be checked. Any other value leaves
    // it unchecked.
    chkCutTitle->setChecked(platform::basic::Val(mConfig::cuttitle()) == 1);  // 3
    cmdVoteSond->setChecked(mConfig::votesound() == 1);
    lblCuttitle->setText(QString::number(mConfig::cuttilenum()));
    lblVoteNum->setText(QString::number(mConfig::votesoundnum()));
    mConfig::write_ini(kDisplay, QStringLiteral("votesoundnum"), lblVoteNum->text());
    lblTitle2->setText(core::ProgramTitle());
    // Load creates the mixer window if it does not exist yet, so it is built here and then kept
    // hidden.
    core::Forms::Load<media::VexoMixer>()->hide();                                   // 4
    // Missing or non-numeric entries give whatever ValInt returns. QSlider::setValue then limits
    // the value to 0..10, but the label shows the raw number.
    const int cut = platform::basic::ValInt(mConfig::read_ini(kDisplay, QStringLiteral("CutKara")));  // 5
    const int open = platform::basic::ValInt(mConfig::read_ini(kDisplay, QStringLiteral("openKara")));
    SldCutKara->setValue(cut);
    lblCutKara->setText(QString::number(cut));
    SldOpenKara->setValue(open);
    lblOpenKara->setText(QString::number(open));
    // VocalCut takes the levels as the labels' text, not as numbers.
    media::VocalCut().lblCutKara = lblCutKara->text();
    media::VocalCut().lblOpenKara = lblOpenKara->text();
    GiveFocusToPlayer();                                                       // 6
  });
}

void frmBarMusicControl::Form_Unload() {}

// Activating the bar resets MenuActive. Leaving it returns the queue label's text to white.
bool frmBarMusicControl::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) MenuActive = 0;
  if (e->type() == QEvent::HoverLeave || e->type() == QEvent::Leave)
    lblQ->setStyleSheet(lblQ->styleSheet().replace(QStringLiteral("color: #00ff00"), QStringLiteral("color: white")));
  return QDialog::event(e);
}

namespace {
// The keys that reach a window's character handler: printable text and Enter.
bool IsCharacterKey(const QKeyEvent& e) {
  if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return true;
  return !e.text().isEmpty() && e.text().at(0).isPrint();
}
}  // namespace

// Escape hides the bar, like ctButton4. Keys that are neither Escape nor character keys are
// dropped, because the base handler is never called.
void frmBarMusicControl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    core::Guard(kObject, QStringLiteral("Form_KeyDown"), [&] { ctButton4_Click(); });
    return;
  }
  if (IsCharacterKey(*e)) {
    // A typed character hands the keys to the player window, this one
    // included. Under X11 the focus follows only when the window manager
    // grants it, so the keys typed right behind it (a code's Enter among them)
    // may still come here: each goes on the same way, in order.
    if (auto* main = core::Forms::IfLoaded<frmMain>()) {
      main->activateWindow();
      if (main->Command1) {
        main->Command1->setFocus();
        // Builds a new event with the same key, text and repeat data and delivers it at once, so
        // the player's Command1 handles it as if typed there.
        QKeyEvent typed(e->type(), e->key(), e->modifiers(), e->text(), e->isAutoRepeat(), e->count());
        QCoreApplication::sendEvent(main->Command1, &typed);
      }
    }
  }
}

// The frameless bar has no title bar, so a left press anywhere not covered by a child starts a
// window-manager drag.
void frmBarMusicControl::mousePressEvent(QMouseEvent* e) {
  // Dragged anywhere on its background.
  core::Guard(kObject, QStringLiteral("Form_MouseDown"), [&] {
    if (e->button() == Qt::LeftButton) platform::window::StartDrag(this);
  });
}

// Closing through QDialog (Escape or the close request) only hides the bar, the same as ctButton4.
// The dialog is never rejected.
void frmBarMusicControl::reject() { ctButton4_Click(); }

bool frmBarMusicControl::eventFilter(QObject* watched, QEvent* e) {
  if (watched == lblQ) {
    // Consumes the release so the label behaves as a button. No press is needed first.
    if (e->type() == QEvent::MouseButtonRelease) {
      lblQ_Click();
      return true;
    }
    if (e->type() == QEvent::HoverEnter)
      lblQ->setStyleSheet(lblQ->styleSheet().replace(QStringLiteral("color: white"), QStringLiteral("color: #00ff00")));
  }
  return QDialog::eventFilter(watched, e);
}

// ---- size and place ----

void frmBarMusicControl::setHeightTwips(int twips) {
  resize(Twips(kWidthTwips), Twips(twips));
  PlaceBottomCentre();
}

void frmBarMusicControl::PlaceBottomCentre() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // Example: a 1920-wide screen and an 800-px bar give x = 560. y puts the bar's bottom edge on
  // the bottom of the screen.
  move(screen.x() + (screen.width() - width()) / 2, screen.y() + screen.height() - height());
}

// The collapsed height here is 420 twips, while Form_Load opens the bar at 470 twips.
void frmBarMusicControl::Collapse() {
  ShowBarChang = 0;
  setHeightTwips(420);
}

void frmBarMusicControl::ctButton1_Click() {
  core::Guard(kObject, QStringLiteral("ctButton1_Click"), [&] {
    // ShowBarChang is -1 when expanded and 0 when collapsed. Any value other than -1 counts as
    // collapsed, so the next click expands.
    if (ShowBarChang == -1) {
      ShowBarChang = 0;
      setHeightTwips(420);
    } else {
      ShowBarChang = -1;
      setHeightTwips(1300);
    }
    GiveFocusToPlayer();
  });
}

void frmBarMusicControl::ctButton4_Click() {
  core::Guard(kObject, QStringLiteral("ctButton4_Click"), [&] {
    // Only hides the bar. HideShow = -1 records that the bar is hidden.
    hide();
    HideShow = -1;
    GiveFocusToPlayer();
  });
}

// ---- keys sent to the player window ----

void frmBarMusicControl::sendKey(int keyCode) {
  // Passes the code with shift state 0. When the player window is not loaded, the key is dropped.
  if (auto* main = core::Forms::IfLoaded<frmMain>()) main->Form_KeyDown(keyCode, 0);
  // The queue and hit panels take the focus themselves.
  if (keyCode != 120 && keyCode != 121) GiveFocusToPlayer();
}

void frmBarMusicControl::cmdCutKa_Click(int Index) {
  core::Guard(kObject, QStringLiteral("cmdCutKa_Click"), [&] {
    // Index 0..3 sends codes 112..115. Then only the clicked button stays checked, whatever its
    // own toggle did.
    sendKey(112 + Index);
    SetCutKaPressed(Index);
  });
}

void frmBarMusicControl::SetCutKaPressed(int Index) {
  // An index outside 0..3 unchecks all four buttons.
  for (int i = 0; i < 4; ++i) cmdCutKa[i]->setChecked(i == Index);
}

void frmBarMusicControl::cmdPlayAction_Click(int Index) {
  // The three play buttons send codes 116, 117 and 118.
  core::Guard(kObject, QStringLiteral("cmdPlayAction_Click"), [&] { sendKey(116 + Index); });
}
void frmBarMusicControl::lblQ_Click() {
  // Code 120 is one of the two codes that leave focus to the panel it opens.
  core::Guard(kObject, QStringLiteral("lblQ_Click"), [&] { sendKey(120); });
}
void frmBarMusicControl::cmdHot_Click() {
  core::Guard(kObject, QStringLiteral("cmdHot_Click"), [&] { sendKey(121); });
}
void frmBarMusicControl::ctButton2_Click() {
  // The previous button sends 36 and the next button sends 35.
  core::Guard(kObject, QStringLiteral("ctButton2_Click"), [&] { sendKey(36); });
}
void frmBarMusicControl::ctButton3_Click() {
  core::Guard(kObject, QStringLiteral("ctButton3_Click"), [&] { sendKey(35); });
}

void frmBarMusicControl::MExit_Click() {
  core::Guard(kObject, QStringLiteral("MExit_Click"), [&] {
    // Asks the player window to unload. When it is not loaded, nothing happens.
    if (auto* main = core::Forms::IfLoaded<frmMain>()) main->unloadFrom();
  });
}

// ---- settings the bar owns ----

void frmBarMusicControl::chkCutTitle_Click() {
  core::Guard(kObject, QStringLiteral("chkCutTitle_Click"), [&] {
    // Stored as the text "1" or "0", the same value Form_Load compares with 1.
    mConfig::write_ini(kDisplay, QStringLiteral("cuttitle"), chkCutTitle->isChecked() ? "1" : "0");
    GiveFocusToPlayer();
  });
}

void frmBarMusicControl::cmdVoteSond_Click() {
  core::Guard(kObject, QStringLiteral("cmdVoteSond_Click"), [&] {
    mConfig::write_ini(kDisplay, QStringLiteral("votesound"), cmdVoteSond->isChecked() ? "1" : "0");
    GiveFocusToPlayer();
  });
}

// Adds delta to the number shown, never going below 0, and stores the result. Example: "0" with -1
// gives max(0, -1) = 0. There is no upper limit.
void frmBarMusicControl::storeLabelNumber(QLabel* label, const QString& key, int delta) {
  const int value = std::max(0, platform::basic::ValInt(label->text()) + delta);
  label->setText(QString::number(value));
  mConfig::write_ini(kDisplay, key, label->text());
  GiveFocusToPlayer();
}

void frmBarMusicControl::UpDown1_UpClick() {
  core::Guard(kObject, QStringLiteral("UpDown1_UpClick"), [&] { storeLabelNumber(lblCuttitle, "cuttilenum", 1); });
}
void frmBarMusicControl::UpDown1_DownClick() {
  core::Guard(kObject, QStringLiteral("UpDown1_DownClick"), [&] { storeLabelNumber(lblCuttitle, "cuttilenum", -1); });
}
void frmBarMusicControl::UpDown4_UpClick() {
  core::Guard(kObject, QStringLiteral("UpDown4_UpClick"), [&] { storeLabelNumber(lblVoteNum, "votesoundnum", 1); });
}
void frmBarMusicControl::UpDown4_DownClick() {
  core::Guard(kObject, QStringLiteral("UpDown4_DownClick"),
              [&] { storeLabelNumber(lblVoteNum, "votesoundnum", -1); });
}

// Runs on every value change, including those from setValue in Form_Load, so VocalCut always sees
// the current level.
void frmBarMusicControl::SldCutKara_SlideChange() {
  core::Guard(kObject, QStringLiteral("SldCutKara_SlideChange"), [&] {
    // The monitor takes a new threshold at its next tick, before it is stored.
    lblCutKara->setText(QString::number(SldCutKara->value()));
    media::VocalCut().lblCutKara = lblCutKara->text();
  });
}

void frmBarMusicControl::SldCutKara_MouseUp() {
  core::Guard(kObject, QStringLiteral("SldCutKara_MouseUp"), [&] {
    lblCutKara->setText(QString::number(SldCutKara->value()));
    media::VocalCut().lblCutKara = lblCutKara->text();
    // ValInt of the number the label just got is the same number, so the ini file gets the slider
    // value.
    mConfig::write_ini(kDisplay, QStringLiteral("CutKara"), QString::number(platform::basic::ValInt(lblCutKara->text())));
    GiveFocusToPlayer();
  });
}

void frmBarMusicControl::SldOpenKara_MouseUp() {
  core::Guard(kObject, QStringLiteral("SldOpenKara_MouseUp"), [&] {
    lblOpenKara->setText(QString::number(SldOpenKara->value()));
    media::VocalCut().lblOpenKara = lblOpenKara->text();
    mConfig::write_ini(kDisplay, QStringLiteral("OpenKara"),
                       QString::number(platform::basic::ValInt(lblOpenKara->text())));
    GiveFocusToPlayer();
  });
}

// ---- position slider ----

void frmBarMusicControl::SetPosition(int percent) {
  sldTime->setValue(percent);
  media::VocalCut().sldTime = sldTime->value();
}

void frmBarMusicControl::sldTime_MouseDown() {
  core::Guard(kObject, QStringLiteral("sldTime_MouseDown"), [&] {
    // The loop neither moves the slider nor changes songs while it is dragged.
    if (auto* main = core::Forms::IfLoaded<frmMain>()) main->Timer1->stop();
  });
}

void frmBarMusicControl::sldTime_MouseUp() {
  core::Guard(kObject, QStringLiteral("sldTime_MouseUp"), [&] {
    media::VocalCut().sldTime = sldTime->value();
    // Example: 25 on a length of 200000 gives 50000.0, rounded to the nearest whole number before
    // seeking.
    const double target = static_cast<double>(sldTime->value()) * modKara::GetMusicLength() / 100.0;
    modKara::SetMusicPos(static_cast<long>(std::llround(target)));
    if (auto* main = core::Forms::IfLoaded<frmMain>()) EnableTimer(main->Timer1);
    // Playback starts after every seek, even if the song was paused.
    modKara::doPlay(1);
    GiveFocusToPlayer();
  });
}

// ---- open a file, cheer sounds ----

void frmBarMusicControl::cmdOpenfile_Click() {
  core::Guard(kObject, QStringLiteral("cmdOpenfile_Click"), [&] {
    const QString file = platform::ui::GetOpenFileName(
        QString(), QStringLiteral("All media file|*.dat;*.3gp;*.avi;*.wmp;*.mp4;*.rm;*.ram;*.mpg;*.mp3;*.wmv;*.wav;*.vob"),
        QString(), this);
    // A cancelled or blank choice ends here, before the title or the queue is touched.
    if (file.trimmed().isEmpty()) return;
    const QString name = platform::FileSystem::GetFileName(file);
    // The title goes to the player's bar when the player is loaded. Otherwise it is kept in
    // g_strTitle.
    if (auto* main = core::Forms::IfLoaded<frmMain>())
      main->InfoToBar(name);
    else
      g_strTitle = name;
    frmPlayList* queue = core::Forms::Load<frmPlayList>();
    // The new row is numbered one past the current count, then the count label is refreshed.
    queue->appendEntry(QueueEntry::OpenedFile(queue->ListCount() + 1, file));
    queue->getCountMusicList();
    GiveFocusToPlayer();
  });
}

void frmBarMusicControl::cmdSetSound_Click() {
  core::Guard(kObject, QStringLiteral("cmdSetSound_Click"), [&] {
    auto* dialog = new settings::frmSettingSound(this);
    // Each dialog here deletes itself once closed, so a new one is built on every click.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the dialog rebuilds the player window's cheer list, whatever
    // was chosen (each choice is stored the moment it is made).
    core::ShowModal(dialog, this, [] {
      core::Guard(kObject, QStringLiteral("cmdSetSound_Click"), [] {
        if (auto* main = core::Forms::IfLoaded<frmMain>()) main->RefreshFileFX();
      });
      GiveFocusToPlayer();
    });
  });
}

// ---- playlist files ----

void frmBarMusicControl::cmdOpenPlaylist_Click() {
  core::Guard(kObject, QStringLiteral("cmdOpenPlaylist_Click"), [&] {
    // The queue window is loaded if needed and runs the file dialog itself, with this bar as
    // parent.
    core::Forms::Load<frmPlayList>()->cmdOpenPlaylist_Click(this);
    GiveFocusToPlayer();
  });
}

void frmBarMusicControl::cmdSavePlaylist_Click() {
  core::Guard(kObject, QStringLiteral("cmdSavePlaylist_Click"), [&] {
    // Saving is also left to the queue window, which owns the rows being written.
    core::Forms::Load<frmPlayList>()->cmdSavePlaylist_Click(this);
    GiveFocusToPlayer();
  });
}

// ---- picture dialogs and the desktop's sound tools ----

void frmBarMusicControl::cdmSettingPic_Click() {
  core::Guard(kObject, QStringLiteral("cdmSettingPic_Click"), [&] {
    auto* dialog = new settings::frmSettingPic(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Closed, whatever was chosen: the slideshow follows the stored folder
    // (the Picture folder when none is stored).
    core::ShowModal(dialog, this, [] {
      core::Guard(kObject, QStringLiteral("cdmSettingPic_Click"), [] {
        if (auto* main = core::Forms::IfLoaded<frmMain>()) main->RefreshFile1();
      });
      GiveFocusToPlayer();
    });
  });
}

void frmBarMusicControl::isButton2_Click() {
  core::Guard(kObject, QStringLiteral("isButton2_Click"), [&] {
    // This dialog has no parent and no close action, and does not hand focus back to the player.
    auto* dialog = new settings::frmSetPicVote(nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    core::ShowModal(dialog, nullptr);
  });
}

void frmBarMusicControl::cmdSetValume_Click() {
  // Opening the desktop's volume mixer is left entirely to the shell helper.
  core::Guard(kObject, QStringLiteral("cmdSetValume_Click"), [&] { platform::shell::OpenVolumeMixer(); });
}

void frmBarMusicControl::isButton1_Click() {
  core::Guard(kObject, QStringLiteral("isButton1_Click"), [&] {
    // When no candidate starts, raises FileNotFound listing each command line tried, its words
    // joined by spaces and the lines by ", ".
    if (platform::shell::OpenSoundSettings()) return;
    QStringList tried;
    for (const QStringList& candidate : platform::shell::SoundSettingsCandidates()) tried << candidate.join(u' ');
    platform::Raise(platform::err::FileNotFound,
                    QStringLiteral("No sound settings program could be started (tried: %1)").arg(tried.join(", ")));
  });
}

void frmBarMusicControl::cmdSetFormat_Click() {
  core::Guard(kObject, QStringLiteral("cmdSetFormat_Click"), [&] {
    // When the dialog closes, the grid style is applied again to each of the three windows that is
    // already loaded.
    auto* dialog = new settings::frmSettingGrd_Main(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    core::ShowModal(dialog, this, [] {
      core::Guard(kObject, QStringLiteral("cmdSetFormat_Click"), [] {
        // Windows not loaded yet take the look when they load.
        if (auto* queue = core::Forms::IfLoaded<frmPlayList>()) core::LoadDataGrdEffectList(*queue->grdplaylist);
        if (auto* hits = core::Forms::IfLoaded<frmPlayListHit>()) core::LoadDataGrdEffectList(*hits->grdplaylist);
        if (auto* overlay = core::Forms::IfLoaded<frmFindMusicTV>()) core::LoadDataGrdEffectFind(overlay);
      });
      GiveFocusToPlayer();
    });
  });
}

}  // namespace player
