/*
 * Implements the database location dialog, a fixed 444 x 200 dialog. The path field starts with
 * the stored path or, when none is stored, with a proposed path that is registered as the data
 * source at once. Testing registers the data source, runs CheckConnect and stores the trimmed
 * path, and only after all three succeed is OK enabled; Browse fills the field and runs the same
 * test. OK closes through UnloadForm, whose leaving_ flag keeps closeEvent from calling
 * endProgram_, and then runs restart_. Cancel and the close button call endProgram_, and Escape is
 * swallowed.
 */
#include "core/frmPathDbMaster.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "core/DatabaseLocation.h"
#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/modMainConnect.h"
#include "core/modODBC.h"
#include "platform/basic/BasicError.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"

namespace core {
namespace {

constexpr int kWidth = 444;
constexpr int kHeight = 200;

const QString kObject = QStringLiteral("frmPathDbMaster");

}  // namespace

frmPathDbMaster* frmPathDbMaster::ShowForStartUp(Action restart) {
  // The start-up dialog ends the program by quitting the event loop with code 0. WA_DeleteOnClose
  // frees the dialog once it closes, so the returned pointer is valid only until then.
  auto* dialog = new frmPathDbMaster(std::move(restart), [] { QCoreApplication::exit(0); });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(false);
  dialog->show();
  return dialog;
}

frmPathDbMaster::frmPathDbMaster(Action restart, Action endProgram, QWidget* parent)
    : QDialog(parent), restart_(std::move(restart)), endProgram_(std::move(endProgram)) {
  // CustomizeWindowHint with the title and close hints gives a title bar whose only button is
  // close.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kWidth, kHeight);
  setFont(QFont(QStringLiteral("Loma"), 10));
  BuildControls();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
  Form_Load();
}

frmPathDbMaster::~frmPathDbMaster() = default;

void frmPathDbMaster::BuildControls() {
  Label6 = new QLabel(QStringLiteral("ตำแหน่งไฟล์ฐานข้อมูลรายการเพลง"), this);
  Label6->setGeometry(15, 10, 414, 22);
  TxtPath = new QLineEdit(this);
  TxtPath->setGeometry(15, 36, 380, 26);
  cmdBrowse = new QPushButton(QStringLiteral("..."), this);
  cmdBrowse->setGeometry(397, 36, 32, 26);
  Frame1 = new QGroupBox(QStringLiteral("คำอธิบาย"), this);
  Frame1->setGeometry(15, 72, 414, 70);
  cmdTestConnect = new QPushButton(QStringLiteral("ทดสอบฐานข้อมูล"), this);
  cmdTestConnect->setGeometry(15, 156, 125, 30);
  cmdOk = new QPushButton(QStringLiteral("ตกลง"), this);
  cmdOk->setGeometry(230, 156, 95, 30);
  // OK stays disabled until a test both connects and stores the path.
  cmdOk->setEnabled(false);
  cmdCancle = new QPushButton(QStringLiteral("ยกเลิก"), this);
  cmdCancle->setGeometry(334, 156, 95, 30);
  // Below the visible area, as the title holder it is.
  Lbltitle = new QLabel(this);
  Lbltitle->setGeometry(15, kHeight + 20, 414, 20);

  connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
  connect(cmdTestConnect, &QPushButton::clicked, this, [this] { cmdTestConnect_Click(); });
  connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
  connect(cmdCancle, &QPushButton::clicked, this, [this] { cmdCancle_Click(); });
  // Enter presses the test button, not OK.
  cmdTestConnect->setDefault(true);
}

void frmPathDbMaster::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Line2: a green arrow from the test button to OK.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 160, 0), 2));
  // The arrow runs along the test button's vertical centre, from 8 pixels right of it to 8 pixels
  // left of OK, and ends in two 8 x 6 strokes. With this geometry it is y 170, from x 147 (139 +
  // 8) to x 222 (230 - 8).
  const int y = cmdTestConnect->geometry().center().y();
  const int from = cmdTestConnect->geometry().right() + 8;
  const int to = cmdOk->geometry().left() - 8;
  painter.drawLine(from, y, to, y);
  painter.drawLine(to, y, to - 8, y - 6);
  painter.drawLine(to, y, to - 8, y + 6);
}

void frmPathDbMaster::SelectPath() {
  // Selecting the whole path lets the next typed character replace it.
  TxtPath->setSelection(0, int(TxtPath->text().size()));
}

void frmPathDbMaster::Form_Load() {
  Guard(kObject, QStringLiteral("Form_Load"), [&] {
    TxtPath->setText(modODBC::GetPath());
    setWindowTitle(ProgramTitle());
    Lbltitle->setText(ProgramTitle());
    // When no path is stored, the proposed path is registered at once; the result of SetODBC is
    // not used here.
    if (TxtPath->text().isEmpty()) {
      TxtPath->setText(location::ProposedDatabasePath());
      SetODBC();
    }
    SelectPath();
  });
}

int frmPathDbMaster::SetODBC() {
  int result = 0;
  Guard(kObject, QStringLiteral("SetODBC"), [&] {
    // result starts at 0, so unless the assignment is reached the answer is 0; a successful
    // registration maps to -1.
    result = location::RegisterDatabaseFile(TxtPath->text()) ? -1 : 0;
  });
  return result;
}

int frmPathDbMaster::CheckConnect(int prmOption) {
  try {
    // A BasicError shows the box that FailureBox builds, and any other std::exception shows its
    // text in a critical box; both return 0. Exceptions of other types pass out of this method.
    location::TestConnection(Conn2, modMain::g_Str());
    if (prmOption == 1)
      platform::ui::MsgBox(QStringLiteral("สามารถติดต่อฐานข้อมูลได้"), platform::ui::vbInformation, ProgramTitle(), this);
    return -1;
  } catch (const platform::BasicError& error) {
    const location::Box box = location::FailureBox(error);
    platform::ui::MsgBox(box.prompt, box.buttons, box.title, this);
  } catch (const std::exception& error) {
    platform::ui::MsgBox(QString::fromLocal8Bit(error.what()), platform::ui::vbCritical, QString(), this);
  }
  return 0;
}

void frmPathDbMaster::cmdTestConnect_Click() {
  // A failed registration skips the connection test, puts focus on the path and selects it for
  // retyping, then shows the critical box. A failed CheckConnect has already shown its own box, so
  // the method just returns.
  if (SetODBC() == -1) {
    if (CheckConnect(1) != -1) return;
    // The trimmed text is what gets stored, while the registration used the field's text as typed.
    const QString path = TxtPath->text().trimmed();
    if (location::StoreDatabasePath(path)) {
      cmdOk->setEnabled(true);
    } else {
      // OK would restart with a path that is not what the user chose.
      platform::ui::MsgBox(QStringLiteral("ไม่สามารถบันทึกตำแหน่งฐานข้อมูลลงในไฟล์ config.ini ได้\r\nอ้างอิง : ") + path,
                           platform::ui::vbExclamation, ProgramTitle(), this);
    }
    return;
  }
  TxtPath->setFocus();
  SelectPath();
  platform::ui::MsgBox(QStringLiteral("ไม่สามารถติดต่อกับฐานข้อมูลได้ กรุณาแจ้งผู้ดูแลระบบ"), platform::ui::vbCritical,
                       ProgramTitle(), this);
}

void frmPathDbMaster::cmdBrowse_Click() {
  const QString file =
      platform::ui::GetOpenFileName(QString(), QStringLiteral("DataBase Tunora|karaoke.mdb"), QString(), this);
  // An empty name leaves the field as it was and runs no test.
  if (file.isEmpty()) return;
  TxtPath->setText(file.trimmed());
  // A picked file is tested at once, so a good pick enables OK with no second click.
  cmdTestConnect_Click();
}

void frmPathDbMaster::cmdOk_Click() {
  // UnloadForm comes first: leaving_ stops closeEvent from ending the program, and the dialog is
  // closed before restart_ runs.
  UnloadForm();
  if (restart_) restart_();
}

void frmPathDbMaster::cmdCancle_Click() {
  // Cancel does not close the dialog itself; ending the program is left to endProgram_.
  if (endProgram_) endProgram_();
}

void frmPathDbMaster::UnloadForm() {
  leaving_ = true;
  close();
}

void frmPathDbMaster::SaveNextSystemSetting(int value) {
  platform::registry::SaveSetting(QStringLiteral("karaoke"), QStringLiteral("frmPathDbMaster"),
                                  QStringLiteral("NextSystem"), QString::number(value));
}

void frmPathDbMaster::keyPressEvent(QKeyEvent* event) {
  // Escape does not close the dialog: only Cancel and the close button end
  // the program.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmPathDbMaster::closeEvent(QCloseEvent* event) {
  // The base handler runs first. After it, any close that UnloadForm did not start ends the
  // program, the title-bar close included.
  QDialog::closeEvent(event);
  // The dialog is the program's only window: closing it ends the program.
  if (!leaving_ && endProgram_) endProgram_();
}

}  // namespace core
