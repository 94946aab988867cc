#pragma once
// Lays out a program folder the first time the suite is installed: the
// folders, the shipped config.ini (code page 874), an empty karaoke.mdb,
// title.jpg, Happy.WAV and the cheer sounds of soundFX/, and optionally a
// small demo album. Running it again never overwrites what is there: keys
// already in config.ini keep their values, an existing database is left alone.
#include <QString>
#include <QStringList>

namespace setup {

struct LayoutResult {
  bool ok = false;
  QStringList created;   // what this run added, for the user
  QString error;         // why it stopped, when !ok
};

LayoutResult LayOutProgramFolder(const QString& folder, bool withDemoAlbum);

// The shipped settings: every section and key with its value, in file order.
struct ShippedKey {
  QString section;
  QString key;
  QString value;
};
QList<ShippedKey> ShippedSettings(const QString& folder);

// The picture of the score screen and the slideshow's fallback: a dark
// gradient with the product name and a Thai welcome line.
bool WriteTitlePicture(const QString& path);

}  // namespace setup
