#pragma once
// The one word the user gets when no song can be played at all: the media
// library (libmpv) is missing or lacks a function, so every open of a song or
// a preview is refused. The box names the library, once per run, over the
// window the song was to play in. It comes up from the event loop once the
// refused open's caller has finished its own steps, so that no caller's
// state changes under a modal box.
#include <QString>

class QWidget;

namespace media {

class MediaLibraryNotice {
 public:
  // Called after an open the media channel refused. When the reason is the
  // missing media library and the box has not been shown in this run, the
  // box is queued; otherwise nothing happens.
  static void AfterRefusedOpen(QWidget* parent);
  // The box's text for the library's file name.
  static QString Text(const QString& library);
  // For tests: the next refused open may show the box again.
  static void ForgetForTests();
};

}  // namespace media
