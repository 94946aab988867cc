/*
 * Drives the single song device through MCI command strings sent under the shared alias. Each call
 * is wrapped in core::Guard, so a run-time error is logged and the default result (0, or an empty
 * string) is returned. OpenMusic opens and prepares the device in one call. BeginOpenMusic only
 * starts the open and leaves g_opening and g_openingVideo set; MusicOpenState, polled afterwards,
 * finishes the same preparation once the device reports a mode other than "not ready". The other
 * functions send one command each and turn the device's answer into -1 or 0.
 */
#include "media/modKara.h"

#include <QFileInfo>
#include <QWidget>

#include "core/ErrorGuard.h"
#include "media/MediaLibraryNotice.h"
#include "platform/basic/Basic.h"
#include "platform/fso/Fso.h"
#include "platform/mci/Mci.h"
#include "platform/mci/MpvPlayer.h"

namespace modKara {

int AudioOff = 0;

namespace {

const QString kObject = QStringLiteral("modKara");
const QString kAliasText = QString::fromLatin1(kAlias);

// The handle of the video window of the last subclassing open. Nothing on this
// platform replaces the window procedure; the handle is kept as the open read it.
long g_videoWindow = 0;
// An open begun by BeginOpenMusic not yet seen loaded, and whether it would
// keep its video window's handle.
bool g_opening = false;
bool g_openingVideo = false;

// True only when the device answers 0; any error code counts as a refusal.
bool Send(const QString& command) { return platform::mci::mciSendString(command) == 0; }

// Reads "status KOVELTA <item>" as a number through Val and CLng, so a reply of "12345" gives
// 12345; a refused status gives 0, which is why length and position read 0 when nothing is open.
long StatusNumber(const QString& item) {
  QString reply;
  if (platform::mci::mciSendString(QStringLiteral("status %1 %2").arg(kAliasText, item), &reply) != 0) return 0;
  return platform::basic::CLng(platform::basic::Val(reply));
}

// The 8.3 form of an existing file's name, "" when the file does not exist;
// only its last three characters matter to GetDriverID.
QString ShortName(const QString& path) {
  const QFileInfo file(path);
  // A missing file gives "", which GetDriverID classes as MPEGVideo.
  if (path.isEmpty() || !file.exists()) return {};
  // The 8.3 form is built from the long name: "karaoke_song01.mp3" keeps eight characters before
  // the dot and three after it, giving "karaoke_.mp3", whose tail MP3 is all GetDriverID reads. A
  // name with no dot, or only a leading one, is cut to eight characters.
  const QString name = file.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return name.left(8);
  return name.left(std::min<qsizetype>(dot, 8)) + QLatin1Char('.') + name.mid(dot + 1).left(3);
}

}  // namespace

QString GetDriverID(const QString& name) {
  QString kind;
  core::Guard(kObject, QStringLiteral("GetDriverID"), [&] {
    // The tail is upper-cased, so case does not matter. Two-letter extensions are matched together
    // with their dot, so "clip.wm" gives ".WM" and MPEGVideo2; anything unlisted, an empty name
    // included, falls to MPEGVideo.
    const QString tail = name.right(3).toUpper();
    static const QStringList sequencer = {"MID", "RMI", "IDI"};
    static const QStringList video2 = {"ASF", "ASX", "IVF", "LSF", "LSX", "P2V",
                                       "WAX", "WVX", ".WM", "WMA", "WMX", "WMP"};
    static const QStringList real = {".RM", "RAM", ".RA"};
    if (sequencer.contains(tail)) kind = QStringLiteral("Sequencer");
    else if (tail == QLatin1String("WAV")) kind = QStringLiteral("Waveaudio");
    else if (video2.contains(tail)) kind = QStringLiteral("MPEGVideo2");
    else if (real.contains(tail)) kind = QStringLiteral("RealPlayer");
    else kind = QStringLiteral("MPEGVideo");
  });
  return kind;
}

int OpenMusic(const QString& path, QWidget* parent) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("OpenMusic"), [&] {
    // Every kind except RealPlayer is opened with type mpegvideo; the kind only decides the
    // refusal and whether a video window handle is read.
    const QString kind = GetDriverID(ShortName(path));
    if (kind == QLatin1String("RealPlayer")) return;
    Send(QStringLiteral("close ") + kAliasText);
    const long parentHandle = platform::mci::HandleOf(parent);
    const QString command = QStringLiteral("open \"%1\" type mpegvideo alias %2 parent %3 style Child ")
                                .arg(path, kAliasText, QString::number(parentHandle));
    // The path also travels on its own, so a name holding a double quote opens
    // all the same; the command string is what the log shows.
    const int answer = platform::mci::mciSendString(command, nullptr, path);
    const bool accepted = answer == 0;
    // The handle is read after the open whatever its answer, but only for the two video kinds and
    // only when there is a parent window.
    if ((kind == QLatin1String("MPEGVideo") || kind == QLatin1String("MPEGVideo2")) && parentHandle != 0)
      g_videoWindow = GetWindowHandle();
    Send(QStringLiteral("set %1 time format milliseconds").arg(kAliasText));
    // A new device plays with sound on: the switch's state follows it.
    if (accepted) AudioOff = 0;
    // Without its media library the program plays no song at all: said once.
    if (answer == platform::mci::error::Hardware) media::MediaLibraryNotice::AfterRefusedOpen(parent);
    result = accepted ? -1 : 0;
  });
  return result;
}

int BeginOpenMusic(const QString& path, QWidget* parent) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("OpenMusic"), [&] {
    // The kind comes from the name alone, with none of the existence check that ShortName makes in
    // OpenMusic.
    const QString kind = GetDriverID(platform::FileSystem::GetFileName(path));
    if (kind == QLatin1String("RealPlayer")) return;
    Send(QStringLiteral("close ") + kAliasText);
    const long parentHandle = platform::mci::HandleOf(parent);
    const QString command = QStringLiteral("open \"%1\" type mpegvideo alias %2 parent %3 style Child notify")
                                .arg(path, kAliasText, QString::number(parentHandle));
    const int answer = platform::mci::mciSendString(command, nullptr, path);
    // These flags are recorded now for MusicOpenState, which reads the window handle only once the
    // device reports it has loaded.
    g_openingVideo = (kind == QLatin1String("MPEGVideo") || kind == QLatin1String("MPEGVideo2")) && parentHandle != 0;
    g_opening = answer == 0;
    if (answer == platform::mci::error::Hardware) media::MediaLibraryNotice::AfterRefusedOpen(parent);
    result = answer == 0 ? -1 : 0;
  });
  return result;
}

OpenState MusicOpenState(bool* timedOut) {
  OpenState state = OpenState::Closed;
  if (timedOut) *timedOut = false;
  core::Guard(kObject, QStringLiteral("OpenMusic"), [&] {
    QString reply;
    const int answer = platform::mci::mciSendString(QStringLiteral("status %1 mode").arg(kAliasText), &reply);
    // A zero answer with "not ready" means the open that was begun is still loading.
    if (answer == 0 && reply == QLatin1String("not ready")) {
      state = OpenState::Opening;
      return;
    }
    // With no device under the alias, the song was closed or never opened; the state stays Closed
    // and g_opening is left as it is.
    if (answer == platform::mci::error::InvalidDeviceName) return;
    if (answer != 0) {
      g_opening = false;
      if (timedOut) *timedOut = answer == platform::mci::error::DeviceNotReady;
      state = OpenState::Failed;
      return;
    }
    state = OpenState::Opened;
    // The preparation below runs once per BeginOpenMusic. Clearing g_opening makes later polls
    // report Opened without repeating it, and a device opened by OpenMusic never enters it.
    if (!g_opening) return;
    // As OpenMusic leaves a device it opened.
    g_opening = false;
    if (g_openingVideo) g_videoWindow = GetWindowHandle();
    Send(QStringLiteral("set %1 time format milliseconds").arg(kAliasText));
    AudioOff = 0;
  });
  return state;
}

int PlayMusic() {
  int result = 0;
  core::Guard(kObject, QStringLiteral("PlayMusic"), [&] { result = Send(QStringLiteral("play ") + kAliasText) ? -1 : 0; });
  return result;
}

int PlayFullScreen() {
  int result = 0;
  core::Guard(kObject, QStringLiteral("PlayFullScreen"),
              [&] { result = Send(QStringLiteral("play %1 fullscreen").arg(kAliasText)) ? -1 : 0; });
  return result;
}

int CloseMusic() {
  int result = 0;
  core::Guard(kObject, QStringLiteral("CloseMusic"), [&] { result = Send(QStringLiteral("close ") + kAliasText) ? -1 : 0; });
  return result;
}

long GetMusicLength() {
  long result = 0;
  core::Guard(kObject, QStringLiteral("GetMusicLength"), [&] { result = StatusNumber(QStringLiteral("length")); });
  return result;
}

long GetMusicPos() {
  long result = 0;
  core::Guard(kObject, QStringLiteral("GetMusicPos"), [&] { result = StatusNumber(QStringLiteral("position")); });
  return result;
}

int SetMusicPos(long positionMs) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("SetMusicPos"), [&] {
    result = Send(QStringLiteral("seek %1 to %2").arg(kAliasText, QString::number(positionMs))) ? -1 : 0;
  });
  return result;
}

int SetAudioSource(long source) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("SetAudioSource"), [&] {
    static const char* words[] = {"stereo", "left", "right"};
    // The range is checked before words is indexed, so 3 or -1 returns 0 without sending anything.
    if (source < 0 || source > 2) return;
    result = Send(QStringLiteral("setaudio %1 source to %2").arg(kAliasText, QLatin1String(words[source]))) ? -1 : 0;
  });
  return result;
}

int SetSpeed(long speed) {
  int result = 0;
  core::Guard(kObject, QStringLiteral("SetSpeed"), [&] {
    result = Send(QStringLiteral("set %1 speed %2").arg(kAliasText, QString::number(speed))) ? -1 : 0;
  });
  return result;
}

void SetAudioOnOff(int off) {
  core::Guard(kObject, QStringLiteral("SetAudioOnOff"), [&] {
    // AudioOff is set before the command is sent, so it follows the caller even when the device
    // refuses.
    AudioOff = off;
    Send(QStringLiteral("setaudio %1 %2").arg(kAliasText, off != 0 ? QStringLiteral("off") : QStringLiteral("on")));
  });
}

void SetVolume(long step) {
  core::Guard(kObject, QStringLiteral("SetVolume"), [&] {
    static const quint16 levels[] = {0, 0x2828, 0x5050, 0x7C7C, 0xA7A7, 0xD3D3, 0xFFFF};
    // The step indexes the seven-entry table, and steps outside 0..6 return before the table is
    // read.
    if (step < 0 || step > 6) return;
    platform::mci::SetSessionLevel(levels[step]);
  });
}

long GetWindowHandle() {
  long result = 0;
  core::Guard(kObject, QStringLiteral("GetWindowHandle"), [&] { result = StatusNumber(QStringLiteral("window handle")); });
  return result;
}

void doPlay(long action) {
  core::Guard(kObject, QStringLiteral("doPlay"), [&] {
    switch (action) {
      case 1: Send(QStringLiteral("play ") + kAliasText); break;
      case 2: Send(QStringLiteral("pause ") + kAliasText); break;
      case 3: Send(QStringLiteral("seek %1 to 0").arg(kAliasText)); break;
      case 4: Send(QStringLiteral("resume ") + kAliasText); break;
      default: break;
    }
  });
}

void setScreenWindown(QWidget* pictureBox) {
  core::Guard(kObject, QStringLiteral("setScreenWindown"), [&] {
    // A null picture box raises the object-variable error, which the guard logs, and nothing is
    // sent.
    if (!pictureBox) platform::Raise(platform::err::ObjectVariableNotSet);
    // contentsRect leaves out the box's frame, so the video is placed at 0,0 and sized to the
    // inner area only.
    const QSize inner = pictureBox->contentsRect().size();
    Send(QStringLiteral("put   %1   window   at   0   0   %2   %3")
             .arg(kAliasText, QString::number(inner.width()), QString::number(inner.height())));
  });
}

}  // namespace modKara
