/*
 * Loads libmpv with dlopen at most once per process and gives every caller the same table of
 * resolved functions, or the same error. One never-destroyed Loader holds the file name and a
 * shared future, both guarded by its mutex. LoadInBackground fills that future from a detached
 * thread. Get loads inline when no load has begun, and otherwise waits on the future outside the
 * lock. QuietLoad watches the application's input and starts the background load after a quiet
 * stretch, and UseFileNameForTests clears the future once any load under way has finished.
 */
#include "platform/mci/MpvLibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <dlfcn.h>
#include <future>
#include <mutex>
#include <thread>

#include "platform/basic/Threads.h"

namespace platform::mci {

namespace {

// Only one of the two is set: library on success, or error, which names the file, on failure.
struct Loaded {
  std::shared_ptr<const MpvLibrary> library;
  QString error;
};

using LoadResult = std::shared_future<Loaded>;

struct Loader {
  std::mutex mutex;
  QString fileName = QString::fromLatin1(MpvLibrary::kFileName);
  LoadResult result;  // valid once a load has begun
};

// Never destroyed: a load thread may still run while the program exits.
Loader& loader() {
  static auto* state = new Loader;
  return *state;
}

// Function is a function-pointer type; dlsym's result is cast to it, and a symbol that is not
// found leaves it null and returns false.
template <class Function>
bool Resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
  return function != nullptr;
}

// Opens the library and resolves every function the layer calls. The
// library stays loaded for the rest of the process.
Loaded Load(const QString& fileName) {
  Loaded loaded;
  const QByteArray file = fileName.toLocal8Bit();
  void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    loaded.error = QStringLiteral("%1 could not be loaded: %2").arg(fileName, QString::fromLocal8Bit(why ? why : "?"));
    return loaded;
  }
  auto library = std::make_shared<MpvLibrary>();
  const char* missing = nullptr;
  // After the first miss no further names are looked up, so the error names only that one
  // function.
  const auto resolve = [&](const char* name, auto& function) {
    if (!missing && !Resolve(handle, name, function)) missing = name;
  };
  resolve("mpv_create", library->create);
  resolve("mpv_initialize", library->initialize);
  resolve("mpv_terminate_destroy", library->terminate_destroy);
  resolve("mpv_set_option_string", library->set_option_string);
  resolve("mpv_set_property", library->set_property);
  resolve("mpv_set_property_string", library->set_property_string);
  resolve("mpv_get_property", library->get_property);
  resolve("mpv_get_property_string", library->get_property_string);
  resolve("mpv_command", library->command);
  resolve("mpv_wait_event", library->wait_event);
  resolve("mpv_error_string", library->error_string);
  resolve("mpv_free", library->free);
  if (missing) {
    loaded.error = QStringLiteral("%1 could not be used: it lacks %2").arg(fileName, QString::fromLatin1(missing));
    // The handle is closed only on failure; a library that resolved completely is never closed.
    dlclose(handle);
    return loaded;
  }
  loaded.library = std::move(library);
  return loaded;
}

// Waits on the event loop for the start to be over and the user to pause.
class QuietLoad : public QObject {
 public:
  // Parented to the application so it goes with it if the load never starts; the filter on the
  // application sees input sent to every object.
  explicit QuietLoad(std::function<bool()> startOver)
      : QObject(QCoreApplication::instance()), startOver_(std::move(startOver)) {
    QCoreApplication::instance()->installEventFilter(this);
    quiet_.start();
    poll_.setInterval(MpvLibrary::kPollMs);
    connect(&poll_, &QTimer::timeout, this, &QuietLoad::check);
    poll_.start();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        quiet_.restart();
        break;
      default:
        break;
    }
    // Returning false lets every event reach its target; the filter only restarts the quiet clock.
    return false;
  }

 private:
  void check() {
    // For example, a key press at 0 ms puts the load off until the first poll at 500 ms or later
    // at which startOver() also holds.
    if (!startOver_() || quiet_.elapsed() < MpvLibrary::kQuietMs) return;
    poll_.stop();
    MpvLibrary::LoadInBackground();
    deleteLater();
  }

  std::function<bool()> startOver_;
  QElapsedTimer quiet_;
  QTimer poll_;
};

}  // namespace

void MpvLibrary::LoadWhenQuiet(std::function<bool()> startOver) {
  if (!QCoreApplication::instance()) return;  // no event loop: the first use loads
  new QuietLoad(std::move(startOver));
}

void MpvLibrary::LoadInBackground() {
  Loader& state = loader();
  std::lock_guard lock(state.mutex);
  // A valid future means a load has begun or ended, so repeated calls do nothing.
  if (state.result.valid()) return;
  auto task = std::make_shared<std::packaged_task<Loaded()>>([fileName = state.fileName] { return Load(fileName); });
  LoadResult result = task->get_future().share();
  std::thread thread;
  // When no thread starts, result is dropped and the future stays invalid, so the first Get loads
  // inline.
  if (!TryStartThread(thread, [task] { (*task)(); })) return;
  thread.detach();
  state.result = std::move(result);
}

std::shared_ptr<const MpvLibrary> MpvLibrary::Get(QString* error) {
  Loader& state = loader();
  LoadResult result;
  {
    std::lock_guard lock(state.mutex);
    if (!state.result.valid()) {
      // No load began: this thread loads, and any other waits for it here.
      std::promise<Loaded> done;
      done.set_value(Load(state.fileName));
      state.result = done.get_future().share();
    }
    result = state.result;
  }
  // The wait happens outside the lock, so FileName and other callers are not blocked meanwhile;
  // the local copy of the future keeps the returned reference alive.
  const Loaded& loaded = result.get();
  if (error) *error = loaded.error;
  return loaded.library;
}

QString MpvLibrary::FileName() {
  Loader& state = loader();
  std::lock_guard lock(state.mutex);
  return state.fileName;
}

void MpvLibrary::UseFileNameForTests(const QString& fileName) {
  Loader& state = loader();
  std::lock_guard lock(state.mutex);
  // The wait cannot deadlock on the mutex: the load thread took the file name by value and never
  // locks.
  if (state.result.valid()) state.result.wait();
  state.result = {};
  state.fileName = fileName.isEmpty() ? QString::fromLatin1(kFileName) : fileName;
}

}  // namespace platform::mci
