#pragma once
// A synthetic song library for benchmarks: albums and songs with Thai and
// Latin titles and artists, sizes, play counts and marks, written in the
// current format by the schema tool with every title's sort key, the same
// for the same seed.
#include <QString>

namespace bench::library {

struct GeneratedLibrary {
  int albums = 0;
  int songs = 0;
  QString firstAlbumId;   // "0001"
};

// Creates `file` (which must not exist) with `albums` albums sharing `songs`
// songs; the first album holds `firstAlbumSongs` of them (at most 9999), the
// others share the rest. Album folders are below `songFolder` (not created).
// Throws platform::BasicError on failure.
GeneratedLibrary GenerateLibrary(const QString& file, int songs, int albums, const QString& songFolder,
                                 int firstAlbumSongs = 0, quint32 seed = 7);

// Creates every song file of a generated library, empty, in its album folder
// (folders made as needed); returns how many files it made.
int LayOutSongFiles(const QString& file);

}  // namespace bench::library
