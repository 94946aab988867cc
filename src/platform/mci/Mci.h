#pragma once
// The media control layer: mciSendString() takes the MCI command strings the
// programs send (open, close, play, pause, resume, seek, status, set,
// setaudio, put) and drives libmpv. Like MCI it answers synchronously: open
// waits (bounded) until the file is loaded, seek until the new position is
// reached. 0 means accepted; any other value is the MCI-style refusal code.
//
//   QString reply;
//   mciSendString("status KOVELTA length", &reply);   // reply "183000"
//
// An open with the word "notify" answers at once and loads the file aside:
// "status … mode" answers "not ready" until the file is loaded; a file that
// cannot be loaded makes every command but close refused (FileNotFound, or
// DeviceNotReady for one that did not load within the open's limit). Nothing
// waits on the file or on mpv meanwhile, and a close never does.
//
// The open command names its file in double quotes. A path that itself holds
// a double quote cannot be written that way: the caller then passes the path
// out of band in openPath, and the command string stays what is logged.
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace platform::mci {

namespace error {
inline constexpr int UnrecognizedKeyword = 259;
inline constexpr int UnrecognizedCommand = 261;
inline constexpr int Hardware = 262;
inline constexpr int InvalidDeviceName = 263;
inline constexpr int MissingParameter = 273;
inline constexpr int FileNotFound = 275;
inline constexpr int DeviceNotReady = 276;
inline constexpr int OutOfRange = 282;
inline constexpr int UnsupportedFunction = 274;
inline constexpr int NoWindow = 346;
}  // namespace error

int mciSendString(const QString& command, QString* reply = nullptr, const QString& openPath = {});

// A window handle for the "parent" word of an open command. Each widget gets
// its own number for its lifetime; a number of a destroyed widget resolves to
// nullptr and is never given to another widget.
long HandleOf(QWidget* widget);
QWidget* WidgetOf(long handle);

// Whether the active backend can play anything at all: false, with the file
// name of the media library in `library`, when the mpv backend is in use and
// libmpv is missing or lacks a function it needs (every open is then refused).
// The recording backend always can. Waits for a load of the library under way.
bool CanPlayMedia(QString* library = nullptr);

// Every command string sent through mciSendString, in order, while enabled
// (tests of callers read it).
void SetCommandLogEnabled(bool enabled);
QStringList CommandLog();
void ClearCommandLog();

// The backend that answers the commands: mpv (the default), or a recorder that
// accepts every command, answers status queries from a table and plays
// nothing. UseMpvBackend() closes whatever the recorder had "open".
class RecordingBackend;
RecordingBackend& UseRecordingBackend();
void UseMpvBackend();

}  // namespace platform::mci
