// tunora-schema: makes an empty song database, or tells a file's format.
//   tunora-schema create <file> [--old]
//   tunora-schema format <file>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "core/Schema.h"

namespace {

// Prints both command forms to standard error and returns 2, the exit code of every command line
// that matches neither form.
int Usage() {
  std::fputs("usage: tunora-schema create <file> [--old]\n"
             "       tunora-schema format <file>\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // mid(1) drops the program's own path, so args[0] is the command word; "create" takes a file and
  // at most one more word, which must be "--old".
  const QStringList args = app.arguments().mid(1);
  if (args.size() >= 2 && args[0] == QLatin1String("create") && args.size() <= 3) {
    auto format = core::schema::Format::Current;
    if (args.size() == 3) {
      if (args[2] != QLatin1String("--old")) return Usage();
      format = core::schema::Format::Old;
    }
    QString why;
    if (!core::schema::CreateDatabase(args[1], format, &why)) {
      std::fprintf(stderr, "tunora-schema: %s\n", qPrintable(why));
      return 1;
    }
    return 0;
  }
  if (args.size() == 2 && args[0] == QLatin1String("format")) {
    const auto format = core::schema::FileFormat(args[1]);
    std::printf("%s\n", qPrintable(core::schema::FormatName(format)));
    // The format's name is printed in every case; the exit code is 1 only for a file that is not a
    // song database.
    return format == core::schema::Format::NotSongDatabase ? 1 : 0;
  }
  return Usage();
}
