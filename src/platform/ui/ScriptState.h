#pragma once
// The shared state behind Script: queued answers, the answers file of
// TUNORA_UI_SCRIPT, and the record of every question asked. Used only by the
// dialog functions of this folder.
#include <QString>
#include <optional>

#include "platform/ui/Ui.h"

namespace platform::ui::detail {

// The next scripted answer, from the queue and then the answers file;
// std::nullopt when both are used up (the caller then takes its default).
std::optional<QString> NextAnswer();

// Hands a scripted box's question to the watcher Script::WhenAsked set,
// before its answer is taken.
void TellAsking(const Question& question);

// Adds a question to the record and, when TUNORA_UI_SCRIPT names a file, to
// "<file>.asked".
void Record(const Question& question);

// True for the word a script uses to cancel a dialog.
bool IsCancelWord(const QString& answer);

// The title a box shows: the given one, else the application's.
QString ShownTitle(const QString& title);

// CR LF, CR and LF all become line breaks.
QString NormalizeLineBreaks(const QString& text);

}  // namespace platform::ui::detail
