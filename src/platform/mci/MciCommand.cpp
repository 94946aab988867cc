/*
 * Splits a command string into a lower-case verb, a device, and the remaining words. The words are
 * kept twice, as written and lower-cased, at the same index. A device that starts with a double
 * quote runs to the next quote, so it may hold blanks.
 */
#include "platform/mci/MciCommand.h"

namespace platform::mci {

QString MciCommand::valueAfter(const QString& keyword) const {
  const qsizetype at = words.indexOf(keyword);
  // If the keyword is the last word, the answer is empty. Otherwise the match is made on the
  // lower-case words and the value comes as written, so "alias KovElta" gives "KovElta".
  if (at < 0 || at + 1 >= words.size()) return {};
  return originalWords.value(at + 1);
}

std::optional<MciCommand> ParseMciCommand(const QString& text) {
  MciCommand command;
  QString rest = text.trimmed();
  const qsizetype verbEnd = rest.indexOf(QLatin1Char(' '));
  if (rest.isEmpty()) return std::nullopt;
  command.verb = (verbEnd < 0 ? rest : rest.left(verbEnd)).toLower();
  rest = verbEnd < 0 ? QString() : rest.mid(verbEnd).trimmed();
  if (rest.isEmpty()) return std::nullopt;

  if (rest.startsWith(QLatin1Char('"'))) {
    const qsizetype close = rest.indexOf(QLatin1Char('"'), 1);
    // A device with no closing quote makes the whole command unparsable.
    if (close < 0) return std::nullopt;
    command.device = rest.mid(1, close - 1);
    rest = rest.mid(close + 1);
  } else {
    const qsizetype end = rest.indexOf(QLatin1Char(' '));
    command.device = end < 0 ? rest : rest.left(end);
    rest = end < 0 ? QString() : rest.mid(end);
  }
  command.originalWords = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (const QString& word : command.originalWords) command.words << word.toLower();
  return command;
}

}  // namespace platform::mci
