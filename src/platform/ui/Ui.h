#pragma once
// Every message box and common dialog of the programs goes through this one
// service, so that no test and no scripted run ever blocks on a modal box.
//
// When TUNORA_UI_SCRIPT is set, no real dialog is shown:
//   - answers come first from Script::Answer() (tests), then from the lines of
//     the file TUNORA_UI_SCRIPT names (one answer per line: a button name
//     "OK", "Cancel", "Yes", "No", "Retry", "Abort", "Ignore", a path, a colour
//     "#rrggbb", or "cancel" for a dialog; the files of one OpenMany answer
//     are separated by "|"), then the default answer
//     (the box's first button, a cancelled dialog);
//   - every question is recorded (Script::Asked()) and, when the variable names
//     a file, appended to "<file>.asked" as one line:
//     kind<TAB>title<TAB>prompt (CR/LF shown as "\n")<TAB>answer
// The value "-" scripts without a file (the test programs set it).
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace platform::ui {

// MsgBox buttons and icons, and the answers.
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
                     vbRetryCancel = 5;
inline constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256, vbDefaultButton3 = 512;
inline constexpr int vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7;

// A modal box; CR, LF and CR LF in the prompt break lines. Its buttons show
// Thai captions ("ตกลง", "ยกเลิก", "ลองอีกครั้ง", "ใช่", "ไม่ใช่"...); scripts
// and the record name them as above. An empty title shows
// the application's default title. Returns the button pressed.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = {}, QWidget* owner = nullptr);

// Filters in the common-dialog form "Description|*.a;*.b|Other|*.*"; patterns
// match without regard to case. "" when cancelled.
QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir = {},
                        QWidget* owner = nullptr);
QStringList GetOpenFileNames(const QString& title, const QString& filter, const QString& initialDir = {},
                             QWidget* owner = nullptr);
QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir = {},
                        QWidget* owner = nullptr);
QString BrowseForFolder(const QString& title, const QString& initialDir = {}, QWidget* owner = nullptr);
// std::nullopt when cancelled (black stays a choice).
std::optional<QColor> ChooseColor(const QColor& initial, QWidget* owner = nullptr);
std::optional<QString> InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {},
                                QWidget* owner = nullptr);

// The desktop's print dialog on a printer the caller set up, offering pages
// 1 to pageCount; it sets the printer, the pages and copies chosen (printing
// to a file makes the printer's output format PDF). False when cancelled.
// A scripted answer is "OK" (the printer as given) or a PDF file's path,
// then optionally "|from-to" (pages) and "|copies N".
bool PrintDialog(QPrinter& printer, int pageCount, const QString& title = {}, QWidget* owner = nullptr);
// The names of the printers set up on the desktop (or the script's).
QStringList Printers();

struct Question {
  QString kind;    // "MsgBox", "Open", "OpenMany", "Save", "Folder", "Color", "Input", "Print"
  QString title;
  QString prompt;  // the box's text, the dialog's filter, or the printer's name
  int buttons = 0; // MsgBox only
  QString answer;  // as recorded ("OK", a path, "cancel"...)
  QString initial; // file and folder dialogs: the folder (or file) they open at
};

class Script {
 public:
  static bool Active();                      // TUNORA_UI_SCRIPT set, or Enable() called
  static void Enable();                      // scripted without a file
  static void Answer(const QString& answer); // queue one answer
  static QVector<Question> Asked();
  static void Reset();                       // clears answers, the record and the watcher
  // Called with each scripted box's question before its answer is taken (a
  // test may queue the answer there, or act as the user would first).
  static void WhenAsked(std::function<void(const Question&)> watcher);
  // The printers the scripted desktop has; std::nullopt: the machine's.
  static void SetPrinters(const std::optional<QStringList>& printers);
};

}  // namespace platform::ui
