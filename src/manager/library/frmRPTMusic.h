#pragma once
// The report dialog: one of the four library reports (g_Choie, set by the
// reports panel before showing), narrowed by record label, genre and album,
// under a heading the user types; shown in a maximised preview (from which
// it can be printed or saved as PDF) or sent to the default printer. The
// records and templates are LibraryReport's.
#include <QDialog>
#include <QPointer>

#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"

namespace core {
class BusyLoop;
}

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace manager {

class frmRPTMusic : public QDialog {
  Q_OBJECT

 public:
  explicit frmRPTMusic(QWidget* owner = nullptr);
  ~frmRPTMusic() override;
  static frmRPTMusic* IfLoaded();

  // The report kind, 1 to 4: set by the reports panel before the dialog
  // is loaded and shown; kept while the program runs.
  static inline int g_Choie = 1;

  void Form_Load();
  void cboGroupSong_Click();
  void cboTypeSong_Click();
  void autoCbo(QComboBox* combo, int keyCode, int shift);
  void cmdOK_Click();
  void isButton1_Click();
  void cmdCancle_Click();
  void GetDataGroupSong(QComboBox* combo);
  void GetDataTypeSong(QComboBox* combo, const QString& label);
  void GetDataNameAlbum(QComboBox* combo, const QString& label, const QString& genre);

  // The report as the dialog stands: its kind, filters and heading. Raises
  // when the template or the database fails.
  platform::report::Report CurrentReport() const;
  // The preview window the last "แสดงผล" opened, while it is open.
  platform::report::ReportPreview* Preview() const { return preview_; }
  QString WindowTitle() const { return windowTitle_; }

  QGroupBox* GradientFrame3 = nullptr;
  QComboBox* cboGroupSong = nullptr;
  QComboBox* cboTypeSong = nullptr;
  QComboBox* txtNameAlbum = nullptr;
  QLineEdit* txtTitle = nullptr;
  QPushButton* cmdOk = nullptr;
  QPushButton* isButton1 = nullptr;
  QPushButton* cmdCancle = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Destination { Window, Printer };
  void GenReport(Destination destination);
  void Fill(QComboBox* combo, const QStringList& entries);

  // Holds a close while a list fills.
  core::BusyLoop* busy_ = nullptr;
  QString windowTitle_;
  QPointer<platform::report::ReportPreview> preview_;
};

}  // namespace manager
