/*
 * Builds the report dialog and fills its three editable lists in a cascade: choosing a record
 * label refills the genres and the albums, and choosing a genre refills the albums; each list
 * comes from LibraryReport through Fill. Key releases in the lists' edit boxes reach eventFilter,
 * which passes the key to autoCbo. The show and print buttons both go through GenReport, which
 * builds CurrentReport from g_Choie, the three list texts and the typed heading. Show replaces any
 * open preview, and a BasicError from either path becomes a message built by ReportFailure.
 */
#include "manager/library/frmRPTMusic.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/BusyLoop.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/WindowHelpers.h"
#include "manager/library/DialogParts.h"
#include "manager/library/LibraryReport.h"
#include "platform/basic/BasicError.h"
#include "platform/ui/Ui.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

namespace manager {
namespace {

const QString kObject = QStringLiteral("frmRPTMusic");
// The error number that ReportFailure answers with the printer message.
constexpr long kPrinterError = 482;

// What the user is told when a report cannot be made.
QString ReportFailure(const platform::BasicError& e, int kind) {
  // Each message that names the report's template uses the template file for this report kind.
  const QString file = LibraryReport::TemplateFile(kind);
  // Checked in this order: template missing, template unreadable, printer, then any other error
  // with its own text.
  if (e.number() == platform::err::FileNotFound)
    return QStringLiteral("ไม่พบแบบรายงาน ") + file + QStringLiteral("\rกรุณาติดตั้งโปรแกรมใหม่เพื่อสร้างแบบรายงาน");
  if (e.number() == platform::err::InvalidPropertyValue || e.number() == platform::err::PermissionDenied)
    return QStringLiteral("อ่านแบบรายงาน ") + file + QStringLiteral(" ไม่ได้\r") + e.text();
  if (e.number() == kPrinterError)
    return QStringLiteral("ไม่พบเครื่องพิมพ์ กรุณาตั้งค่าเครื่องพิมพ์ของระบบก่อนพิมพ์รายงาน\r(หรือกด \"แสดงผล\" แล้วบันทึกเป็น PDF)");
  return QStringLiteral("สร้างรายงานไม่สำเร็จ\r") + e.text();
}

}  // namespace

frmRPTMusic::frmRPTMusic(QWidget* owner) : QDialog(owner) {
  parts::SetUpDialog(this, kObject, 5295, 2970);
  // Fill holds this while a list is filled.
  busy_ = new core::BusyLoop(this);
  GradientFrame3 = parts::Panel(this, QString(), 45, 45, 5205, 2835);
  GradientFrame3->setObjectName(QStringLiteral("GradientFrame3"));
  // Caption rows with their tops; the tops match the three lists (540, 885, 1260) and the heading
  // box (1725).
  const std::pair<const char*, int> rows[] = {
      {"ค่ายเพลง:", 540}, {"ประเภทเพลง:", 885}, {"ชื่ออัลบั้ม:", 1260}, {"หัวรายงาน :", 1725}};
  for (const auto& [caption, top] : rows) {
    QLabel* label = parts::Label(GradientFrame3, "", QString::fromUtf8(caption), 60, top, 1215, 315);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  // Each list is editable with NoInsert, so typed text never becomes an entry. The dialog filters
  // the list's edit box, which is how eventFilter receives its key releases.
  auto combo = [&](const char* name, int top) {
    auto* box = new QComboBox(GradientFrame3);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(platform::window::TwipsRect(1320, top, 3780, 315));
    box->lineEdit()->installEventFilter(this);
    return box;
  };
  cboGroupSong = combo("cboGroupSong", 540);
  cboTypeSong = combo("cboTypeSong", 885);
  txtNameAlbum = combo("txtNameAlbum", 1260);
  txtTitle = new QLineEdit(GradientFrame3);
  txtTitle->setObjectName(QStringLiteral("txtTitle"));
  txtTitle->setGeometry(platform::window::TwipsRect(1320, 1725, 3780, 315));
  cmdOk = parts::Button(GradientFrame3, "cmdOk", QStringLiteral("แสดงผล"), 1335, 2160, 1230, 555);
  isButton1 = parts::Button(GradientFrame3, "isButton1", QStringLiteral("พิมพ์"), 2610, 2160, 1230, 555);
  cmdCancle = parts::Button(GradientFrame3, "cmdCancle", QStringLiteral("ยกเลิก"), 3885, 2160, 1230, 555);
  // activated fires only on a user's choice, so the clearing and reselecting done by Fill never
  // set off the cascade again.
  connect(cboGroupSong, qOverload<int>(&QComboBox::activated), this, [this] { cboGroupSong_Click(); });
  connect(cboTypeSong, qOverload<int>(&QComboBox::activated), this, [this] { cboTypeSong_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, &frmRPTMusic::cmdOK_Click);
  connect(isButton1, &QPushButton::clicked, this, &frmRPTMusic::isButton1_Click);
  connect(cmdCancle, &QPushButton::clicked, this, &frmRPTMusic::cmdCancle_Click);
}

frmRPTMusic::~frmRPTMusic() = default;

frmRPTMusic* frmRPTMusic::IfLoaded() { return core::Forms::IfLoaded<frmRPTMusic>(); }

void frmRPTMusic::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  parts::UnloadDialog(this);
}

void frmRPTMusic::Fill(QComboBox* combo, const QStringList& entries) {
  // The typed text is saved before the clear and put back after; with the index at -1 no entry is
  // selected, but the box still shows what the user had.
  const QString typed = combo->currentText();
  combo->clear();
  core::BusyLoop::Scope filling(*busy_);
  for (const QString& entry : entries) {
    // When Yield returns false the filling stops with the entries added so far, and the typed text
    // is still put back.
    if (!busy_->Yield()) break;
    combo->addItem(entry);
  }
  combo->setCurrentIndex(-1);
  combo->setEditText(typed);
}

void frmRPTMusic::Form_Load() {
  core::Guard(kObject, QStringLiteral("Form_Load"), [&] {
    setWindowTitle(core::ProgramTitle());
    const QString heading = LibraryReport::Heading(g_Choie);
    // With no heading for this kind, the panel keeps its empty title, which cmdOK_Click later uses
    // in the preview's title.
    if (!heading.isEmpty()) GradientFrame3->setTitle(heading);
    // Only the labels load at the start; genres and albums wait for a choice.
    GetDataGroupSong(cboGroupSong);
  });
}

void frmRPTMusic::GetDataGroupSong(QComboBox* combo) {
  core::Guard(kObject, QStringLiteral("GetDataGroupSong"), [&] { Fill(combo, LibraryReport::GroupSongs()); });
}

void frmRPTMusic::GetDataTypeSong(QComboBox* combo, const QString& label) {
  core::Guard(kObject, QStringLiteral("GetDataTypeSong"), [&] { Fill(combo, LibraryReport::TypeSongs(label)); });
}

void frmRPTMusic::GetDataNameAlbum(QComboBox* combo, const QString& label, const QString& genre) {
  core::Guard(kObject, QStringLiteral("GetDataNameAlbum"),
              [&] { Fill(combo, LibraryReport::NameAlbums(label, genre)); });
}

void frmRPTMusic::cboGroupSong_Click() {
  core::Guard(kObject, QStringLiteral("cboGroupSong_Click"), [&] {
    GetDataTypeSong(cboTypeSong, cboGroupSong->currentText());
    // After the genre list is refilled, its current text is the text Fill put back, so the albums
    // are filtered by the chosen label and whatever genre text was already there.
    GetDataNameAlbum(txtNameAlbum, cboGroupSong->currentText(), cboTypeSong->currentText());
  });
}

void frmRPTMusic::cboTypeSong_Click() {
  core::Guard(kObject, QStringLiteral("cboTypeSong_Click"), [&] {
    GetDataNameAlbum(txtNameAlbum, cboGroupSong->currentText(), cboTypeSong->currentText());
  });
}

void frmRPTMusic::autoCbo(QComboBox* combo, int keyCode, int shift) {
  core::Guard(kObject, QStringLiteral("autoCbo"), [&] {
    if (!combo->isEnabled() || !combo->isEditable()) return;  // locked
    // Starts at 0 on every call; whatever ScrollCombo leaves in it is dropped.
    int position = 0;
    core::ScrollCombo(combo, position, keyCode, shift);
  });
}

bool frmRPTMusic::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    for (QComboBox* combo : {cboGroupSong, cboTypeSong, txtNameAlbum}) {
      // Auto-repeated releases are skipped, so a held key is handled once.
      if (combo && watched == combo->lineEdit() && !key->isAutoRepeat()) {
        const platform::window::KeyCode code = platform::window::ToKeyCode(key);
        autoCbo(combo, code.code, code.shift);
      }
    }
  }
  // Always passes the event on, so the filter never swallows a key.
  return QDialog::eventFilter(watched, event);
}

platform::report::Report frmRPTMusic::CurrentReport() const {
  // currentText is used, so a typed filter counts as much as a chosen entry.
  const ReportFilters filters{cboGroupSong->currentText(), cboTypeSong->currentText(), txtNameAlbum->currentText()};
  return LibraryReport::Build(g_Choie, filters, txtTitle->text());
}

void frmRPTMusic::GenReport(Destination destination) {
  core::Guard(kObject, QStringLiteral("GenReport"), [&] {
    try {
      const platform::report::Report report = CurrentReport();
      if (destination == Destination::Window) {
        // preview_ is a QPointer and so becomes null once the preview is gone; closing the old one
        // first keeps at most one preview open.
        if (preview_) preview_->close();
        // Owned by this dialog, so it takes input while the dialog is modal.
        preview_ = report.ShowPreview(windowTitle_, this);
      } else {
        report.Print();
      }
    } catch (const platform::BasicError& e) {
      platform::ui::MsgBox(ReportFailure(e, g_Choie), platform::ui::vbCritical, core::ProgramTitle(), this);
    }
  });
}

void frmRPTMusic::cmdOK_Click() {
  core::Guard(kObject, QStringLiteral("cmdOK_Click"), [&] {
    // The panel title and program title together, e.g. a heading "Songs" gives "Songs  [ " then
    // the program title then " ]".
    windowTitle_ = GradientFrame3->title() + QStringLiteral("  [ ") + core::ProgramTitle() + QStringLiteral(" ]");
    GenReport(Destination::Window);
  });
}

void frmRPTMusic::isButton1_Click() {
  // The same report as the show button, sent to Print.
  core::Guard(kObject, QStringLiteral("isButton1_Click"), [&] { GenReport(Destination::Printer); });
}

void frmRPTMusic::cmdCancle_Click() {
  // close() runs closeEvent, which unloads the dialog.
  core::Guard(kObject, QStringLiteral("cmdCancle_Click"), [&] { close(); });
}

}  // namespace manager
