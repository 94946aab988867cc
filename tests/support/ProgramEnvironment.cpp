/*
 * Builds the environment for starting the build's real programs from a test: the current
 * environment, with program folder, registry file, cache and scripted answers under home, and
 * memory audio.
 */
#include "support/ProgramEnvironment.h"

namespace tunora::test {

QProcessEnvironment ProgramEnvironment(const QString& home) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("TUNORA_HOME"), home);
  env.insert(QStringLiteral("TUNORA_REGISTRY"), home + QStringLiteral("/registry.ini"));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
  env.insert(QStringLiteral("TUNORA_UI_SCRIPT"), home + QStringLiteral("/answers.txt"));
  env.insert(QStringLiteral("TUNORA_AUDIO"), QStringLiteral("memory"));
  // xcb replaces whatever platform the test process itself uses, such as the offscreen one
  // TestMain sets when none is given.
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  return env;
}

}  // namespace tunora::test
