#pragma once
// An allocator whose resize leaves the new elements of plain types as the
// memory holds them: the search's match lists are grown to their longest
// before each narrowing and then written, so zeroing them first would write
// every byte twice.
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace player {

template <typename T>
class TvRawAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = TvRawAllocator<U>;
  };
  TvRawAllocator() noexcept = default;
  template <typename U>
  TvRawAllocator(const TvRawAllocator<U>&) noexcept {}

  // Default construction leaves the value unwritten.
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

// Appends n plain values at `from` in one copy. (A vector's own insert
// builds each value through the allocator, one at a time, since this
// allocator is not the standard one.)
template <typename T>
void AppendRaw(std::vector<T, TvRawAllocator<T>>& to, const T* from, std::size_t n) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (n == 0) return;
  const std::size_t at = to.size();
  to.resize(at + n);
  std::memcpy(to.data() + at, from, n * sizeof(T));
}

}  // namespace player
