#pragma once
// The one media channel of each program. Every song is driven through MCI
// command strings under the fixed alias "KOVELTA", so at most one song is open
// at a time. The karaoke media carry the music-only track on the left channel
// and the guide vocal on the right; SetAudioSource picks one or both.
//
// Results follow the device: -1 when it accepted the command, 0 otherwise. A
// refused command is no error and logs nothing; a run-time error is logged
// under "modKara" and the procedure's own name.
#include <QString>

class QWidget;

namespace modKara {

inline constexpr const char* kAlias = "KOVELTA";

// Last value given to SetAudioOnOff: -1 while the music is off, 0 otherwise.
// The player window's load sets it to 0; F8 reads it to toggle.
extern int AudioOff;

// Device kind from the last three characters of the (8.3) name:
// "Sequencer", "Waveaudio", "MPEGVideo", "MPEGVideo2" or "RealPlayer".
QString GetDriverID(const QString& name);

// Closes whatever is open and opens the file as a child of parent (the video
// is drawn in a child of parent, shown only when the file has a video track;
// nullptr opens sound only). RealPlayer files are refused and leave the open
// song alone. A newly opened song is stopped at 0, stereo, sound on, speed 1.
// An open refused because the media library is missing tells the user so,
// once per run (MediaLibraryNotice).
int OpenMusic(const QString& path, QWidget* parent);
// OpenMusic without waiting for the file or for mpv (the player's window,
// which must stay live over a share or a disk that stops answering): -1 when
// the open was begun, 0 when refused at once. The file's kind is told by its
// name alone. MusicOpenState tells how the open ends.
int BeginOpenMusic(const QString& path, QWidget* parent);
enum class OpenState { Opening, Opened, Failed, Closed };
// Where the open begun last stands; never waits. Opened: the device stands as
// OpenMusic leaves it. Failed: the file cannot be played, or (timedOut) did
// not open within its limit, or stopped answering while the song played (its
// position and mpv's reads of it standing still for the backend's limit).
// Closed: the song was closed meanwhile.
OpenState MusicOpenState(bool* timedOut = nullptr);
int PlayMusic();
int PlayFullScreen();
int CloseMusic();
// Length and position in milliseconds; 0 when nothing is open. At the end of
// the media the position equals the length.
long GetMusicLength();
long GetMusicPos();
// Seeks and leaves the song stopped there; send PlayMusic to go on.
int SetMusicPos(long positionMs);
// 0 stereo, 1 left (music only), 2 right (guide vocal); other values return 0.
int SetAudioSource(long source);
// Thousandths of normal speed (1000 = normal).
int SetSpeed(long speed);
// Non-zero switches the song's sound off, 0 on.
void SetAudioOnOff(int off);
// Steps 0..6 of the process-wide output level; other steps do nothing.
void SetVolume(long step);
// The window handle of the song's video surface, 0 when nothing is open.
long GetWindowHandle();
// 1 play, 2 pause, 3 seek to 0, 4 resume; other values do nothing.
void doPlay(long action);
// Fits the song's video surface to the inner size of the picture box.
void setScreenWindown(QWidget* pictureBox);

}  // namespace modKara
