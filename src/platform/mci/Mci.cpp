/*
 * Keeps one process-wide state, made on first use, that every command string passes through: it is
 * logged while logging is on, handed to the recorder if one is in use, then parsed and given to
 * the active backend. The mpv backend is only built at the first command that needs it. Switching
 * backends replaces the one held, which destroys the old one.
 */
#include "platform/mci/Mci.h"

#include "platform/mci/MpvBackend.h"
#include "platform/mci/MpvLibrary.h"
#include "platform/mci/RecordingBackend.h"

namespace platform::mci {

namespace {

struct Layer {
  std::unique_ptr<Backend> backend;
  // Points at the object that backend owns while the recorder is active, and is set back to null
  // when mpv takes over.
  RecordingBackend* recorder = nullptr;
  bool logging = false;
  QStringList log;
};

Layer& layer() {
  static Layer state;
  return state;
}

Backend& backend() {
  Layer& l = layer();
  if (!l.backend) l.backend = std::make_unique<MpvBackend>();
  return *l.backend;
}

}  // namespace

int mciSendString(const QString& command, QString* reply, const QString& openPath) {
  Layer& l = layer();
  if (l.logging) l.log << command;
  // The recorder gets the raw string before parsing, so it also sees commands that are then
  // refused.
  if (l.recorder) l.recorder->commands << command;
  if (reply) reply->clear();
  const auto parsed = ParseMciCommand(command);
  if (!parsed) return error::UnrecognizedCommand;
  // Only an open gets openPath; every other verb receives an empty path.
  return backend().execute(*parsed, reply, parsed->verb == QLatin1String("open") ? openPath : QString());
}

bool CanPlayMedia(QString* library) {
  if (layer().recorder) return true;
  if (MpvLibrary::Get(nullptr)) return true;
  if (library) *library = MpvLibrary::FileName();
  return false;
}

void SetCommandLogEnabled(bool enabled) { layer().logging = enabled; }
QStringList CommandLog() { return layer().log; }
void ClearCommandLog() { layer().log.clear(); }

RecordingBackend& UseRecordingBackend() {
  Layer& l = layer();
  auto recorder = std::make_unique<RecordingBackend>();
  l.recorder = recorder.get();
  l.backend = std::move(recorder);
  return *l.recorder;
}

void UseMpvBackend() {
  Layer& l = layer();
  l.recorder = nullptr;
  l.backend = std::make_unique<MpvBackend>();
}

}  // namespace platform::mci
