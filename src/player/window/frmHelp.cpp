/*
 * Builds the key-help window in code: a text browser, a framed check box and a close button. On
 * Form_Load it centres the window on the primary screen, keeps it on top, paints it blue and fills
 * the browser from key.txt in the program folder. The close button unloads the window through the
 * forms registry.
 */
#include "player/window/frmHelp.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "core/ErrorGuard.h"
#include "platform/app/ProgramFolder.h"
#include "platform/profile/Profile.h"
#include "core/Forms.h"
#include "player/window/modDeclare.h"

namespace player {

frmHelp::frmHelp() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmHelp"));
  setFont(QFont(QStringLiteral("Loma"), 11));
  resize(560, 420);
  auto* layout = new QVBoxLayout(this);
  txtHelp = new QTextBrowser(this);
  layout->addWidget(txtHelp);
  auto* frame = new QGroupBox(this);
  auto* frameLayout = new QVBoxLayout(frame);
  chkNoShow = new QCheckBox(QStringLiteral("ไม่ต้องแสดงหน้าต่างนี้อีก"), frame);
  frameLayout->addWidget(chkNoShow);
  layout->addWidget(frame);
  cmdOk = new QPushButton(QStringLiteral("ปิดหน้าต่าง"), this);
  layout->addWidget(cmdOk, 0, Qt::AlignRight);
  connect(cmdOk, &QPushButton::clicked, this, &frmHelp::cmdOk_Click);
}

frmHelp::~frmHelp() = default;

void frmHelp::Form_Load() {
  core::Guard("frmHelp", "Form_Load", [&] {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // This uses the size set in the constructor. On a 1920×1080 screen at the origin, the centre
    // (959, 539) minus (280, 210) puts the top-left corner at (679, 329).
    move(screen.center() - QPoint(width() / 2, height() / 2));
    modDeclare::FormOnTop(this, -1);
    setStyleSheet(QStringLiteral("#frmHelp { background: #0000ff; } QTextBrowser { background: #0000ff; color: white; }"));
    helpFile_ = platform::ProgramFolder() + QStringLiteral("/key.txt");
    // If key.txt is missing or cannot be opened, the browser stays empty and no error is raised.
    QFile file(helpFile_);
    // key.txt is a settings-style text file in code page 874.
    if (file.open(QIODevice::ReadOnly)) txtHelp->setPlainText(platform::cp874::Decode(file.readAll()));
  });
}

void frmHelp::cmdOk_Click() { core::Forms::Unload<frmHelp>(); }

}  // namespace player
