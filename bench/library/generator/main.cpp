// tunora-genlib <file> <songs> [albums] [seed] [song-folder]: writes a
// synthetic song library (Thai and Latin titles) for benchmarks and manual
// trials. With a song folder, the albums live there and every song file is
// laid out in it, empty.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

#include "library/generator/LibraryGenerator.h"
#include "platform/basic/BasicError.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QTextStream err(stderr);
  if (args.size() < 3) {
    err << "usage: tunora-genlib <file> <songs> [albums] [seed] [song-folder]\n";
    return 2;
  }
  const int songs = args[2].toInt();
  const int albums = args.size() > 3 ? args[3].toInt() : qMax(1, songs / 12);
  const quint32 seed = args.size() > 4 ? args[4].toUInt() : 7;
  if (songs < 0 || songs > 200000 || albums < 1 || static_cast<qint64>(albums) * 9999 < songs) {
    err << "songs must be 0 to 200000, albums at least 1 and at most 9999 songs per album\n";
    return 2;
  }
  try {
    const QString songFolder = args.size() > 5 ? QDir(args[5]).absolutePath() : QStringLiteral("/media/karaoke");
    const auto made = bench::library::GenerateLibrary(args[1], songs, albums, songFolder, 0, seed);
    QTextStream(stdout) << made.songs << " songs in " << made.albums << " albums: " << args[1] << "\n";
    if (args.size() > 5)
      QTextStream(stdout) << bench::library::LayOutSongFiles(args[1]) << " empty song files in " << songFolder << "\n";
    return 0;
  } catch (const platform::BasicError& e) {
    err << e.text() << "\n";
    return 1;
  }
}
