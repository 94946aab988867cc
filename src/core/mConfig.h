#pragma once
// The settings file config.ini of the program folder, the typed getters of the
// display settings, and the error log log.txt.
//
// Nothing is cached: every getter reads the file at each call, so a value that
// any screen (of either program) writes takes effect at the next read.
#include <QString>
#include <functional>

#include "platform/fso/Fso.h"

namespace mConfig {

// Value of a key of config.ini, "" when missing; at most 255 characters.
QString read_ini(const QString& section, const QString& key);
// Stores a value; true when it is in the file exactly as given. A failed
// write is logged ("mConfig", "write_ini").
bool write_ini(const QString& section, const QString& key, const QString& value);

// How store_ini went. Exact: in the file as given; Lossy: stored, but it
// reads back different (characters code page 874 lacks, a line break);
// CannotWrite: nothing written, because config.ini, its folder or its disk
// takes no writes (refusal says which; nothing is logged, the caller says
// it); Failed: nothing written for another reason (logged by write_ini).
enum class StoreKind { Exact, Lossy, CannotWrite, Failed };
struct StoreResult {
  StoreKind kind = StoreKind::Failed;
  platform::WriteRefusal refusal = platform::WriteRefusal::None;
};
StoreResult store_ini(const QString& section, const QString& key, const QString& value);
// <program folder>/config.ini
QString ConfigFilePath();

// One error log entry in log.txt:
//   [dd-mm-yyyy]
//   - hh:mm:ss  object.procedure=text
// (the manager flavour also shows a critical box). The clock is read once; a
// failure while logging is dropped. A text longer than kMaxLoggedText
// characters is cut there (LoggedText), so that no outside text, however
// long, fills the log.
void msgErrLog(const QString& object, const QString& procedure, const QString& text);
// The same entry without the manager's box: for a failure that comes once
// the work it concerns is done, which the user has nothing to answer to.
void LogQuietly(const QString& object, const QString& procedure, const QString& text);
// From now on the file layer's late failures (platform::ReportLateFailure: a
// folder's sync after a copy took its name) are logged quietly under "fso".
void LogLateFileFailures();
constexpr int kMaxLoggedText = 300;
// The text as an entry holds it: the first kMaxLoggedText characters and
// "..." when it is longer.
QString LoggedText(const QString& text);

// The log file: <program folder>/log.txt.
QString LogFilePath();
// The texts the logger adds: the "System" section's contact line and the
// address the manager's box names.
QString SupportContactText();
QString SupportAddress();

// Display settings (section "display"), read at every call. A value outside
// the Integer range is logged as an overflow and reads as 0.
int changMode();        // -1 when the list search is chosen, 0 for the type-ahead overlay
QString cuttitle();     // "1" skip the intro, "0" play it
int cuttilenum();
int ValumeSound();
int votesound();
int votesoundnum();
// Vocal mode 0 automatic, 1 left, 2 right, 3 stereo; any other number gives 0.
// Tells the cutka listener the mode and the audio source to set.
int cutka();
// The slideshow folder, or <program folder>/Picture/ when the setting names no folder.
QString PathPicSlide();
// <program folder>/title.jpg when it exists, else "".
QString loadpicVote();
// <program folder>/title.jpg, whether it exists or not (nothing is looked at).
QString TitlePicture();

// What cutka() found: the microphone monitor's vocal mode, and the channel
// for the media channel's SetAudioSource (1 left, 2 right, 0 stereo, or
// kNoAudioSourceChange when the channel stays as it is).
inline constexpr int kNoAudioSourceChange = -1;
using CutkaListener = std::function<void(int mode, int audioSource)>;
// Installed by the media layer; an empty function removes it.
void SetCutkaListener(CutkaListener listener);

}  // namespace mConfig
