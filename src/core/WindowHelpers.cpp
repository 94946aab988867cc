#include "core/WindowHelpers.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/ErrorGuard.h"
#include "platform/window/Window.h"

namespace core {

namespace {

// Keys that never complete: mouse button, Backspace, Tab, Shift, Ctrl, Alt,
// Caps Lock, Esc, paging and arrows, Delete, the C key and F1 to F12; and
// every key released with Ctrl held.
bool LeavesComboAlone(int key, int shift) {
  if (shift & 2) return true;  // released with Ctrl held: a command
  switch (key) {
    case 1: case 8: case 9: case 16: case 17: case 18: case 20: case 27: case 46: case 67: return true;
    default: return (key >= 33 && key <= 40) || (key >= 112 && key <= 123);
  }
}

// Completion acts only on text the user has just typed. Nothing typed since
// the text was last set (by the program or by the last completion), a
// selection (Ctrl+A whose Ctrl was let go before the A, the mouse, Shift with
// arrows) or an empty box: the key was a command, and the box stays as it is.
// A letter typed inside the text completes from the text up to the caret.
bool FollowsTypedText(const QLineEdit* edit) {
  return edit->isModified() && !edit->hasSelectedText() && !edit->text().isEmpty();
}

}  // namespace

void MoveForm(QWidget* window) {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("MoveForm"), [&] {
    if (!window) platform::Raise(platform::err::ObjectVariableNotSet);
    platform::window::StartDrag(window);
  });
}

void ScrollCombo(QComboBox* combo, int& position, int key, int shift) {
  core::Guard(QStringLiteral("modMain"), QStringLiteral("ScrollCombo"), [&] {
    if (LeavesComboAlone(key, shift)) return;
    if (!combo) platform::Raise(platform::err::ObjectVariableNotSet);
    QLineEdit* edit = combo->lineEdit();
    if (!edit) platform::Raise(platform::err::InvalidPropertyValue);
    if (!FollowsTypedText(edit)) return;
    int start = edit->cursorPosition();
    if (position != 0) {
      edit->setCursorPosition(position);
      start = position;
    }
    const QString head = edit->text().left(start);
    // Without Qt::MatchCaseSensitive the match ignores letter case.
    combo->setCurrentIndex(combo->findText(head, Qt::MatchStartsWith));
    if (combo->currentIndex() < 0) combo->setEditText(head);
    edit->setSelection(start, qMax(0, int(edit->text().size()) - start));
    edit->setModified(false);
    position = 0;
  });
}

}  // namespace core
