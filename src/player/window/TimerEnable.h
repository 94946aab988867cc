#pragma once
// "Enabling" a window timer: a running timer keeps its phase (it is not
// restarted), a stopped one starts.
#include <QTimer>

namespace player {

inline void EnableTimer(QTimer* timer) {
  if (timer && !timer->isActive()) timer->start();
}

}  // namespace player
