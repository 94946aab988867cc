#include "support/SameCounterCopy.h"

#include <QFile>
#include <QProcess>

namespace tunora::test {

QString PutSameCounterCopyOver(const QString& library, const QString& sql, const QString& work) {
  QFile::remove(work);
  if (!QFile::copy(library, work)) return "the library could not be copied to " + work;
  QProcess shell;
  shell.start("sqlite3", {work, sql});
  if (!shell.waitForFinished(60000) || shell.exitCode() != 0)
    return "the shell did not change the copy: " + QString::fromUtf8(shell.readAllStandardError());
  QFile original(library), copy(work);
  if (!original.open(QIODevice::ReadWrite) || !copy.open(QIODevice::ReadOnly)) return "the files could not be opened";
  const QByteArray header = original.read(100);
  QByteArray bytes = copy.readAll();
  if (bytes.size() != original.size() || header.size() != 100) return "the copy's size is not the library's";
  // The change counter, and the number SQLite keeps beside it for the
  // version that last wrote the file: both as the library has them.
  bytes.replace(24, 4, header.mid(24, 4));
  bytes.replace(92, 4, header.mid(92, 4));
  if (!original.seek(0) || original.write(bytes) != bytes.size() || !original.flush()) return "the copy was not written";
  return {};
}

}  // namespace tunora::test
