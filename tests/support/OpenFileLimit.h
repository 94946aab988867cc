#pragma once
// The open-file limit of a desktop session, for one test: soft and hard both
// lowered, so that nothing in the code under test can raise it again; put back
// (as far as the system lets it) when the object goes.
#include <sys/resource.h>

namespace tunora::test {

class LoweredOpenFileLimit {
 public:
  explicit LoweredOpenFileLimit(rlim_t files);
  ~LoweredOpenFileLimit();
  LoweredOpenFileLimit(const LoweredOpenFileLimit&) = delete;
  LoweredOpenFileLimit& operator=(const LoweredOpenFileLimit&) = delete;

  // Descriptors this process has open now.
  static int OpenDescriptors();

 private:
  rlimit saved_{};
};

}  // namespace tunora::test
