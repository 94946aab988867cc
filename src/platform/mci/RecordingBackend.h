#pragma once
// A backend for tests of callers: it plays nothing, keeps which aliases are
// "open", answers status queries from a table and records every command
// string it receives. Commands to an alias that is not open are refused, as
// the real device refuses them.
#include <QHash>
#include <QSet>
#include <QStringList>

#include "platform/mci/Backend.h"

namespace platform::mci {

class RecordingBackend : public Backend {
 public:
  int execute(const MciCommand& command, QString* reply, const QString& openPath) override;

  QStringList commands;                // the command strings, as sent
  QStringList openedPaths;             // the file of each accepted open
  QHash<QString, QString> statusReply; // "length" -> "180000"; missing items answer "0"
  QSet<QString> refusedVerbs;          // verbs to refuse ("open"...)
  QSet<QString> openAliases;           // upper case
};

}  // namespace platform::mci
