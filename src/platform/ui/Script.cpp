/*
 * Keeps the one process-wide scripting state behind a mutex: the enabled flag, the answer queue,
 * the record of questions, the answers file's lines and the watcher. Dialog functions ask
 * NextAnswer for an answer, which drains the queue before the file, and call Record once answered;
 * a scripted MsgBox calls TellAsking first. Reset clears the queue, the record and the watcher,
 * but it keeps the enabled flag and the file position.
 */
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QQueue>

#include "platform/ui/ScriptState.h"

namespace platform::ui {

namespace {

struct State {
  QMutex mutex;
  bool enabled = false;
  QQueue<QString> queued;
  QVector<Question> asked;
  // Lines of the answers file, read on first use, and how many were used.
  QString fileName;
  QStringList fileLines;
  int nextLine = 0;
  std::function<void(const Question&)> watcher;
};

State& TheState() {
  static State state;
  return state;
}

// The file TUNORA_UI_SCRIPT names, "" for "-" or when it is not set.
QString ScriptFile() {
  // The variable is read on every call, so a change made at run time takes effect on the next
  // answer.
  const QString value = qEnvironmentVariable("TUNORA_UI_SCRIPT");
  return value == QStringLiteral("-") ? QString() : value;
}

void LoadAnswersFile(State& state) {
  const QString file = ScriptFile();
  // The file is reread only when the variable names a different file, and the position then
  // restarts at the first line.
  if (file == state.fileName) return;
  state.fileName = file;
  state.fileLines.clear();
  state.nextLine = 0;
  if (file.isEmpty()) return;
  QFile f(file);
  // An unreadable file leaves no lines, so answers fall through to each dialog's default.
  if (!f.open(QIODevice::ReadOnly)) return;
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // A trailing newline leaves an empty last piece, which is dropped so it is not read as an empty
  // answer. "OK\nNo\n" gives two answers.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString& line : lines) {
    // CR LF files give the same lines as LF ones.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  }
  state.fileLines = lines;
}

// The escapes keep each record on one tab-separated line.
QString EscapeField(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  text.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
  text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
  return text;
}

}  // namespace

bool Script::Active() {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  // Any non-empty value, "-" included, makes the run scripted.
  return state.enabled || !qEnvironmentVariable("TUNORA_UI_SCRIPT").isEmpty();
}

void Script::Enable() {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  state.enabled = true;
}

void Script::Answer(const QString& answer) {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  state.queued.enqueue(answer);
}

QVector<Question> Script::Asked() {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  return state.asked;
}

void Script::Reset() {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  state.queued.clear();
  state.asked.clear();
  state.watcher = nullptr;
}

void Script::WhenAsked(std::function<void(const Question&)> watcher) {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  state.watcher = std::move(watcher);
}

namespace detail {

void TellAsking(const Question& question) {
  // The watcher is copied under the lock and called after the lock is released. That way it can
  // call Script::Answer, which takes the same non-recursive mutex, without deadlocking.
  std::function<void(const Question&)> watcher;
  {
    State& state = TheState();
    QMutexLocker lock(&state.mutex);
    watcher = state.watcher;
  }
  if (watcher) watcher(question);
}

std::optional<QString> NextAnswer() {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  // Queued answers always come before the file's lines.
  if (!state.queued.isEmpty()) return state.queued.dequeue();
  LoadAnswersFile(state);
  if (state.nextLine < state.fileLines.size()) return state.fileLines.at(state.nextLine++);
  return std::nullopt;
}

void Record(const Question& question) {
  State& state = TheState();
  QMutexLocker lock(&state.mutex);
  state.asked.append(question);
  const QString file = ScriptFile();
  if (file.isEmpty()) return;
  QFile f(file + QStringLiteral(".asked"));
  // When the file cannot be opened, only the file line is skipped; the in-memory record already
  // holds the question.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  // The buttons and initial fields are not written to the file.
  const QString line = EscapeField(question.kind) + QLatin1Char('\t') + EscapeField(question.title) +
                       QLatin1Char('\t') + EscapeField(question.prompt) + QLatin1Char('\t') +
                       EscapeField(question.answer) + QLatin1Char('\n');
  f.write(line.toUtf8());
}

bool IsCancelWord(const QString& answer) { return answer.compare(QStringLiteral("cancel"), Qt::CaseInsensitive) == 0; }

QString ShownTitle(const QString& title) {
  // An empty title falls back to the application's display name.
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QString NormalizeLineBreaks(const QString& text) {
  QString out = text;
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

}  // namespace detail
}  // namespace platform::ui
