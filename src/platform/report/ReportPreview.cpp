/*
 * Shows a report one page at a time in a dialog. The constructor lays the report out on an A4
 * page, turned to landscape when the report's layout asks for it, and builds a toolbar above a
 * scroll area that holds the page view. Every way of turning pages (buttons, spin box, keys) goes
 * through ShowPage, which bounds the page number and keeps the controls in step. Zooming goes
 * through SetZoom. Printing and saving as PDF are handed to the report itself, and any BasicError
 * they raise is shown in a message box.
 */
#include "platform/report/ReportPreview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/basic/BasicError.h"
#include "platform/report/ReportPageView.h"
#include "platform/report/ReportPages.h"
#include "platform/ui/Ui.h"

namespace platform::report {

namespace {

// Each button is a child of the dialog and is added to the bar in the order of the calls. It gets
// its object name so it can be found by that name.
QToolButton* Button(QWidget* parent, QBoxLayout* bar, const char* name, const QString& caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  bar->addWidget(button);
  return button;
}

}  // namespace

ReportPreview::ReportPreview(const Report& report, QWidget* owner) : QDialog(owner), report_(report) {
  // ReportPages::Margins is given in millimetres. The page layout turns the sheet and the margins
  // into points, which is what the ReportPages constructor expects.
  const QPageLayout page(QPageSize(QPageSize::A4),
                         report_.Layout().landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                         ReportPages::Margins(), QPageLayout::Millimeter);
  // The pages have to exist before PageCount is first called below, because PageCount reads
  // through pages_.
  pages_ = std::make_unique<ReportPages>(report_, page.fullRectPoints().size(), page.marginsPoints());

  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  layout->addLayout(bar);
  cmdFirst = Button(this, bar, "cmdFirst", QStringLiteral("|<"));
  cmdPrevious = Button(this, bar, "cmdPrevious", QStringLiteral("<"));
  txtPage = new QSpinBox(this);
  txtPage->setObjectName(QStringLiteral("txtPage"));
  // The spin box counts pages from 1, while page_ counts from 0.
  txtPage->setRange(1, PageCount());
  bar->addWidget(txtPage);
  lblPages = new QLabel(QStringLiteral("/ %1").arg(PageCount()), this);
  bar->addWidget(lblPages);
  cmdNext = Button(this, bar, "cmdNext", QStringLiteral(">"));
  cmdLast = Button(this, bar, "cmdLast", QStringLiteral(">|"));
  cmdZoomOut = Button(this, bar, "cmdZoomOut", QStringLiteral("-"));
  cmdZoomIn = Button(this, bar, "cmdZoomIn", QStringLiteral("+"));
  cmdPrint = Button(this, bar, "cmdPrint", QStringLiteral("พิมพ์"));
  cmdSavePdf = Button(this, bar, "cmdSavePdf", QStringLiteral("บันทึกเป็น PDF"));
  bar->addStretch();

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignHCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new ReportPageView(*pages_, scroll_);
  scroll_->setWidget(view_);
  layout->addWidget(scroll_, 1);

  connect(cmdFirst, &QToolButton::clicked, this, [this] { ShowPage(0); });
  // Stepping past either end is harmless here, because ShowPage bounds the number.
  connect(cmdPrevious, &QToolButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(cmdNext, &QToolButton::clicked, this, [this] { ShowPage(page_ + 1); });
  connect(cmdLast, &QToolButton::clicked, this, [this] { ShowPage(PageCount() - 1); });
  // Turns the spin box's 1-based value into a 0-based page.
  connect(txtPage, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) { ShowPage(value - 1); });
  // Each click scales the zoom by 1.25, for example 1.5 to 1.875 on zoom in, or 1.5 to 1.2 on zoom
  // out. SetZoom bounds the result.
  connect(cmdZoomOut, &QToolButton::clicked, this, [this] { SetZoom(zoom_ / 1.25); });
  connect(cmdZoomIn, &QToolButton::clicked, this, [this] { SetZoom(zoom_ * 1.25); });
  connect(cmdPrint, &QToolButton::clicked, this, &ReportPreview::Print);
  connect(cmdSavePdf, &QToolButton::clicked, this, &ReportPreview::SavePdf);
  // Draws the first page and sets the starting enabled state of the buttons.
  ShowPage(0);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::PageCount() const { return pages_->PageCount(); }

int ReportPreview::PagesDrawn() const { return view_->Drawn(); }

void ReportPreview::ShowPage(int page) {
  // For example, asking for page 3 of a three-page report (0-based 2 is the last) gives 2. With no
  // pages the bound gives 0.
  page_ = qBound(0, page, PageCount() - 1);
  // Blocks valueChanged while the spin box is set, so that it does not call ShowPage a second
  // time.
  const QSignalBlocker quiet(txtPage);
  txtPage->setValue(page_ + 1);
  cmdFirst->setEnabled(page_ > 0);
  cmdPrevious->setEnabled(page_ > 0);
  cmdNext->setEnabled(page_ < PageCount() - 1);
  cmdLast->setEnabled(page_ < PageCount() - 1);
  view_->Show(page_, zoom_);
  // Every newly shown page starts scrolled to its top left corner.
  scroll_->ensureVisible(0, 0);
}

void ReportPreview::SetZoom(qreal zoom) {
  // For example, zooming in from 6.0 would give 7.5, which is held at 6. The current page is
  // redrawn at the new zoom.
  zoom_ = qBound(0.25, zoom, 6.0);
  view_->Show(page_, zoom_);
}

void ReportPreview::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_PageDown) return ShowPage(page_ + 1);
  if (event->key() == Qt::Key_PageUp) return ShowPage(page_ - 1);
  // Home and End jump to the ends only with Ctrl held. Every other key goes on to QDialog.
  if (event->key() == Qt::Key_Home && event->modifiers() & Qt::ControlModifier) return ShowPage(0);
  if (event->key() == Qt::Key_End && event->modifiers() & Qt::ControlModifier) return ShowPage(PageCount() - 1);
  QDialog::keyPressEvent(event);
}

void ReportPreview::Print() {
  // With no printer set up, an information box is shown instead of the print dialog, and nothing
  // is printed.
  if (ui::Printers().isEmpty()) {
    ui::MsgBox(QStringLiteral("ยังไม่ได้ตั้งเครื่องพิมพ์ไว้ในเครื่องนี้ จึงพิมพ์รายงานไม่ได้\n"
                              "กด \"บันทึกเป็น PDF\" เพื่อบันทึกรายงานเป็นไฟล์ PDF"),
               ui::vbInformation, windowTitle(), this);
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  // The document name is the report's title with its formulas filled in.
  printer.setDocName(report_.Fill(report_.Layout().title));
  // Cancelling the print dialog ends here without printing.
  if (!ui::PrintDialog(printer, PageCount(), QStringLiteral("พิมพ์รายงาน"), this)) return;
  try {
    report_.Print(printer);
    // A printer left in its error state is raised as a BasicError, so that the catch below reports
    // it the same way as the report's own errors.
    if (printer.printerState() == QPrinter::Error) Raise(482, QStringLiteral("Printer error"));
  } catch (const BasicError& e) {
    ui::MsgBox(QStringLiteral("พิมพ์ไม่ได้: ") + e.text(), ui::vbCritical, windowTitle(), this);
  }
}

void ReportPreview::SavePdf() {
  const QString path = ui::GetSaveFileName(QStringLiteral("บันทึกรายงานเป็น PDF"), QStringLiteral("PDF|*.pdf"), {}, this);
  // An empty path means the save dialog was cancelled.
  if (path.isEmpty()) return;
  try {
    report_.WritePdf(path);
  } catch (const BasicError& e) {
    ui::MsgBox(QStringLiteral("บันทึก ") + path + QStringLiteral(" ไม่ได้: ") + e.text(), ui::vbCritical, windowTitle(),
               this);
  }
}

}  // namespace platform::report
