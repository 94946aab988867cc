/*
 * Builds a demo album into a program folder's library. For each entry of kSongs, ffmpeg
 * synthesises a short song: either an MPEG-PS video with a titled picture and two-channel audio,
 * or an MP3. The album and its songs are then registered through clsAlbum and clsSong, as the
 * manager does. CreateDemoLibrary opens the folder's karaoke.mdb only when the shared connection
 * is closed, and it switches the flavour to the manager until it ends; it restores both
 * afterwards. An album already named DemoAlbumName() counts as done, so a second run creates
 * nothing. The reason for a failure comes back through *why, set by the step that failed.
 */
#include "library/DemoLibrary.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/Conn.h"
#include "core/Flavour.h"
#include "library/Identifiers.h"
#include "library/clsAlbum.h"
#include "library/clsSong.h"
#include "library/modFSo.h"
#include "platform/app/OpenFileLimit.h"
#include "platform/basic/Basic.h"
#include "platform/db/Connection.h"
#include "platform/ui/Ui.h"

namespace library::demo {
namespace {

struct DemoSong {
  const char* title;
  const char* artist;
  const char* latin;     // a second line on the picture
  const char* extension; // "dat" (MPEG-PS video) or "mp3"
  int seconds;
  int rootHz;            // key of the accompaniment
  double notesPerSecond; // tempo of the guide melody
  const char* colour;    // background of the picture
};

// The order sets the file numbers, 1 to 4. Register pairs files[i] with kSongs[i], so both lists
// keep this order.
constexpr DemoSong kSongs[] = {
    {"ลมหนาว", "ทูโนรา แบนด์", "Lom Nao - Tunora Band", "dat", 24, 220, 2.0, "0x1a2a6c"},
    {"ดาวกระพริบ", "นภา ใจดี", "Dao Kraprip - Napa Jaidee", "dat", 20, 196, 3.0, "0x3a1c71"},
    {"Hello Karaoke", "Tunora Band", "Hello Karaoke - Tunora Band", "dat", 16, 262, 2.5, "0x134e3a"},
    {"เพลงทดสอบเสียง", "ทีมงานทูโนรา", "Sound check (MP3)", "mp3", 12, 247, 2.0, "0x000000"},
};

// Used only when the file exists; otherwise drawtext gets no fontfile option.
const QString kFont = QStringLiteral("/usr/share/fonts/truetype/tlwg/Loma.ttf");

// Left: a major chord that moves I-IV-V-IV every two seconds. Right: a voice-like
// melody with vibrato, one note per beat, louder at the start of each note.
QString AudioSource(const DemoSong& s) {
  // The chord step cycles 0,1,2,3 every two seconds. Example: t=3 gives floor(1.5)=1.
  const QString step = QStringLiteral("mod(floor(t/2),4)");
  // Steps 1 and 3 raise the root five semitones (IV), and step 2 raises it seven (V). Example:
  // rootHz 220 at step 1 gives 220*2^(5/12), about 293.7 Hz.
  const QString root = QStringLiteral("%1*pow(2,(5*eq(%2,1)+7*eq(%2,2)+5*eq(%2,3))/12)").arg(s.rootHz).arg(step);
  // The root plus its major third (1.25) and fifth (1.5).
  const QString left =
      QStringLiteral("0.18*sin(2*PI*%1*t)+0.12*sin(2*PI*%1*1.25*t)+0.12*sin(2*PI*%1*1.5*t)").arg(root);
  const QString beat = QStringLiteral("t*%1").arg(s.notesPerSecond);
  // Pitch climbs in whole tones over eight notes, an octave above rootHz, with a 5 Hz phase
  // wobble. Volume falls from 0.3 to 0.12 within each note. Example: rootHz 220, 2 notes/s, t=1.6:
  // beat 3.2, note 3, 440*2^(6/12) about 622 Hz, amplitude 0.264.
  const QString right =
      QStringLiteral("0.3*(1-0.6*mod(%1,1))*sin(2*PI*%2*2*pow(2,2*floor(mod(%1,8))/12)*t+0.3*sin(2*PI*5*t))")
          .arg(beat)
          .arg(s.rootHz);
  // The "|" separates the left and right channel expressions, and d is the length in seconds.
  return QStringLiteral("aevalsrc=exprs='%1|%2':s=44100:d=%3").arg(left, right).arg(s.seconds);
}

bool RunFfmpeg(const QStringList& arguments, QString* why) {
  QProcess ffmpeg;
  ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
  platform::StartWithStartingOpenFileLimit(ffmpeg);
  ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
  // Allows ten seconds to start.
  if (!ffmpeg.waitForStarted(10000)) {
    if (why) *why = QStringLiteral("ffmpeg cannot be started: ") + ffmpeg.errorString();
    return false;
  }
  // Allows two minutes per song; a timeout, crash or non-zero exit counts as failure.
  if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    // Output and errors are merged, so the last 400 characters hold ffmpeg's own message.
    if (why) *why = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAll()).right(400);
    ffmpeg.kill();
    return false;
  }
  return true;
}

bool MakeSong(const DemoSong& s, const QString& target, const QString& scratch, QString* why) {
  // -y overwrites a target left by an earlier run.
  QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-y")};
  args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << AudioSource(s);
  // The MP3 has no picture: it gets the audio input only.
  if (QString::fromLatin1(s.extension) == QStringLiteral("mp3")) {
    args << QStringLiteral("-c:a") << QStringLiteral("libmp3lame") << QStringLiteral("-b:a")
         << QStringLiteral("160k") << QStringLiteral("-ac") << QStringLiteral("2") << target;
    return RunFfmpeg(args, why);
  }
  // Texts go through files, so the Thai and other characters need no escaping inside the filter
  // string. Each song truncates and reuses the same two files.
  const QString titleFile = scratch + QStringLiteral("/title.txt");
  const QString lineFile = scratch + QStringLiteral("/line.txt");
  QFile title(titleFile), line(lineFile);
  if (!title.open(QIODevice::WriteOnly | QIODevice::Truncate) || !line.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    if (why) *why = QStringLiteral("cannot write the picture texts in ") + scratch;
    return false;
  }
  title.write((QString::fromUtf8(s.title) + QStringLiteral(" - ") + QString::fromUtf8(s.artist)).toUtf8());
  line.write((QString::fromUtf8(s.latin) + QStringLiteral("\nซ้าย: ดนตรี   ขวา: เสียงร้องนำ")).toUtf8());
  title.close();
  line.close();
  // The trailing ":" joins fontfile to the next drawtext option.
  const QString font = QFileInfo::exists(kFont) ? QStringLiteral("fontfile=") + kFont + QLatin1Char(':') : QString();
  // Three lines are drawn: title and artist, the second line with a channel legend, and the
  // running time (the escaped colon keeps "hms" inside the pts option).
  const QString video =
      QStringLiteral("drawtext=%1textfile=%2:fontcolor=white:fontsize=34:x=(w-tw)/2:y=h/4,"
                     "drawtext=%1textfile=%3:fontcolor=0xdddddd:fontsize=22:line_spacing=8:x=(w-tw)/2:y=h/2,"
                     "drawtext=%1text='%{pts\\:hms}':fontcolor=yellow:fontsize=22:x=(w-tw)/2:y=h-60")
          .arg(font, titleFile, lineFile);
  // Input 1 is a solid colour of the same length as the audio; the map takes its video and the
  // audio of input 0.
  args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
       << QStringLiteral("color=c=%1:s=640x360:r=25:d=%2").arg(QString::fromLatin1(s.colour)).arg(s.seconds)
       << QStringLiteral("-map") << QStringLiteral("1:v") << QStringLiteral("-map") << QStringLiteral("0:a")
       << QStringLiteral("-vf") << video << QStringLiteral("-c:v") << QStringLiteral("mpeg1video")
       << QStringLiteral("-b:v") << QStringLiteral("1200k") << QStringLiteral("-c:a") << QStringLiteral("mp2")
       << QStringLiteral("-b:a") << QStringLiteral("192k") << QStringLiteral("-ac") << QStringLiteral("2")
       << QStringLiteral("-f") << QStringLiteral("mpeg") << target;
  return RunFfmpeg(args, why);
}

// Registers the songs as the import window does; the manager writes the library.
bool Register(const QString& albumFolder, const QString& albumId, const QStringList& files, QString* why,
              QStringList* songIds) {
  clsAlbum album;
  album.id = albumId;
  album.nameAlbum = DemoAlbumName();
  album.curDate = QDateTime::currentDateTime();
  album.typeSong = QStringLiteral("เพลงตัวอย่าง");
  album.groupSong = QStringLiteral("Tunora");
  album.Memmo = QStringLiteral("อัลบั้มตัวอย่างที่สร้างตอนติดตั้ง");
  album.pathFile = albumFolder;
  // A failed album save stops here, before any song numbers are used.
  if (!album.saveData(albumId)) {
    if (why) *why = QStringLiteral("the album cannot be stored (see log.txt)");
    return false;
  }
  // The album counter is stored as the value GetRunAlbum now returns, passed through Val and
  // FormatIdentifier.
  album.SaveRunAlbum(FormatIdentifier(static_cast<qint64>(platform::basic::Val(album.GetRunAlbum()))));
  clsSong song;
  for (int i = 0; i < files.size(); ++i) {
    const DemoSong& s = kSongs[i];
    // An empty number means allocation failed.
    const QString run = song.GetRunSong(albumId);
    if (run.isEmpty()) {
      if (why) *why = QStringLiteral("no song number could be allocated (see log.txt)");
      return false;
    }
    const QString songId = ComposeSongId(albumId, run);
    // The song number is saved before the song itself, so the next GetRunSong call moves on.
    song.SaveRunsong(albumId, run);
    // Only the first space-separated word of FileLenToMB's text is kept, then passed through Val
    // and CStr.
    const QString size = modFSo::FileLenToMB(static_cast<double>(QFileInfo(files[i]).size())).section(' ', 0, 0);
    if (!song.saveDataAll(songId, albumId, QString::fromUtf8(s.title), QString::fromUtf8(s.artist),
                          platform::basic::CStr(platform::basic::Val(size)), QStringLiteral("-"),
                          QFileInfo(files[i]).fileName(), QStringLiteral("0"), QStringLiteral("0"))) {
      if (why) *why = QStringLiteral("the song %1 cannot be stored (see log.txt)").arg(songId);
      return false;
    }
    if (songIds) *songIds << songId;
  }
  return true;
}

}  // namespace

QString DemoAlbumName() { return QStringLiteral("ทูโนรา เดโม (Tunora Demo)"); }

bool CreateDemoLibrary(const QString& programFolder, QString* why, QStringList* songIds) {
  // The database is karaoke.mdb in the given folder, opened only when no connection is open.
  const QString database = QDir(programFolder).filePath(QStringLiteral("karaoke.mdb"));
  // A setup tool without widgets cannot show the manager's error box: its
  // questions are answered by script, and the reason comes back in *why.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) platform::ui::Script::Enable();
  auto& db = core::Conn();
  // Only a connection opened here is closed at the end.
  const bool openedHere = !db.IsOpen();
  const core::Flavour flavour = core::CurrentFlavour();
  // Runs as the manager; the caller's flavour is restored below, on success and on failure.
  core::SetFlavour(core::Flavour::Manager);
  bool ok = false;
  try {
    if (openedHere) db.OpenFile(database);
    clsAlbum existing;
    // The demo album already exists, so nothing is made.
    if (existing.GetDataName(DemoAlbumName())) {
      ok = true;
    } else {
      const QString albumId = clsAlbum().GetRunAlbum();
      if (albumId.isEmpty()) throw std::runtime_error("no album number could be allocated (see log.txt)");
      // Songs go to song/<albumId> under the program folder.
      const QString albumFolder = QDir(programFolder).filePath(QStringLiteral("song/") + albumId);
      if (!QDir().mkpath(albumFolder)) throw std::runtime_error("cannot create the album folder");
      // Holds the picture text files and is removed when it leaves scope.
      QTemporaryDir scratch;
      QStringList files;
      for (int i = 0; i < static_cast<int>(std::size(kSongs)); ++i) {
        const QString file = QDir(albumFolder).filePath(
            QStringLiteral("%1.%2").arg(FormatIdentifier(i + 1), QString::fromLatin1(kSongs[i].extension)));
        // MakeSong has already written its reason, so the empty message only ends the try.
        if (!MakeSong(kSongs[i], file, scratch.path(), why)) throw std::runtime_error("");
        files << file;
      }
      ok = Register(albumFolder, albumId, files, why, songIds);
    }
  } catch (const std::exception& e) {
    // Fills *why only when no step has written a reason.
    if (why && why->isEmpty()) *why = QString::fromUtf8(e.what());
    ok = false;
  }
  if (openedHere) db.Close();
  core::SetFlavour(flavour);
  return ok;
}

}  // namespace library::demo
