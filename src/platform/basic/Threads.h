#pragma once
// Threads started where the system may refuse one (a process or container
// thread limit): a refusal never ends the program. A part of the work whose
// thread cannot be started runs on the calling thread instead.
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Starts `thread` running f(). False, with `thread` left empty and f not
// run, when the system refuses the thread.
template <class F>
bool TryStartThread(std::thread& thread, F&& f);

// Runs work(0) .. work(parts - 1): part 0 on the calling thread and each
// other part on a thread of its own, or on the calling thread when its
// thread cannot be started. The first failure of any part is thrown again
// once every part has ended. No parts: nothing runs.
template <class Work>
void RunParts(std::size_t parts, const Work& work);

// The cores this process may run on: the machine's, or fewer when it is
// pinned to some (taskset, a container's CPU set). At least 1.
unsigned UsableCores();

namespace threads {
// Runs the calling thread `steps` below the priority it has now (its
// niceness raised by that much, up to the lowest there is): a step below
// the program's own priority, however the program was started (nice -10 or
// nice 10), never a fixed level under every other program. The threads it
// starts afterwards inherit it.
void LowerThisThread(int steps);
// For tests: every thread start after this call is refused, as a thread
// limit refuses it, until RefuseStarts(false). The refusals are counted.
void RefuseStarts(bool refuse);
int RefusedStarts();
// Whether a start is to be refused now (counts it when so).
bool StartRefused();
}  // namespace threads

template <class F>
bool TryStartThread(std::thread& thread, F&& f) {
  if (threads::StartRefused()) return false;
  try {
    thread = std::thread(std::forward<F>(f));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

template <class Work>
void RunParts(std::size_t parts, const Work& work) {
  if (parts == 0) return;
  std::vector<std::exception_ptr> failed(parts);
  const auto run = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      failed[part] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  std::vector<std::size_t> onCaller;
  helpers.reserve(parts);
  onCaller.reserve(parts);
  for (std::size_t part = 1; part < parts; ++part) {
    std::thread helper;
    if (TryStartThread(helper, [&run, part] { run(part); }))
      helpers.push_back(std::move(helper));
    else
      onCaller.push_back(part);
  }
  run(0);
  for (const std::size_t part : onCaller) run(part);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failed)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
