#pragma once
// What answers the parsed MCI commands. mciSendString hands every command to
// the active backend.
#include <QString>

#include "platform/mci/MciCommand.h"

namespace platform::mci {

class Backend {
 public:
  virtual ~Backend() = default;
  // 0 when accepted; reply receives the answer of a status query.
  // openPath, when not empty, is the file of an open command.
  virtual int execute(const MciCommand& command, QString* reply, const QString& openPath) = 0;
};

}  // namespace platform::mci
