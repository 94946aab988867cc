// tunora-layout FOLDER [--no-demo]
// Lays out a Tunora program folder (settings, empty database, pictures,
// sounds, demo album). Safe to run again: nothing that exists is overwritten.
#include <QGuiApplication>
#include <QTextStream>
#include <clocale>

#include "setup/ProgramFolderLayout.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QTextStream out(stdout), err(stderr);
  const QStringList args = app.arguments();
  if (args.size() < 2 || args[1].startsWith('-')) {
    err << "usage: tunora-layout FOLDER [--no-demo]\n";
    return 2;
  }
  const setup::LayoutResult r = setup::LayOutProgramFolder(args[1], !args.contains(QStringLiteral("--no-demo")));
  if (!r.ok) {
    err << "tunora-layout: " << r.error << "\n";
    return 1;
  }
  out << "Program folder " << args[1] << (r.created.isEmpty() ? " is ready." : " laid out: " + r.created.join(", "))
      << "\n";
  return 0;
}
