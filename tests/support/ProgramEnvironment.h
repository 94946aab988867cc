#pragma once
// The environment in which the tests and benchmarks run the build's real
// programs: their own program folder and registry store, scripted answers
// to message boxes, in-memory audio, and X11 for the windows.
#include <QProcessEnvironment>
#include <QString>

namespace tunora::test {

QProcessEnvironment ProgramEnvironment(const QString& home);

}  // namespace tunora::test
