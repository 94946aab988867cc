#pragma once
// The report's preview window: one page at a time, drawn when it is shown
// (a long report shows its first page as soon as its rows are measured),
// with buttons to turn the pages, zoom, print through the print dialog and
// save the report as a PDF file.
#include <QDialog>
#include <memory>

#include "platform/report/Report.h"

class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace platform::report {

class ReportPages;
class ReportPageView;

class ReportPreview : public QDialog {
  Q_OBJECT

 public:
  explicit ReportPreview(const Report& report, QWidget* owner = nullptr);
  ~ReportPreview() override;

  int PageCount() const;
  int CurrentPage() const { return page_; }  // 0 is the first
  void ShowPage(int page);
  qreal Zoom() const { return zoom_; }
  void SetZoom(qreal zoom);
  // How many times a page has been drawn since the window opened.
  int PagesDrawn() const;

  QToolButton* cmdFirst = nullptr;
  QToolButton* cmdPrevious = nullptr;
  QSpinBox* txtPage = nullptr;
  QLabel* lblPages = nullptr;
  QToolButton* cmdNext = nullptr;
  QToolButton* cmdLast = nullptr;
  QToolButton* cmdZoomOut = nullptr;
  QToolButton* cmdZoomIn = nullptr;
  QToolButton* cmdPrint = nullptr;
  QToolButton* cmdSavePdf = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Print();
  void SavePdf();

  Report report_;
  std::unique_ptr<ReportPages> pages_;
  ReportPageView* view_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  int page_ = 0;
  qreal zoom_ = 1.5;
};

}  // namespace platform::report
