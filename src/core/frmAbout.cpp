/*
 * Builds the about window: a fixed 420 x 320 frameless top-level widget centred on the primary
 * screen, whose one label fills it less a 12-pixel margin and shows AboutText as separate lines.
 * The window filters the label's mouse events. A press and release with no left-button move in
 * between closes the window, while the first such move hands it to MoveForm. The face is the
 * program folder's title.jpg under a translucent dark wash, or a blue gradient when that picture
 * did not load, inside a navy border.
 */
#include "core/frmAbout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "core/Flavour.h"
#include "core/WindowHelpers.h"
#include "core/mConfig.h"
#include "platform/app/ProgramFolder.h"

namespace core {
namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 320;
}  // namespace

QString frmAbout::AboutText() {
  const QString cr = QStringLiteral("\r");
  const QString dashes = QStringLiteral("------------------------------------------");
  // Two carriage returns after the title leave one empty line, and the two dash rows frame the
  // verse at the end.
  return QStringLiteral("ขอขอบคุณที่เลือกใช้ ") + ProgramTitle() + cr + cr +
         QStringLiteral("ติดต่อ : ฝ่ายบริการลูกค้า Sorvane Tunora") + cr +
         QStringLiteral("โทรศัพท์ : ดูได้ที่เว็บไซต์ของผู้จำหน่าย") + cr +
         QStringLiteral("อีเมล์ : ") + mConfig::SupportAddress() + cr + dashes + cr +
         QStringLiteral("ร้องเพลงใดให้ใจเบิกบาน") + cr + QStringLiteral("เสียงประสานเพื่อนพ้องร้องรับขาน") + cr +
         QStringLiteral("ดนตรีกล่อมเกลาคืนวันสำราญ") + cr + QStringLiteral("ทุกบทเพลงคือความทรงจำงาม") + cr + dashes;
}

frmAbout::frmAbout(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setFixedSize(kWidth, kHeight);
  lblShow = new QLabel(this);
  lblShow->setGeometry(12, 12, kWidth - 24, kHeight - 24);
  lblShow->setAlignment(Qt::AlignCenter);
  lblShow->setWordWrap(true);
  lblShow->setFont(QFont(QStringLiteral("Loma"), 12));
  lblShow->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  lblShow->setCursor(Qt::PointingHandCursor);
  lblShow->installEventFilter(this);
  // With no primary screen the window keeps the position Qt gives it.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
  Form_Load();
}

void frmAbout::Form_Load() {
  QString text = AboutText();
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lblShow->setText(text);
  // A missing or unreadable title.jpg leaves background_ null, and paintEvent then draws the
  // gradient instead.
  background_.load(platform::ProgramFolder() + QStringLiteral("/title.jpg"));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
  // Returning true for the label's press, release and move keeps them from the label; every other
  // object and event type goes on to QWidget.
  if (watched == lblShow) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragged_ = false;
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      if (!dragged_) close();
      dragged_ = false;
      return true;
    }
    if (event->type() == QEvent::MouseMove) {
      const auto* move = static_cast<QMouseEvent*>(event);
      // Only the first move of a drag calls MoveForm; dragged_ then stays set until the release,
      // so that release does not close the window.
      if ((move->buttons() & Qt::LeftButton) && !dragged_) {
        dragged_ = true;
        MoveForm(this);
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void frmAbout::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!background_.isNull()) {
    painter.drawPixmap(rect(), background_);
    painter.fillRect(rect(), QColor(0, 0, 40, 150));  // keeps the white text readable
  } else {
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor(20, 30, 90));
    gradient.setColorAt(1, QColor(5, 5, 30));
    painter.fillRect(rect(), gradient);
  }
  painter.setPen(QPen(QColor(0, 0, 128), 4));
  // Inset by 2 because the 4-pixel pen is centred on the path, which keeps the whole border inside
  // the widget.
  painter.drawRect(rect().adjusted(2, 2, -2, -2));
}

}  // namespace core
