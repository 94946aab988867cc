#pragma once
// The looks at folders under way anywhere in the program (a folder's stamp
// asked on a thread of its own), so that a folder one look has been held on
// is not waited for from the start again by the next: a share or a disk that
// stopped answering is waited for once, not once per look. A look that
// answers leaves the record; one the system never answers stays in it.
#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

class FolderLooksUnderWay {
 public:
  using Clock = std::chrono::steady_clock;

  // A look at the folder at `path` (a trailing "/" or none alike), under
  // way for as long as the object lives, begun at `began`.
  class Look {
   public:
    explicit Look(QByteArrayView path, Clock::time_point began = Clock::now());
    ~Look();
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

   private:
    QByteArray path_;
    std::uint64_t id_ = 0;
  };

  // Since when the oldest look at `path` still under way began; none when
  // no look at it is under way.
  static std::optional<Clock::time_point> HeldSince(QByteArrayView path);
};

}  // namespace platform
