#pragma once
// libmpv, loaded when the program runs rather than when it is started: the
// library brings some two hundred shared libraries with it (FFmpeg's device
// and filter trees), whose mapping would delay every start before main().
// The programs begin the load on a thread of its own once their start is over
// (LoadWhenQuiet), so it is usually done before anything plays; the first use
// waits for it, or loads it itself when no thread could be started.
//
// The load holds the dynamic loader's lock for its whole length (a few
// hundred milliseconds on a slow machine), and every thread start and every
// library load of the process waits for that lock: begun beside the start, it
// would hold up the start's own threads and conversions.
//
// Only MpvPlayer calls mpv, through the functions resolved here; the types
// and constants still come from <mpv/client.h>.
#include <QString>
#include <functional>
#include <memory>
#include <mpv/client.h>

namespace platform::mci {

struct MpvLibrary {
  // The library's file name, as the dynamic loader searches for it.
  static constexpr const char* kFileName = "libmpv.so.2";

  // Begins the load on a thread of its own, once per process. Nothing
  // happens when a load has begun or ended already, or when the thread cannot
  // be started (the first use then loads the library itself).
  static void LoadInBackground();

  // Begins LoadInBackground() from the event loop of the calling (user-
  // interface) thread at the first quiet moment once startOver() holds: no
  // key or mouse button for kQuietMs. startOver is asked every kPollMs until
  // the load begins.
  static void LoadWhenQuiet(std::function<bool()> startOver);
  static constexpr int kQuietMs = 500;
  static constexpr int kPollMs = 50;

  // The loaded library, waiting for a load under way (or loading it on the
  // calling thread when none has begun). nullptr, with the reason in error,
  // when the library is missing or lacks one of the functions below: the
  // same answer every time, without a second attempt.
  static std::shared_ptr<const MpvLibrary> Get(QString* error);

  // The file name the load looks for (kFileName unless a test chose another).
  static QString FileName();

  // For tests: waits for a load under way, forgets its result, and makes
  // the next load look for `fileName` (kFileName when empty). Players made
  // before keep the library they were made with.
  static void UseFileNameForTests(const QString& fileName);

  decltype(&::mpv_create) create = nullptr;
  decltype(&::mpv_initialize) initialize = nullptr;
  decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
  decltype(&::mpv_set_option_string) set_option_string = nullptr;
  decltype(&::mpv_set_property) set_property = nullptr;
  decltype(&::mpv_set_property_string) set_property_string = nullptr;
  decltype(&::mpv_get_property) get_property = nullptr;
  decltype(&::mpv_get_property_string) get_property_string = nullptr;
  decltype(&::mpv_command) command = nullptr;
  decltype(&::mpv_wait_event) wait_event = nullptr;
  decltype(&::mpv_error_string) error_string = nullptr;
  decltype(&::mpv_free) free = nullptr;
};

}  // namespace platform::mci
