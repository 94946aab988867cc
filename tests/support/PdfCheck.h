#pragma once
// What the common PDF readers and checkers make of a PDF file.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace pdfcheck {

struct Run {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

inline Run Tool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  Run run;
  if (!p.waitForFinished(120000)) return run;
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = p.readAllStandardOutput();
  run.err = p.readAllStandardError();
  return run;
}

// qpdf's structural check: the cross-reference table, every object and
// stream, the page contents; a warning is a fault too.
inline ::testing::AssertionResult QpdfClean(const QString& pdf) {
  const Run run = Tool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
  const QByteArray all = run.out + run.err;
  if (run.exitCode == 0 && !all.contains("WARNING"))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "qpdf --check " << pdf.toStdString() << " (" << run.exitCode << "):\n"
                                       << all.toStdString();
}

}  // namespace pdfcheck
