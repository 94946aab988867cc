#pragma once
// One parsed MCI command string: the verb, the device (an alias or, for open,
// the file), and the remaining words in lower case. Words may be separated by
// any number of blanks.
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::mci {

struct MciCommand {
  QString verb;        // lower case: "open", "close", "status"...
  QString device;      // alias as written; for open the file name
  QStringList words;          // the rest, lower case
  QStringList originalWords;  // the rest, as written

  // The value after a keyword ("alias" -> "KOVELTA" in open), as written.
  QString valueAfter(const QString& keyword) const;
  bool has(const QString& word) const { return words.contains(word); }
};

// nullopt when the text holds no verb or no device.
std::optional<MciCommand> ParseMciCommand(const QString& text);

}  // namespace platform::mci
