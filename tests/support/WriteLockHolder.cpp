/*
 * Keeps a sqlite3 shell inside a write transaction on a database so that tests meet a locked file.
 * Start sends a whole script that begins, waits holdSeconds and commits by itself; StartHolding
 * and BeginHolding leave the shell's input open so the transaction lasts until Release writes
 * COMMIT. Held waits for the shell's "held" echo, and Committed reports how the shell ended.
 */
#include "support/WriteLockHolder.h"

namespace tunora::test {

WriteLockHolder::~WriteLockHolder() {
  if (shell_.state() == QProcess::NotRunning) return;
  // A shell still running, for example one never given Release, is killed so the lock ends with
  // the object.
  shell_.kill();
  shell_.waitForFinished(5000);
}

bool WriteLockHolder::Start(const QString& database, int holdSeconds, const QString& statements) {
  return Start(database, holdSeconds, statements, QStringLiteral("BEGIN IMMEDIATE"));
}

bool WriteLockHolder::Start(const QString& database, int holdSeconds, const QString& statements,
                            const QString& begin) {
  // %1 and %2 take begin and statements, then %3 takes the seconds: holdSeconds 5 gives ".shell
  // sleep 5" just before COMMIT.
  return StartScript(database,
                     QStringLiteral(".timeout 30000\n%1;\n%2\n.shell echo held\n"
                                    ".shell sleep %3\nCOMMIT;\n.quit\n")
                         .arg(begin, statements)
                         .arg(holdSeconds),
                     false);
}

bool WriteLockHolder::StartHolding(const QString& database, const QString& begin) {
  return BeginHolding(database, begin) && Held();
}

bool WriteLockHolder::BeginHolding(const QString& database, const QString& begin) {
  // The shell runs each statement as its line comes: the commit waits for
  // Release to write it.
  return LaunchScript(database, QStringLiteral(".timeout 30000\n%1;\n.shell echo held\n").arg(begin), true);
}

void WriteLockHolder::Release() {
  if (shell_.state() == QProcess::NotRunning) return;
  shell_.write("COMMIT;\n.quit\n");
  shell_.closeWriteChannel();
}

bool WriteLockHolder::StartScript(const QString& database, const QString& script, bool keepInput) {
  return LaunchScript(database, script, keepInput) && Held();
}

bool WriteLockHolder::LaunchScript(const QString& database, const QString& script, bool keepInput) {
  shell_.setProcessChannelMode(QProcess::MergedChannels);
  // With -bail the shell ends at the first failing statement, so "held" never arrives when begin
  // fails.
  shell_.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
  if (!shell_.waitForStarted(30000)) return false;
  shell_.write(script.toUtf8());
  if (!keepInput) shell_.closeWriteChannel();
  return true;
}

bool WriteLockHolder::Held() {
  // "held" comes from a process of its own, so it is not kept in the shell's
  // output buffer: it arrives as soon as the lock is taken.
  while (!output_.contains(QStringLiteral("held"))) {
    // False when no output comes for 60 s, for example because the shell ended before echoing.
    if (!shell_.waitForReadyRead(60000)) return false;
    output_ += QString::fromUtf8(shell_.readAll());
  }
  return true;
}

bool WriteLockHolder::Committed(int ms) {
  if (!shell_.waitForFinished(ms)) return false;
  output_ += QString::fromUtf8(shell_.readAll());
  // output_ gathers everything since Held, so any "Error" printed along the way counts as failure
  // even on exit code 0.
  return shell_.exitStatus() == QProcess::NormalExit && shell_.exitCode() == 0 &&
         !output_.contains(QStringLiteral("Error"));
}

}  // namespace tunora::test
