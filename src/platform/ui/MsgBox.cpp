// MsgBox: a QMessageBox with the classic button sets, or a scripted answer.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QMessageBox>
#include <QVector>
#include <utility>

#include "platform/ui/ScriptState.h"

namespace platform::ui {

namespace {

struct ButtonInfo {
  int result;
  const char* name;  // the answer's name in scripts and the record
  QMessageBox::StandardButton standard;
  const char* caption;  // what the button shows (UTF-8): the boxes speak Thai
};

constexpr ButtonInfo kOK{vbOK, "OK", QMessageBox::Ok, "ตกลง"};
constexpr ButtonInfo kCancel{vbCancel, "Cancel", QMessageBox::Cancel, "ยกเลิก"};
constexpr ButtonInfo kAbort{vbAbort, "Abort", QMessageBox::Abort, "หยุด"};
constexpr ButtonInfo kRetry{vbRetry, "Retry", QMessageBox::Retry, "ลองอีกครั้ง"};
constexpr ButtonInfo kIgnore{vbIgnore, "Ignore", QMessageBox::Ignore, "ข้าม"};
constexpr ButtonInfo kYes{vbYes, "Yes", QMessageBox::Yes, "ใช่"};
constexpr ButtonInfo kNo{vbNo, "No", QMessageBox::No, "ไม่ใช่"};

// The buttons of a box, left to right.
QVector<ButtonInfo> ButtonsOf(int buttons) {
  switch (buttons & 7) {
    case vbOKCancel: return {kOK, kCancel};
    case vbAbortRetryIgnore: return {kAbort, kRetry, kIgnore};
    case vbYesNoCancel: return {kYes, kNo, kCancel};
    case vbYesNo: return {kYes, kNo};
    case vbRetryCancel: return {kRetry, kCancel};
    default: return {kOK};
  }
}

QMessageBox::Icon IconOf(int buttons) {
  switch (buttons & 0x70) {
    case vbCritical: return QMessageBox::Critical;
    case vbQuestion: return QMessageBox::Question;
    case vbExclamation: return QMessageBox::Warning;
    case vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int DefaultIndex(int buttons, int count) {
  int index = 0;
  if ((buttons & 0x300) == vbDefaultButton2) index = 1;
  if ((buttons & 0x300) == vbDefaultButton3) index = 2;
  return index < count ? index : 0;
}

// The button a scripted answer names, or the first button when the answer
// names none of this box's buttons.
ButtonInfo ScriptedButton(const QVector<ButtonInfo>& set, const std::optional<QString>& answer) {
  if (answer) {
    for (const ButtonInfo& b : set) {
      if (answer->trimmed().compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0) return b;
    }
  }
  return set.first();
}

// A box waits for its answer in front of every window of the program, those
// that stay on top of others included (the player's panels and exit menu),
// and holds the focus once it is up: nothing else of the program can be
// answered meanwhile.
void BringToFront(QMessageBox& box) {
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      box.setWindowFlag(Qt::WindowStaysOnTopHint);
  }
  QTimer::singleShot(0, &box, [&box] {
    box.raise();
    box.activateWindow();
  });
}

int ShowRealBox(const QString& prompt, int buttons, const QString& title, QWidget* owner) {
  const QVector<ButtonInfo> set = ButtonsOf(buttons);
  QMessageBox box(IconOf(buttons), title, detail::NormalizeLineBreaks(prompt), QMessageBox::NoButton, owner);
  box.setTextFormat(Qt::PlainText);
  QVector<std::pair<QPushButton*, int>> made;
  for (const ButtonInfo& b : set) {
    QPushButton* button = box.addButton(b.standard);
    button->setText(QString::fromUtf8(b.caption));
    made.append(std::make_pair(button, b.result));
  }
  box.setDefaultButton(made.at(DefaultIndex(buttons, set.size())).first);
  // Esc answers Cancel where the box has one, and OK on a box with OK alone.
  for (const auto& [button, result] : made) {
    if (result == vbCancel || (set.size() == 1 && result == vbOK)) box.setEscapeButton(button);
  }
  BringToFront(box);
  box.exec();
  for (const auto& [button, result] : made) {
    if (box.clickedButton() == button) return result;
  }
  return set.size() == 1 ? set.first().result : vbCancel;
}

}  // namespace

int MsgBox(const QString& prompt, int buttons, const QString& title, QWidget* owner) {
  const QString shownTitle = detail::ShownTitle(title);
  Question question{QStringLiteral("MsgBox"), shownTitle, prompt, buttons, {}, {}};
  int result;
  if (Script::Active()) {
    detail::TellAsking(question);
    const ButtonInfo chosen = ScriptedButton(ButtonsOf(buttons), detail::NextAnswer());
    result = chosen.result;
    question.answer = QLatin1String(chosen.name);
  } else {
    result = ShowRealBox(prompt, buttons, shownTitle, owner);
    for (const ButtonInfo& b : ButtonsOf(buttons)) {
      if (b.result == result) question.answer = QLatin1String(b.name);
    }
  }
  detail::Record(question);
  return result;
}

}  // namespace platform::ui
