/*
 * Builds the upgrade window from positions in twips, then wires its buttons to its handlers and
 * the UpgradeRun's signals to the status label and the source box. Both Browse buttons go through
 * chooseFile, which fills a read-only path box from an Open dialog. The start button hands the
 * text of both boxes to run_, and the close button ends the application. Form_Load runs last in
 * the constructor, once every widget exists, to set the caption, the default target and the
 * window's position.
 */
#include "upgrade/Form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "platform/app/ProgramFolder.h"
#include "platform/ui/Ui.h"
#include "upgrade/Texts.h"
#include "upgrade/UpgradeRun.h"

namespace upgrade {
namespace {

// Places are given in twips: 15 twips make one pixel at 96 dpi.
QRect Twips(int left, int top, int width, int height) {
  // Integer division truncates: 6870 twips give 458 pixels and 435 give 29.
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont ThaiFont(double points, bool bold = false) {
  QFont font(QStringLiteral("Loma"));
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

void Paint(QWidget* widget, const QColor& background, const QColor& foreground = QColor()) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Button, background);
  palette.setColor(QPalette::Base, background);
  if (foreground.isValid()) {
    palette.setColor(QPalette::WindowText, foreground);
    palette.setColor(QPalette::ButtonText, foreground);
  }
  widget->setPalette(palette);
  // Auto-fill is what makes a label draw its background colour. An invalid foreground leaves the
  // text colours unchanged.
  widget->setAutoFillBackground(true);
}

QLabel* Banner(QWidget* parent, const QRect& place, double points) {
  auto* label = new QLabel(parent);
  label->setGeometry(place);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setFont(ThaiFont(points));
  // Grey background with yellow text, shared by the heading and the status line.
  Paint(label, QColor(128, 128, 128), QColor(255, 255, 0));
  return label;
}

QPushButton* Button(QWidget* parent, const QString& caption, const QRect& place, const QColor& colour) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(place);
  button->setFont(ThaiFont(8.25));
  Paint(button, colour);
  return button;
}

QLineEdit* PathBox(QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setGeometry(Twips(150, 285, 5835, 375));
  box->setReadOnly(true);
  box->setFont(ThaiFont(8.25));
  QPalette palette = box->palette();
  // The base takes the button colour so the read-only box looks fixed, since only the dialog fills
  // it.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  box->setPalette(palette);
  return box;
}

}  // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      run_(new UpgradeRun(this, this)) {
  setObjectName(QStringLiteral("Form1"));
  // 7035 by 3720 twips makes 469 by 248 pixels.
  setFixedSize(7035 / 15, 3720 / 15);
  setFont(ThaiFont(8.25));

  Label1 = Banner(this, Twips(75, 90, 6870, 435), 12);
  Label1->setText(text::Heading);

  const QColor green(192, 255, 192);
  Frame1 = new QGroupBox(text::SourceFrame, this);
  Frame1->setGeometry(Twips(75, 720, 6870, 840));
  Frame1->setFont(ThaiFont(8.25, true));
  txtFileCur = PathBox(Frame1);
  Command1 = Button(Frame1, text::Browse, Twips(6030, 285, 690, 375), green);

  Frame2 = new QGroupBox(text::TargetFrame, this);
  Frame2->setGeometry(Twips(75, 1710, 6870, 840));
  Frame2->setFont(ThaiFont(8.25, true));
  TxtFileDis = PathBox(Frame2);
  Command2 = Button(Frame2, text::Browse, Twips(6030, 285, 690, 375), green);

  lblT = Banner(this, Twips(75, 2550, 6870, 435), 9.75);
  lblT->setText(text::ContactLine);

  cmdT = Button(this, text::Start, Twips(3450, 3045, 1695, 555), green);
  cmdCancel = Button(this, text::Close, Twips(5250, 3060, 1695, 555), QColor(255, 192, 255));

  connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
  connect(cmdT, &QPushButton::clicked, this, &Form1::cmdT_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Form1::cmdCancel_Click);
  // Each status message of the run replaces the text of lblT, which starts as the contact line.
  connect(run_, &UpgradeRun::statusChanged, lblT, &QLabel::setText);
  // The lambda is bound to txtFileCur's lifetime, so the connection ends when that box is
  // destroyed.
  connect(run_, &UpgradeRun::sourceFocusRequested, txtFileCur, [this] { txtFileCur->setFocus(); });

  Form_Load();
}

Form1::~Form1() = default;

void Form1::Form_Load() {
  setWindowTitle(text::WindowCaption);
  // The default target is karaoke.mdb in the program folder, whether or not that file exists yet.
  TxtFileDis->setText(QDir(platform::ProgramFolder()).filePath(QStringLiteral("karaoke.mdb")));
  // With no primary screen the window stays where it was placed.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void Form1::Command1_Click() { chooseFile(txtFileCur, text::ChooseSourceTitle); }

void Form1::Command2_Click() { chooseFile(TxtFileDis, text::ChooseTargetTitle); }

void Form1::chooseFile(QLineEdit* box, const QString& title) {
  // Start where the box points, else in the program folder.
  QString folder = QFileInfo(box->text().trimmed()).absolutePath();
  // For example, a box holding /music/karaoke.mdb opens the dialog in /music when that folder
  // exists, otherwise in the program folder.
  if (box->text().trimmed().isEmpty() || !QFileInfo(folder).isDir()) folder = platform::ProgramFolder();
  const QString chosen = platform::ui::GetOpenFileName(title, text::DatabaseFilter, folder, this);
  if (!chosen.isEmpty()) box->setText(chosen);  // a cancelled dialog changes nothing
}

void Form1::cmdT_Click() {
  // The run does not return to the event loop; keep a second press out anyway.
  cmdT->setEnabled(false);
  run_->cmdT_Click(txtFileCur->text(), TxtFileDis->text());
  // cmdT is enabled again whatever the run's outcome.
  cmdT->setEnabled(true);
}

void Form1::cmdCancel_Click() {
  // close() hides the window, and deletes it later when WA_DeleteOnClose is set. exit(0) then
  // makes the event loop return 0.
  close();
  QCoreApplication::exit(0);
}

}  // namespace upgrade
