/*
 * Builds the loading window: a fixed 400 x 150 top-level window whose title bar has no system
 * buttons, because CustomizeWindowHint is given with only WindowTitleHint. It holds a heading, a
 * progress bar at 0 with no text, the notice line and two corner labels, all 15 pixels in from the
 * sides, and is centred on the primary screen. Form_Load gives the label and the window title the
 * same heading.
 */
#include "core/frmLoadData.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "core/Flavour.h"

namespace core {
namespace {
constexpr int kWidth = 400;
constexpr int kHeight = 150;
}  // namespace

frmLoadData::frmLoadData(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFixedSize(kWidth, kHeight);
  setFont(QFont(QStringLiteral("Loma"), 10));
  Label3 = new QLabel(this);
  Label3->setGeometry(15, 10, kWidth - 30, 24);
  Label3->setAlignment(Qt::AlignCenter);
  XPProgressBar = new QProgressBar(this);
  XPProgressBar->setGeometry(15, 44, kWidth - 30, 20);
  XPProgressBar->setTextVisible(false);
  XPProgressBar->setValue(0);
  lblNotice = new QLabel(QStringLiteral("ระบบกำลังโหลดรายการเพลง  กรุณารอสักครู่..."), this);
  lblNotice->setGeometry(15, 74, kWidth - 30, 24);
  lblNotice->setAlignment(Qt::AlignCenter);
  Label1 = new QLabel(QStringLiteral("0"), this);
  Label1->setGeometry(15, 108, 80, 22);
  Label2 = new QLabel(QStringLiteral("%"), this);
  Label2->setGeometry(kWidth - 95, 108, 80, 22);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
  Form_Load();
}

void frmLoadData::Form_Load() {
  Label3->setText(QStringLiteral("Sorvane Tunora Player 1.011"));
  // The title is copied from the label, so the two always show one string.
  setWindowTitle(Label3->text());
}

}  // namespace core
