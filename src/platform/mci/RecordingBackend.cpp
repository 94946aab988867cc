/*
 * Plays the device's part for tests: open registers an upper-cased alias, close drops it, status
 * answers from the table, and any other verb sent to an open alias succeeds.
 */
#include "platform/mci/RecordingBackend.h"

#include "platform/mci/Mci.h"

namespace platform::mci {

int RecordingBackend::execute(const MciCommand& command, QString* reply, const QString& openPath) {
  if (refusedVerbs.contains(command.verb)) return error::Hardware;
  if (command.verb == QLatin1String("open")) {
    const QString alias = command.valueAfter(QStringLiteral("alias")).toUpper();
    // A second open of one alias is refused, whatever its case.
    if (openAliases.contains(alias)) return error::InvalidDeviceName;
    openAliases.insert(alias);
    // Keeps the file the caller resolved, or the command's device word when no path was given.
    openedPaths << (openPath.isEmpty() ? command.device : openPath);
    return 0;
  }
  const QString alias = command.device.toUpper();
  if (!openAliases.contains(alias)) return error::InvalidDeviceName;
  if (command.verb == QLatin1String("close")) {
    openAliases.remove(alias);
    return 0;
  }
  if (command.verb == QLatin1String("status")) {
    const QString item = command.words.join(QLatin1Char(' '));
    if (reply) *reply = statusReply.value(item, QStringLiteral("0"));
  }
  return 0;
}

}  // namespace platform::mci
