#pragma once
// Whether a file is there (fso().FileExists), asked aside (AsideWork) so that
// a window's thread never waits on a share or a disk that stops answering:
// the answer comes to the asker's thread. A look that has not answered within
// its limit while the system holds it is NoAnswer; one only late (its thread
// not begun, or waiting for a processor) is waited for. Looks at a path whose
// look has not answered yet join it rather than ask the system again. Where no
// thread can be started, the file is asked on the asker's thread.
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

enum class FileAnswer { There, Missing, NoAnswer };

void LookAtFile(QObject* asker, const QString& path, int limitMs, std::function<void(FileAnswer)> answer);

}  // namespace platform
