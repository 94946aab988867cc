// The print dialog, shown with Qt or answered from the script, and the
// printers the desktop has.
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include "platform/ui/ScriptState.h"

namespace platform::ui {

namespace {

// std::nullopt means the machine's printers, while an empty list is a scripted desktop with none.
// Script::SetPrinters sets it.
std::optional<QStringList>& ScriptedPrinters() {
  static std::optional<QStringList> printers;
  return printers;
}

// A scripted choice: "OK" prints on the printer as it stands, a path prints
// to that PDF file; "|from-to" picks pages, "|copies N" the copies.
bool ApplyScripted(QPrinter& printer, const QString& answer) {
  // The first part is the target, and the remaining parts are options in any order.
  const QStringList parts = answer.split(QLatin1Char('|'));
  const QString target = parts.value(0).trimmed();
  // An empty target or the cancel word returns false and leaves the printer untouched.
  if (target.isEmpty() || detail::IsCancelWord(target)) return false;
  // Any target other than "OK", in any case, is taken as a PDF path.
  if (target.compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
  }
  static const QRegularExpression range(QStringLiteral("^\\s*(\\d+)\\s*-\\s*(\\d+)\\s*$"));
  static const QRegularExpression copies(QStringLiteral("^\\s*copies\\s+(\\d+)\\s*$"));
  // Parts matching neither pattern are ignored. "out.pdf|2-5|copies 3" prints pages 2 to 5 three
  // times into out.pdf.
  for (qsizetype i = 1; i < parts.size(); ++i) {
    if (const auto m = range.match(parts[i]); m.hasMatch()) {
      printer.setPrintRange(QPrinter::PageRange);
      printer.setFromTo(m.captured(1).toInt(), m.captured(2).toInt());
    } else if (const auto c = copies.match(parts[i]); c.hasMatch()) {
      printer.setCopyCount(c.captured(1).toInt());
    }
  }
  return true;
}

}  // namespace

QStringList Printers() {
  if (ScriptedPrinters()) return *ScriptedPrinters();
  return QPrinterInfo::availablePrinterNames();
}

void Script::SetPrinters(const std::optional<QStringList>& printers) { ScriptedPrinters() = printers; }

bool PrintDialog(QPrinter& printer, int pageCount, const QString& title, QWidget* owner) {
  const QString shownTitle = detail::ShownTitle(title);
  // The name is read before the dialog can change the printer, and it is recorded as the prompt.
  const QString printerName = printer.printerName();
  bool accepted = false;
  QString answer;
  if (Script::Active()) {
    const std::optional<QString> scripted = detail::NextAnswer();
    // A missing answer counts as a cancel.
    accepted = scripted && ApplyScripted(printer, *scripted);
    // An accepted answer is recorded exactly as scripted, options included.
    answer = accepted ? *scripted : QStringLiteral("cancel");
  } else {
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle(shownTitle);
    // qMax keeps the upper bound at 1 or more when pageCount is 0 or negative.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    accepted = dialog.exec() == QDialog::Accepted;
    // The real dialog's result is recorded in the scripted form: "OK", the PDF path, or "cancel".
    answer = !accepted ? QStringLiteral("cancel")
             : printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                              : QStringLiteral("OK");
  }
  detail::Record({QStringLiteral("Print"), shownTitle, printerName, 0, answer, {}});
  return accepted;
}

}  // namespace platform::ui
