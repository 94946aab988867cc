/*
 * Reads and writes config.ini in the program folder through the profile-string layer, naming the
 * file afresh at each call, and writes log.txt entries the same way. Each display getter wraps its
 * read_ini in core::Guard under its own name, so a failure is logged under that name. Writes go
 * through WriteLogged, which turns a failed profile write into a raised error inside Guard, while
 * store_ini first asks the file layer whether the file accepts writes. The logger sets a
 * thread-local flag while writing, so any attempt to log from inside the logger is dropped rather
 * than logged again.
 */
#include "core/mConfig.h"

#include <QDateTime>

#include "core/ErrorGuard.h"
#include "core/Flavour.h"
#include "core/modMain.h"
#include "platform/app/ProgramFolder.h"
#include "platform/basic/Basic.h"
#include "platform/basic/BasicError.h"
#include "platform/fso/Fso.h"
#include "platform/profile/Profile.h"
#include "platform/ui/Ui.h"

namespace mConfig {
namespace {

const QString kObject = QStringLiteral("mConfig");
const QString kDisplay = QStringLiteral("display");

// Trimming comes after the join, so spaces at either end of the folder path are dropped from the
// full path.
QString ConfigFile() { return (platform::ProgramFolder() + QStringLiteral("/config.ini")).trimmed(); }

// A function-local static, created at first use, that cutka and SetCutkaListener share.
CutkaListener& Listener() {
  static CutkaListener listener;
  return listener;
}

// An Integer setting of "display"; an overflow is logged under the getter's name.
int DisplayInteger(const QString& getter, const QString& key) {
  int result = 0;
  core::Guard(kObject, getter, [&] { result = platform::basic::ValInt(read_ini(kDisplay, key)); });
  return result;
}

// Set while an entry is being written: a failure inside the logger (or in a
// helper it calls, which would log through it again) is dropped.
thread_local bool t_logging = false;

}  // namespace

QString read_ini(const QString& section, const QString& key) {
  QString result;
  core::Guard(kObject, QStringLiteral("read_ini"), [&] {
    result = platform::profile::GetPrivateProfileString(section, key, QString(), ConfigFile());
  });
  return result;
}

namespace {

platform::profile::WriteResult WriteLogged(const QString& section, const QString& key, const QString& value) {
  auto result = platform::profile::WriteResult::Failed;
  core::Guard(kObject, QStringLiteral("write_ini"), [&] {
    long error = 0;
    result = platform::profile::WritePrivateProfileString(section, key, value, ConfigFile(), &error);
    // A failed write that gives no error code raises PathFileAccessError, so Guard always receives
    // an error for a failed write.
    if (result == platform::profile::WriteResult::Failed)
      platform::Raise(error ? error : platform::err::PathFileAccessError);
  });
  return result;
}

}  // namespace

bool write_ini(const QString& section, const QString& key, const QString& value) {
  // A lossy store counts as false, just like a failed one.
  return WriteLogged(section, key, value) == platform::profile::WriteResult::Stored;
}

StoreResult store_ini(const QString& section, const QString& key, const QString& value) {
  StoreResult result;
  // The refusal check runs before any write, so a file or folder that takes no writes gives
  // CannotWrite and no log entry; otherwise the three write results map one to one.
  result.refusal = platform::fso().WhyCannotWrite(ConfigFile());
  if (result.refusal != platform::WriteRefusal::None) {
    result.kind = StoreKind::CannotWrite;
    return result;
  }
  switch (WriteLogged(section, key, value)) {
    case platform::profile::WriteResult::Stored: result.kind = StoreKind::Exact; break;
    case platform::profile::WriteResult::StoredLossy: result.kind = StoreKind::Lossy; break;
    case platform::profile::WriteResult::Failed: result.kind = StoreKind::Failed; break;
  }
  return result;
}

QString ConfigFilePath() { return ConfigFile(); }

QString LogFilePath() {
  QString folder = modMain::chkPath(platform::ProgramFolder());
  // When chkPath returns an empty string, the program folder with a slash is used, so the file
  // name is always joined to a folder.
  if (folder.isEmpty()) folder = platform::ProgramFolder() + u'/';
  return (folder + QStringLiteral("log.txt")).trimmed();
}

QString SupportContactText() {
  return QStringLiteral("ฝ่ายบริการลูกค้า Sorvane Tunora : ") + SupportAddress();
}

QString SupportAddress() { return QStringLiteral("support@sorvane.example"); }

QString LoggedText(const QString& text) {
  if (text.size() <= kMaxLoggedText) return text;
  qsizetype keep = kMaxLoggedText;
  // For example, a 400-character text keeps 300 characters, or 299 when the 300th is the first
  // half of a surrogate pair, and then gets "...".
  if (text.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
  return text.left(keep) + QStringLiteral("...");
}

namespace {

// Writes one entry; the log file's path, "" when it could not be found.
QString WriteLogEntry(const QString& object, const QString& procedure, const QString& text) {
  QString path;
  // The flag is set before anything that could fail, and it is cleared after the catch, so it is
  // cleared again even when the write throws.
  t_logging = true;
  try {
    // One reading of the clock, so an entry at midnight keeps its day and time together.
    const QDateTime now = QDateTime::currentDateTime();
    path = LogFilePath();
    const QString day = platform::basic::Format(now, QStringLiteral("dd-mm-yyyy"));
    const QString key = QStringLiteral("- ") + platform::basic::Format(now, QStringLiteral("hh:mm:ss")) +
                        QStringLiteral("  ") + object + u'.' + procedure;
    // The contact line of the "System" section is written again with every entry.
    platform::profile::WritePrivateProfileString(QStringLiteral("System"), QStringLiteral("ติดต่อ "),
                                                 SupportContactText(), path);
    // The section is the day, and the key is "- ", the time, two spaces and object.procedure, so
    // the text lands after "=" on that line.
    platform::profile::WritePrivateProfileString(day, key, text, path);
  } catch (...) {
    // A logger that fails has nowhere to report to: the entry is lost, the program goes on.
  }
  t_logging = false;
  return path;
}

}  // namespace

void msgErrLog(const QString& object, const QString& procedure, const QString& fullText) {
  // A call made while this thread is already writing an entry is dropped.
  if (t_logging) return;
  const QString text = LoggedText(fullText);
  QString path = WriteLogEntry(object, procedure, text);
  if (core::IsManager()) {
    try {
      // An empty path means LogFilePath failed, so the box names the plain program-folder path
      // instead; an error raised while showing the box is swallowed.
      if (path.isEmpty()) path = platform::ProgramFolder() + QStringLiteral("/log.txt");
      const QString cr = QStringLiteral("\r");
      platform::ui::MsgBox(QStringLiteral("Error Description : ") + text + cr + cr +
                               QStringLiteral("ขออภัย!  เกิดข้อผิดพลาดในการใช้งาน !!! ") + cr +
                               QStringLiteral("กรุณาส่งไฟล์ ") + path + cr +
                               QStringLiteral("เพื่อแจ้งข้อผิดพลาดมาที่ อีเมล์ : ") + SupportAddress(),
                           platform::ui::vbCritical | platform::ui::vbOKOnly, core::ProgramTitle());
    } catch (...) {
    }
  }
}

void LogQuietly(const QString& object, const QString& procedure, const QString& text) {
  if (t_logging) return;
  WriteLogEntry(object, procedure, LoggedText(text));
}

void LogLateFileFailures() {
  platform::SetLateFailureLog([](const QString& procedure, const platform::BasicError& error) {
    // Each late failure of the file layer is logged quietly under "fso", with the procedure's name
    // and the error's text.
    LogQuietly(QStringLiteral("fso"), procedure, error.text());
  });
}

int changMode() {
  int result = 0;
  core::Guard(kObject, QStringLiteral("changMode"), [&] {
    // Any nonzero number gives -1.
    result = platform::basic::ValInt(read_ini(kDisplay, QStringLiteral("changMode"))) != 0 ? -1 : 0;
  });
  return result;
}

QString cuttitle() {
  QString result;
  core::Guard(kObject, QStringLiteral("cuttitle"), [&] {
    // The setting goes through Val and then CStr, so it comes back as the text of a number rather
    // than exactly as written.
    result = platform::basic::CStr(platform::basic::Val(read_ini(kDisplay, QStringLiteral("cuttitle"))));
  });
  return result;
}

int cuttilenum() { return DisplayInteger(QStringLiteral("cuttilenum"), QStringLiteral("cuttilenum")); }
int ValumeSound() { return DisplayInteger(QStringLiteral("ValumeSound"), QStringLiteral("ValumeSound")); }
int votesound() { return DisplayInteger(QStringLiteral("votesound"), QStringLiteral("votesound")); }
int votesoundnum() { return DisplayInteger(QStringLiteral("votesoundnum"), QStringLiteral("votesoundnum")); }

int cutka() {
  int result = 0;
  core::Guard(kObject, QStringLiteral("cutka"), [&] {
    const int m = platform::basic::ValInt(read_ini(kDisplay, QStringLiteral("cutka")));
    // 0 and any unknown number both give mode 0, but 0 leaves the audio source alone while an
    // unknown number sets stereo (0). For example, 7 gives mode 0 and source 0, and 3 gives mode 3
    // and source 0.
    int mode = 0, source = kNoAudioSourceChange;
    switch (m) {
      case 0: break;
      case 1: mode = 1; source = 1; break;
      case 2: mode = 2; source = 2; break;
      case 3: mode = 3; source = 0; break;
      default: mode = 0; source = 0; break;
    }
    // The listener is called only when one is installed, and it runs before the mode is returned.
    if (Listener()) Listener()(mode, source);
    result = mode;
  });
  return result;
}

void SetCutkaListener(CutkaListener listener) { Listener() = std::move(listener); }

QString PathPicSlide() {
  QString result;
  core::Guard(kObject, QStringLiteral("PathPicSlide"), [&] {
    const QString value = read_ini(kDisplay, QStringLiteral("PathPicSlide"));
    // An empty setting or a folder that does not exist falls back to the Picture folder. Only the
    // fallback gets a trailing slash; a valid setting is returned as written.
    if (!value.isEmpty() && platform::fso().FolderExists(value)) {
      result = value;
    } else {
      // The folder start-up creates as "Picture": found whatever its letter case.
      result = platform::fso().Resolve(platform::ProgramFolder() + QStringLiteral("/picture")) + u'/';
    }
  });
  return result;
}

QString TitlePicture() { return modMain::chkPath(platform::ProgramFolder()) + QStringLiteral("title.jpg"); }

QString loadpicVote() {
  QString result;
  core::Guard(kObject, QStringLiteral("loadpicVote"), [&] {
    const QString picture = TitlePicture();
    // The name is returned as Resolve finds it on disk, and "" when the file is missing.
    if (platform::fso().FileExists(picture)) result = platform::fso().Resolve(picture);
  });
  return result;
}

}  // namespace mConfig
