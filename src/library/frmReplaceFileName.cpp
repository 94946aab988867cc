/*
 * Shows a fixed-size, non-modal progress window for a renaming run, driven through the
 * RenameProgress calls in order: Begin, then Step for each file, then Finish. Begin sets the bar's
 * range and centres the window on the primary screen. Step moves the bar and rewrites the status
 * line. The window refuses to close, and ignores Escape, until Finish sets the flag that
 * closeEvent checks.
 */
#include "library/frmReplaceFileName.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace library {

frmReplaceFileName::frmReplaceFileName(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmReplaceFileName"));
  setWindowTitle(QString());
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("กำลังเปลี่ยนชื่อไฟล์เพลง ตามข้อมูลรายการเพลง"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont font = Label1->font();
  font.setPointSize(12);
  Label1->setFont(font);
  pgb = new QProgressBar(this);
  pgb->setObjectName(QStringLiteral("pgb"));
  // A placeholder range until Begin sets the real total.
  pgb->setRange(0, 1);
  pgb->setValue(0);
  lblShow = new QLabel(QStringLiteral("..."), this);
  lblShow->setObjectName(QStringLiteral("lblShow"));
  lblShow->setAlignment(Qt::AlignCenter);
  layout->addWidget(Label1);
  layout->addWidget(pgb);
  layout->addWidget(lblShow);
  setFixedSize(sizeHint().expandedTo(QSize(420, 110)));
}

void frmReplaceFileName::Begin(int total) {
  // qMax keeps a run of zero files at 0..1, because a 0..0 range would turn the bar into a busy
  // indicator.
  pgb->setRange(0, qMax(1, total));
  pgb->setValue(0);
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
}

void frmReplaceFileName::Step(int processed, int renamed, int total) {
  // The text counts the files actually renamed, while the bar below advances on every processed
  // file, including skipped ones.
  lblShow->setText(QStringLiteral("สถานะ : กำลังเปลี่ยนชื่อไฟล์เพลง จำนวน %1 / %2").arg(renamed).arg(total));
  pgb->setValue(processed);
}

void frmReplaceFileName::Finish() {
  // The flag must be set before close(), or closeEvent ignores the request and the window stays.
  finished_ = true;
  close();
}

void frmReplaceFileName::closeEvent(QCloseEvent* event) {
  if (finished_)
    event->accept();
  else
    event->ignore();
}

void frmReplaceFileName::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) return;  // no way out but the end of the run
  QDialog::keyPressEvent(event);
}

}  // namespace library
