#pragma once
// A player on a temp program folder: config.ini, a real song database made by
// the schema tool and filled through clsAlbum/clsSong, song files on disk, the
// media channel's recording backend, and scripted dialogs. Tests drive the
// player window's procedures and look at config.ini, the database, the media
// commands sent and the queue.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "support/TempHome.h"

namespace platform::mci {
class RecordingBackend;
}

namespace player {
class frmMain;
class frmPlayList;
}  // namespace player

namespace player::test {

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Adds an album with its folder below song/ and returns the folder (with "/").
  QString AddAlbum(const QString& id, const QString& name);
  // Adds a song and writes its file (empty bytes unless given) into the album folder.
  QString AddSong(const QString& id, const QString& albumId, const QString& title, const QString& fileName,
                  const QByteArray& bytes = QByteArray("x"));
  // The song's play count once every count kept for a lock is written.
  int PlayCount(const QString& songId);
  // The play count as it stands in the library now.
  int StoredPlayCount(const QString& songId);

  // Loads and shows the player window as the start-up does.
  frmMain* StartPlayer();
  frmPlayList* Queue();
  void Enqueue(const QStringList& cells);
  QStringList QueueKeys();  // cell 3 of every row

  // Media commands sent since the last call (and clears them).
  QStringList TakeCommands();
  // Status answers of the recording device.
  void SetStatus(long length, long position);

  QString Ini(const QString& section, const QString& key);
  QString LogText();

  std::unique_ptr<tunora::test::TempHome> home;
  platform::mci::RecordingBackend* device = nullptr;
};

// Processes pending events (deferred deletes included).
void Flush();

// One tick of the player's loop, and what it starts once the look at the
// song's file (asked aside) has answered.
void Tick(frmMain* main);
// What the loop starts once that look has answered.
void WaitForSongFileLook(frmMain* main);
// Handles events until the slideshow's reads aside have answered.
void WaitForSlides(frmMain* main);
// Handles events until the looks at the cheer slots' files have answered.
void WaitForCheerSounds(frmMain* main);

}  // namespace player::test
