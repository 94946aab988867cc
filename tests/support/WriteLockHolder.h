#pragma once
// Another program holding the library's write lock: the stock sqlite3 shell
// begins a transaction with BEGIN IMMEDIATE (the write lock taken at once),
// runs the given statements, keeps the lock for the given time (or until
// Release), then commits. Or any other transaction it begins (a plain read
// one).
#include <QProcess>
#include <QString>

namespace tunora::test {

class WriteLockHolder {
 public:
  ~WriteLockHolder();
  // Returns once the shell holds the lock; false when it did not start or
  // could not take the lock.
  bool Start(const QString& database, int holdSeconds, const QString& statements = {});
  // Start with another beginning: "BEGIN" and a read ("SELECT ... ;") hold a
  // plain read transaction (SQLite's shared lock) instead.
  bool Start(const QString& database, int holdSeconds, const QString& statements, const QString& begin);
  // The same as Start, the write lock kept until Release; begin "BEGIN
  // EXCLUSIVE" keeps every reader out as well.
  bool StartHolding(const QString& database, const QString& begin = QStringLiteral("BEGIN IMMEDIATE"));
  // StartHolding without waiting: the shell is started and asks for the
  // lock; Held() waits until it has it. For a caller that must not wait
  // while the lock is still another's (a step of SQLite's file layer).
  bool BeginHolding(const QString& database, const QString& begin = QStringLiteral("BEGIN IMMEDIATE"));
  // Waits until the shell holds the lock; false when it ended first.
  bool Held();
  // Commits now: the lock is let go.
  void Release();
  bool Holding() const { return shell_.state() != QProcess::NotRunning; }
  // Waits for the shell to end: true when it committed without an error.
  bool Committed(int ms);
  QString Output() const { return output_; }

 private:
  bool StartScript(const QString& database, const QString& script, bool keepInput);
  bool LaunchScript(const QString& database, const QString& script, bool keepInput);
  QProcess shell_;
  QString output_;
};

}  // namespace tunora::test
