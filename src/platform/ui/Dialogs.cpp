// The common dialogs (open, save, folder, colour) and the input box, each
// either shown with Qt or answered from the script.
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>

#include "platform/ui/FileFilter.h"
#include "platform/ui/ScriptState.h"

namespace platform::ui {

namespace {

// Qt's own dialog, so that filter patterns match without regard to case and
// the dialog looks the same on every desktop.
QStringList RunFileDialog(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, const QString& title,
                          const QString& filter, const QString& initialDir, QWidget* owner) {
  QFileDialog dialog(owner, title, initialDir);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(mode);
  dialog.setAcceptMode(accept);
  // ShowDirsOnly keeps files out of the folder picker.
  if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
  const QString qtFilter = ToQtFilter(filter);
  // An empty converted filter leaves Qt's default, which shows every file.
  if (!qtFilter.isEmpty()) dialog.setNameFilter(qtFilter);
  // Rejecting or closing the dialog gives an empty list, which every caller reads as a cancel.
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

// One scripted answer for a file or folder dialog: the paths given, or none
// when the script cancels or has no answer left. Several paths of an
// OpenMany answer are separated by "|".
QStringList ScriptedPaths(bool many) {
  const std::optional<QString> answer = detail::NextAnswer();
  // A missing answer, an empty line and the cancel word all give no paths.
  if (!answer || answer->isEmpty() || detail::IsCancelWord(*answer)) return {};
  // A single-path dialog takes the whole line, "|" included, as one path.
  if (!many) return {*answer};
  // Empty pieces are skipped, so "a||b|" gives two paths.
  return answer->split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QStringList AskPaths(const QString& kind, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
                     const QString& title, const QString& prompt, const QString& filter, const QString& initialDir,
                     QWidget* owner) {
  // Only ExistingFiles mode splits the answer into several paths.
  const bool many = mode == QFileDialog::ExistingFiles;
  const QString shownTitle = detail::ShownTitle(title);
  // In a scripted run no dialog opens at all.
  const QStringList paths = Script::Active()
                                ? ScriptedPaths(many)
                                : RunFileDialog(mode, accept, shownTitle, filter, initialDir, owner);
  // The recorded answer is the paths joined by "|", or "cancel" when the list is empty.
  detail::Record({kind, shownTitle, prompt, 0, paths.isEmpty() ? QStringLiteral("cancel") : paths.join(QLatin1Char('|')),
                  initialDir});
  return paths;
}

}  // namespace

QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialDir, QWidget* owner) {
  // The filter is passed twice: once as the dialog's filter, and once as the prompt the record
  // stores.
  const QStringList paths = AskPaths(QStringLiteral("Open"), QFileDialog::ExistingFile, QFileDialog::AcceptOpen,
                                     title, filter, filter, initialDir, owner);
  // value(0) gives "" when the list is empty, which is the cancel result.
  return paths.value(0);
}

QStringList GetOpenFileNames(const QString& title, const QString& filter, const QString& initialDir,
                             QWidget* owner) {
  return AskPaths(QStringLiteral("OpenMany"), QFileDialog::ExistingFiles, QFileDialog::AcceptOpen, title, filter,
                  filter, initialDir, owner);
}

QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialDir, QWidget* owner) {
  const QStringList paths = AskPaths(QStringLiteral("Save"), QFileDialog::AnyFile, QFileDialog::AcceptSave, title,
                                     filter, filter, initialDir, owner);
  return paths.value(0);
}

QString BrowseForFolder(const QString& title, const QString& initialDir, QWidget* owner) {
  // A folder dialog has no filter, so initialDir is recorded as its prompt.
  const QStringList paths = AskPaths(QStringLiteral("Folder"), QFileDialog::Directory, QFileDialog::AcceptOpen,
                                     title, initialDir, {}, initialDir, owner);
  return paths.value(0);
}

std::optional<QColor> ChooseColor(const QColor& initial, QWidget* owner) {
  // This stays empty on a cancel, an unreadable scripted colour or an invalid dialog result.
  std::optional<QColor> chosen;
  if (Script::Active()) {
    const std::optional<QString> answer = detail::NextAnswer();
    if (answer && !detail::IsCancelWord(*answer)) {
      // An answer QColor cannot parse, such as "red-ish", leaves chosen empty, the same as a
      // cancel.
      const QColor colour = QColor::fromString(answer->trimmed());
      if (colour.isValid()) chosen = colour;
    }
  } else {
    // getColor returns an invalid colour when the user cancels.
    const QColor colour = QColorDialog::getColor(initial, owner);
    if (colour.isValid()) chosen = colour;
  }
  // The prompt recorded is the initial colour's name, and the title is the application's, since no
  // title is given.
  detail::Record({QStringLiteral("Color"), detail::ShownTitle({}), initial.name(), 0,
                  chosen ? chosen->name() : QStringLiteral("cancel"), {}});
  return chosen;
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                QWidget* owner) {
  const QString shownTitle = detail::ShownTitle(title);
  std::optional<QString> text;
  if (Script::Active()) {
    const std::optional<QString> answer = detail::NextAnswer();
    // A scripted text is taken untrimmed, and an empty line gives "" rather than a cancel.
    if (answer && !detail::IsCancelWord(*answer)) text = *answer;
  } else {
    QInputDialog dialog(owner);
    dialog.setWindowTitle(shownTitle);
    dialog.setLabelText(detail::NormalizeLineBreaks(prompt));
    dialog.setTextValue(defaultText);
    // An accepted dialog with an empty field gives "", not std::nullopt.
    if (dialog.exec() == QDialog::Accepted) text = dialog.textValue();
  }
  detail::Record({QStringLiteral("Input"), shownTitle, prompt, 0, text ? *text : QStringLiteral("cancel"), {}});
  return text;
}

}  // namespace platform::ui
